// The stand-in game's top-level window: a real window of its class on
// Windows, a socket in the window directory on POSIX.
#pragma once

#include <cstdint>
#include <string>

// Opens the window of class `className`. False with the reason in `error`
// when it cannot be opened, for instance when a window of that class is
// already open (POSIX) or the window directory is not safe to use. `note`
// says so when the window is not where it would usually be (POSIX: a runtime
// directory too long for a socket path).
bool OpenGameWindow(const char* className, std::string& error, std::string& note);

// Hands each message sent to the window to HandleGameMessage and returns its
// result to the sender, until SIGINT or SIGTERM (POSIX), or WM_CLOSE or
// Ctrl+C (Windows). With `hung` the window never takes a message, as a hung
// game does, but it still ends the same way.
void RunGameWindow(bool hung);

// Closes the window; on POSIX its socket is removed.
void CloseGameWindow();

// Provided by the game: handles one message and gives its result.
int64_t HandleGameMessage(uint32_t message, uint64_t wordParam, int64_t longParam);

// Provided by the game: one line on its standard output, flushed at once.
void PrintGameLine(const std::string& line);

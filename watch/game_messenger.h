// The watch's messages to the running game, sent by a thread of their own:
// the game is given a short time to answer, and one that does not (paused in
// a debugger, stopped, hung) holds up neither the next save nor the end of
// the watch. Each message ends in one line on the watch's output.
#pragma once

// How long the game is given to answer a message.
const int kGameAnswerMilliseconds = 2000;

// Starts the thread that tells the game to switch to `language` (0..4).
void StartGameMessenger(int language);

// Asks for the game to be told. A request made while a message is on its
// way is sent once that one is done, however many came in between. With
// `holdLine`, the line that says how it went waits for ReleaseGameLine, so
// that it follows the lines the watch still has to write about the change.
void TellGame(bool holdLine = false);
void ReleaseGameLine();

// True when the game answered the last message and no other is waiting: it
// shows the tables as they were when it took that message.
bool GameIsUpToDate();

// Waits until no message is on its way or waiting (true), or `milliseconds` pass.
bool WaitForGameAnswer(int milliseconds);

// A test double of the window system: it records every call as one line and
// finds a window only when a test says there is one.
#pragma once

#include <string>
#include <vector>

// Forgets the calls so far; from now on a window of any class is found
// exactly when `windowPresent` is true.
void ResetFakeWindows(bool windowPresent);

// The calls since the last reset, in order, for instance
// FindTopLevelWindow("D3D Window") or SendWindowMessage(#1, 1074, 0, 173).
const std::vector<std::string>& FakeWindowCalls();

// The names in the current directory when FindTopLevelWindow was last called.
const std::vector<std::string>& FilesAtFind();

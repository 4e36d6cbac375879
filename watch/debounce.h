// The debounce: each changed source file waits until it has been quiet for a
// while, so a save that takes several steps gives one rebuild.
#pragma once

#include <map>
#include <string>
#include <vector>

// The files that changed and have not been rebuilt yet, with the time of
// their last change in milliseconds.
using PendingChanges = std::map<std::string, long long>;

// True for names a watch reacts to: source files, "strings." and a language
// extension without a dot, but not the backups and temporary files editors
// leave beside them (strings.fre.Xq3T9a, or a name ending in '~', ".bak",
// ".tmp" or ".swp", in any letter case).
bool IsWatchedName(const std::string& name);

// Records a change of `name` at `now`; an earlier one is superseded.
void NoteChange(PendingChanges& pending, const std::string& name, long long now);

// Milliseconds until the first file has been quiet for `quiet`: 0 when one
// already has, -1 when none waits.
int MillisecondsUntilQuiet(const PendingChanges& pending, long long now, int quiet);

// Removes and returns the files that have been quiet for `quiet` at `now`, in
// name order.
std::vector<std::string> TakeQuietFiles(PendingChanges& pending, long long now, int quiet);

// The batch: every source string file of the current directory to its table.
#pragma once

#include <string>

// One file's turn: load, parse, sort, echo, write, with its console lines.
void ProcessSourceFile(const std::string& name);

// Lists the current directory's source string files and takes each through
// its turn, in the order of the listing.
void ConvertSourceFiles();

// The whole run behind main: the batch, then the hand-over of the first argument.
int RunBuildStrings(int argc, char** argv);

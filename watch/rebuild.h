// The conversions of a watch: every source file at the start, as buildstrings
// converts them, then one changed file at a time with a summary line.
#pragma once

#include <map>
#include <string>

#include "watch/folder_watch.h"

// The stamp of each source file when it was last converted with success.
using ConvertedStamps = std::map<std::string, FileStamp>;

// Converts every source file of the current folder with buildstrings' own
// steps and console bytes, and notes the stamps of those converted. A stop
// request is taken between two files.
void ConvertAllSources(ConvertedStamps& converted);

enum class RebuildOutcome {
  kRebuilt,           // a new table was written
  kKept,              // the conversion failed and the old table stays
  kChangedWhileRead,  // the file changed during its turn: to be read again
  kUnchanged,         // the file is as it was at its last conversion
  kRemoved,           // the file is gone; its table stays
};

// Takes the changed source file `name` through its turn, with the console
// block buildstrings gives it, then one summary line: the number of strings,
// how many changed, were added or removed since the table before, and the
// time taken; or why the old table was kept.
RebuildOutcome RebuildSourceFile(const std::string& name, ConvertedStamps& converted);

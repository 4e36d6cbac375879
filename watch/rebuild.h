// The conversions of a watch: every source file at the start, as buildstrings
// converts them, then one changed file at a time with a summary line.
#pragma once

#include <map>
#include <string>

#include "table/table_diff.h"
#include "watch/folder_watch.h"

// What the watch knows of a source file it converted with success: the
// source's stamp then and, once it has rebuilt it, its table's stamp and
// digest, which stand for the table before at the next rebuild while the
// table is as it was written.
// One line of the watch's own reports on the console.
void PrintLine(const std::string& line);

struct ConvertedFile {
  FileStamp source;
  FileStamp table;
  TableDigest digest;
};
using ConvertedFiles = std::map<std::string, ConvertedFile>;

// Converts every source file of the current folder with buildstrings' own
// steps and console bytes, and notes the stamps of those converted. A stop
// request is taken between two files.
void ConvertAllSources(ConvertedFiles& converted);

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
RebuildOutcome RebuildSourceFile(const std::string& name, ConvertedFiles& converted);

// The conversions of a watch: every source file at the start, as buildstrings
// converts them, then one changed file at a time with a summary line. A file
// that looks half-saved is held back for a while, and the entries of the last
// table written stand for that table when the next one is compared with it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "table/entry.h"
#include "table/table_diff.h"
#include "watch/folder_watch.h"

// One line of the watch's own reports on the console.
void PrintLine(const std::string& line);

// What the watch knows of a file it converted with success.
struct ConvertedFile {
  FileStamp source;      // the source's stamp when it was read
  FileStamp table;       // its table's stamp once written
  EntryList entries;     // the table's entries, which stand for it while its stamp is as written
  std::vector<Entry> inFileOrder;  // the same entries as the file has them
  bool endLine = false;  // the source had an end line
  bool settled = false;  // nobody had it open for writing when it was read: the read was whole
  bool watched = true;   // false for a name the watch does not watch (an editor's temporary file)
};
using ConvertedFiles = std::map<std::string, ConvertedFile>;

// Converts every source file of the current folder with buildstrings' own
// steps and console bytes, and notes what became of those converted. A stop
// request is taken between two files; `afterEachFile`, when given, is called
// after each.
void ConvertAllSources(ConvertedFiles& converted,
                       const std::function<void()>& afterEachFile = nullptr);

enum class RebuildOutcome {
  kRebuilt,           // a new table was written
  kKept,              // the conversion failed and the old table stays
  kChangedWhileRead,  // the file changed during its turn: to be read again
  kUnchanged,         // the file is as it was at its last conversion
  kRemoved,           // the file is gone; its table stays (or goes, for a temporary file)
  kHeldBack,          // the file looks half-saved: nothing written, to be looked at again
};

// How long a file that looks half-saved (no end line any more, empty, or most
// of its strings gone) must stay as it is before it is converted all the same.
const int kHoldMilliseconds = 2000;
// The same for a file that another program still has open for writing.
const int kWriterHoldMilliseconds = 10000;

struct RebuildResult {
  RebuildOutcome outcome = RebuildOutcome::kUnchanged;
  TableChanges changes;      // kRebuilt: against the table it replaced
  std::string heldBack;      // kHeldBack: "held back 2 s: it is empty (still being saved?)"
  long long lookAgainIn = 0;  // kHeldBack: milliseconds until the next look
  // kRebuilt, kUnchanged: the read may have met a writer that the system did
  // not tell of; the file is to be looked at again once it has been quiet.
  bool lookAgain = false;
};

// Takes the changed source file `name`, quiet for `quietFor` milliseconds,
// through its turn, with the console block buildstrings gives it, then one
// summary line: the number of strings, how many changed, were added or
// removed since the table before, and the time taken; or why the old table
// was kept. A file that looks half-saved ends its turn after the
// "Processing" line and is held back; the caller says so. Once a new table
// is written, and before the count, `written` is told whether it differs
// from the one before (true when that is not known yet), so that the game
// can be told at once.
RebuildResult RebuildSourceFile(const std::string& name, ConvertedFiles& converted,
                                long long quietFor,
                                const std::function<void(bool differs)>& written = nullptr);

// The same for a file that has been quiet long enough never to be held back.
RebuildOutcome RebuildSourceFile(const std::string& name, ConvertedFiles& converted);

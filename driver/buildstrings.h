// The batch: every source string file of the current directory to its table.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "source/parse.h"

// What became of one source file.
enum class FileOutcome {
  kConverted,   // its table was written
  kNotOpened,   // it could not be opened or read: no table was written
  kNotWritten,  // it was read and echoed, but its table could not be written
  kWrongEncoding,  // it is UTF-8 or UTF-16BE text: nothing converted, its table kept as it was
  kChangedWhileRead,  // it changed while it was read: nothing was made of the text
  kHeldBack,          // the caller did not accept its text: nothing was written
};

struct FileResult {
  FileOutcome outcome = FileOutcome::kNotOpened;
  size_t entries = 0;  // entries read from it (also when the table could not be written)
  std::string reason;  // why, for kNotOpened and kNotWritten: the system's words where it refused
};

// What a caller that watches the file adds to one turn; each may be empty.
struct TurnHooks {
  // Asked once the text is read and the file closed: false when the file may
  // have changed under the read. The turn then ends after the "Processing"
  // line, with no table written (kChangedWhileRead).
  std::function<bool()> unchangedSinceOpen;
  // Asked once the text is parsed and known to be UTF-16LE, before anything
  // more is printed: false ends the turn there, after the "Processing" line,
  // with no table written (kHeldBack).
  std::function<bool(const ParsedSource&)> accept;
  // Given the sorted entries once their table is written; it may take them.
  std::function<void(EntryList&)> written;
  // A block whose memory the text is read into, so that a caller that
  // converts the same file again and again does not take new memory each
  // time; the turn takes it.
  TextBlock* textMemory = nullptr;
};

// One file's turn: load, parse, sort, echo, write, with its console lines,
// its stages on every core.
// With `unchangedSinceOpen`, asked once the text is read and the file closed,
// a text the file may have changed under ends the turn after the
// "Processing" line, with no table written.
FileResult ProcessSourceFile(const std::string& name,
                             const std::function<bool()>& unchangedSinceOpen = nullptr);
FileResult ProcessSourceFile(const std::string& name, const TurnHooks& hooks);

// The whole run behind main: the batch, then the hand-over of the first
// argument, when there is one, to SwitchGameLanguage, whose result (0 or -1)
// it returns; without an argument the result is 0.
int RunBuildStrings(int argc, char** argv);

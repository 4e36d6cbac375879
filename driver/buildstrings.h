// The batch: every source string file of the current directory to its table.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// What became of one source file.
enum class FileOutcome {
  kConverted,   // its table was written
  kNotOpened,   // it could not be opened or read: no table was written
  kNotWritten,  // it was read and echoed, but its table could not be written
  kWrongEncoding,  // it is UTF-8 or UTF-16BE text: nothing converted, its table kept as it was
  kChangedWhileRead,  // it changed while it was read: nothing was made of the text
};

struct FileResult {
  FileOutcome outcome = FileOutcome::kNotOpened;
  size_t entries = 0;  // entries read from it (also when the table could not be written)
  std::string reason;  // why, for kNotOpened and kNotWritten: the system's words where it refused
};

// One file's turn: load, parse, sort, echo, write, with its console lines.
// With `unchangedSinceOpen`, asked once the text is read and the file closed,
// a text the file may have changed under ends the turn after the
// "Processing" line, with no table written.
FileResult ProcessSourceFile(const std::string& name,
                             const std::function<bool()>& unchangedSinceOpen = nullptr);

// The whole run behind main: the batch, then the hand-over of the first
// argument, when there is one, to SwitchGameLanguage, whose result (0 or -1)
// it returns; without an argument the result is 0.
int RunBuildStrings(int argc, char** argv);

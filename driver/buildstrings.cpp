// The batch driver: lists the source files, takes each through its turn and
// reports progress on the console, then hands the first argument to the
// language switch.
#include "driver/buildstrings.h"

#include "driver/batch.h"

#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/open_file.h"
#include "base/positional_io.h"
#include "console/console.h"
#include "notify/language_switch.h"
#include "source/encoding.h"
#include "source/listing.h"
#include "source/parse.h"
#include "source/source_file.h"
#include "table/format.h"
#include "table/key_order.h"
#include "table/string_table.h"

namespace {

void PrintWithName(const char* before, const std::string& name, const char* after) {
  ConsoleWrite(before);
  ConsoleWrite(name);
  ConsoleWrite(after);
}

// The bytes of the parsed text; untouched by the parse when it found no entry.
std::string_view TextBytes(const ParsedSource& parsed) {
  return {reinterpret_cast<const char*>(parsed.entries.block.data()), 2 * parsed.textUnits};
}

// The table that a turn replaces, dropped from the system's cache on a
// thread of its own while the turn reads, parses and sorts its text: once
// replaced, all its cached pages would be dropped at once, in the commit
// (20 ms for the table of a million entries).
class OlderTableDrop {
 public:
  explicit OlderTableDrop(const std::string& name)
      : thread_([table = TableFileName(name)] { DropCachedPages(table.c_str()); }) {}
  ~OlderTableDrop() { Wait(); }
  OlderTableDrop(const OlderTableDrop&) = delete;
  OlderTableDrop& operator=(const OlderTableDrop&) = delete;

  void Wait() {
    if (thread_.joinable())
      thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace

FileResult TakeTurn(const std::string& name, const TurnHooks& hooks, BatchTurn* turn) {
  PrintWithName("Processing '", name, "'...\r\n");
  PassOn(turn);  // the progress line is printed as soon as its turn comes
  OlderTableDrop olderTable(name);
  FileResult result;
  TextBlock text;
  if (hooks.textMemory)
    text.swap(*hooks.textMemory);
  std::string head;
  FileStatus opened;
  FILE* stream = OpenRegularFile(name, opened);
  if (!stream || !LoadSourceFile(stream, text, head)) {
    PrintWithName("Could not open file '", name, "'\r\n");
    result.reason = stream ? "its text could not be read whole" : opened.reason;
    return result;
  }
  if (hooks.unchangedSinceOpen && !hooks.unchangedSinceOpen()) {
    result.outcome = FileOutcome::kChangedWhileRead;
    return result;
  }
  // The text is the file's one block for its turn: the entries refer into it.
  ParsedSource parsed;
  ParseSource(std::move(text), parsed);
  // A file in another encoding gives no entry; its table would be empty, so
  // the one it has stays.
  const WrongEncoding encoding = parsed.entries.empty()
                                     ? DetectWrongEncoding(head, TextBytes(parsed), 0)
                                     : WrongEncoding::kNone;
  if (encoding != WrongEncoding::kNone) {
    PrintWithName("Could not convert file '", name, "': it looks like ");
    ConsoleWrite(EncodingName(encoding));
    ConsoleWrite(" text, not UTF-16LE\r\n");
    ConsoleWrite("Done\r\n\r\n");
    result.outcome = FileOutcome::kWrongEncoding;
    return result;
  }
  result.entries = parsed.entries.size();
  if (hooks.accept && !hooks.accept(parsed)) {
    result.outcome = FileOutcome::kHeldBack;
    return result;
  }
  PrintFindings(parsed.findings);
  SortEntries(parsed.entries);
  // The turn that is being printed echoes its entries as it writes the
  // table, and lets the text go once the table's bytes are written (unless
  // the caller takes the entries). A later one holds its echo back, made in
  // the same pass where the memory allows, or else keeps the entries for it.
  // A table that finds the disk too full waits until the tables of the files
  // before it are written and asks again, as it would have found the disk one
  // file after another.
  const std::function<bool()> roomWait = [turn] { return WaitForRoom(turn); };
  bool written;
  olderTable.Wait();  // before the new table is written, so that only the older one's pages go
  BeginTableWrite(turn);
  if (hooks.written) {
    written = EchoAndWriteStringTable(name, parsed.entries, result.reason);
  } else if (TakeConsole(turn)) {
    written = EchoAndWriteStringTable(name, std::move(parsed.entries), result.reason, nullptr,
                                      roomWait);
    ReturnConsole(turn);
  } else if (MayHoldEcho(turn)) {
    HeldEcho echo;
    written = EchoAndWriteStringTable(name, std::move(parsed.entries), result.reason, &echo,
                                      roomWait);
    HoldEcho(turn, std::move(echo));
  } else {
    written = WriteStringTable(name, parsed.entries, result.reason, roomWait);
    HoldEcho(turn, std::move(parsed.entries));
  }
  EndTableWrite(turn);
  if (written) {
    result.outcome = FileOutcome::kConverted;
    if (hooks.written)
      hooks.written(parsed.entries);
  } else {
    result.outcome = FileOutcome::kNotWritten;
    PrintWithName("Could not write file 'b", name, "'\r\n");
  }
  ConsoleWrite("Done\r\n\r\n");
  return result;
}

FileResult ProcessSourceFile(const std::string& name,
                             const std::function<bool()>& unchangedSinceOpen) {
  TurnHooks hooks;
  hooks.unchangedSinceOpen = unchangedSinceOpen;
  return TakeTurn(name, hooks, nullptr);
}

FileResult ProcessSourceFile(const std::string& name, const TurnHooks& hooks) {
  return TakeTurn(name, hooks, nullptr);
}

namespace {

// Lists the current directory's source string files and takes each through
// its turn; the console shows them in the order of the listing.
void ConvertSourceFiles() {
  std::vector<std::string> FoundFiles;
  if (!ListSourceFiles(FoundFiles))
    ConsoleWrite("No string files in current directory\r\n");
  ProcessSourceFiles(FoundFiles);
}

}  // namespace

int RunBuildStrings(int argc, char** argv) {
  ConvertSourceFiles();
  ConsoleFlush();
  // Every table is written and closed by now, so the game loads complete
  // tables. Arguments after the first are never read.
  if (argc < 2)
    return 0;
  return SwitchGameLanguage(argv[1]);
}

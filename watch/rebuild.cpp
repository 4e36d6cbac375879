// ConvertAllSources and RebuildSourceFile around the driver's one-file turn:
// the checks that hold a half-saved file back, the second look at a file that
// may have been read while it was written, and the count of what changed.
#include "watch/rebuild.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/open_file.h"
#include "console/console.h"
#include "driver/buildstrings.h"
#include "source/listing.h"
#include "source/parse.h"
#include "source/source_file.h"
#include "table/format.h"
#include "table/key_order.h"
#include "table/table_reader.h"
#include "watch/debounce.h"

namespace {

// Why a failed turn left the table as it was.
std::string KeptReason(const FileResult& result) {
  switch (result.outcome) {
    case FileOutcome::kNotOpened:
      return "the file could not be read: " + result.reason;
    case FileOutcome::kNotWritten:
      return "the table could not be written: " + result.reason;
    case FileOutcome::kWrongEncoding:
      return "the file is not UTF-16LE text";
    case FileOutcome::kConverted:
    case FileOutcome::kChangedWhileRead:
    case FileOutcome::kHeldBack:
      break;
  }
  return "";
}

// Why the parsed text of a file looks like one that is still being saved
// over a table of `before` strings, or nothing. `hadEndLine`: the text the
// table came from had an end line, or is not known.
std::string HalfSavedReason(const ParsedSource& parsed, size_t before, bool hadEndLine,
                            const std::string& tableName) {
  if (parsed.textUnits == 0)
    return "it is empty";
  if (!parsed.endLineFound && hadEndLine)
    return "it has no end line";
  if (parsed.entries.size() * 2 < before)
    return "it has " + std::to_string(parsed.entries.size()) + " strings where " + tableName +
           " has " + std::to_string(before);
  return "";
}

std::string HeldBackLine(int milliseconds, const std::string& why) {
  return "held back " + std::string(milliseconds < kWriterHoldMilliseconds ? "" : "up to ") +
         std::to_string(milliseconds / 1000) + " s: " + why + " (still being saved?)";
}

// The file's entries as a turn would write them, read and parsed without a
// word on the console; false when it cannot be read.
bool ReadEntriesQuietly(const std::string& name, EntryList& entries) {
  FileStatus status;
  FILE* stream = OpenRegularFile(name, status);
  TextBlock text;
  if (!stream || !LoadSourceFile(stream, text))
    return false;
  ParsedSource parsed;
  ParseSource(std::move(text), parsed);
  SortEntries(parsed.entries);
  entries = std::move(parsed.entries);
  return true;
}

// The memory of the text of a table that a rebuild replaced, for the next
// rebuild's text: a large source is read into pages already at hand.
TextBlock& SpareText() {
  static TextBlock spare;
  return spare;
}

}  // namespace

void PrintLine(const std::string& line) {
  ConsoleWrite(line);
  ConsoleWrite("\n");
}

void ConvertAllSources(ConvertedFiles& converted, const std::function<void()>& afterEachFile) {
  std::vector<std::string> FoundFiles;
  if (!ListSourceFiles(FoundFiles))
    ConsoleWrite("No string files in current directory\r\n");
  for (const std::string& name : FoundFiles) {
    if (StopRequested())
      return;
    // A file that changes during its turn is converted all the same, as
    // buildstrings would; the change is seen by the watch and rebuilt.
    const FileStamp before = StampFile(name);
    const FileWriters writers = WritersOf(name);
    ConvertedFile file;
    TurnHooks hooks;
    hooks.accept = [&file](const ParsedSource& parsed) {
      file.endLine = parsed.endLineFound;
      file.inFileOrder = parsed.entries.entries;
      return true;
    };
    hooks.written = [&file](EntryList& entries) { file.entries = std::move(entries); };
    if (ProcessSourceFile(name, hooks).outcome == FileOutcome::kConverted &&
        StampFile(name) == before) {
      file.source = before;
      file.table = StampFile(TableFileName(name));
      file.settled = writers == FileWriters::kNone;
      file.watched = IsWatchedName(name);
      // Of a file that is never converted again only its table's stamp counts.
      if (!file.watched) {
        file.entries = EntryList();
        file.inFileOrder.clear();
      }
      converted[name] = std::move(file);
    }
    if (afterEachFile)
      afterEachFile();
  }
  // The first rebuild of the largest source, too, reads into pages at hand:
  // taking new memory costs more than the read, and the save waits for it.
  size_t largest = 0;
  for (const auto& file : converted)
    largest = std::max(largest, file.second.entries.block.size());
  if (largest > SpareText().capacity())
    SpareText().assign(largest, 0);
}

RebuildResult RebuildSourceFile(const std::string& name, ConvertedFiles& converted,
                                long long quietFor,
                                const std::function<void(bool differs)>& written) {
  RebuildResult done;
  const std::string tableName = TableFileName(name);
  const FileStamp before = StampFile(name);
  auto last = converted.find(name);
  if (!before.exists) {
    if (last == converted.end())
      return done;  // a file that came and went unseen
    if (!last->second.watched && last->second.table.exists &&
        StampFile(tableName) == last->second.table && std::remove(tableName.c_str()) == 0) {
      // An editor's temporary file that was converted at the start is gone:
      // so is the table made of it.
      PrintLine(name + ": removed, and " + tableName + " that was made of it");
    } else {
      PrintLine(name + ": removed; " + tableName + " kept");
    }
    converted.erase(last);
    done.outcome = RebuildOutcome::kRemoved;
    return done;
  }
  if (!IsWatchedName(name))
    return done;  // converted at the start as buildstrings does, but never again
  if (last != converted.end() && last->second.source == before && last->second.settled)
    return done;
  // A program that still has the file open may be in the middle of writing it.
  const FileWriters writers = WritersOf(name);
  if (writers == FileWriters::kSome && quietFor < kWriterHoldMilliseconds) {
    done.outcome = RebuildOutcome::kHeldBack;
    done.heldBack = HeldBackLine(kWriterHoldMilliseconds, "another program has it open for writing");
    done.lookAgainIn = std::min<long long>(kPollMilliseconds, kWriterHoldMilliseconds - quietFor);
    return done;
  }
  const bool settled = writers == FileWriters::kNone;
  if (last != converted.end() && last->second.source == before) {
    // Read before while a writer may have been at work, which its stamps
    // need not show: once no writer has it open, the file is read again and
    // compared with what was made of it.
    if (writers == FileWriters::kSome) {
      done.lookAgain = true;
      return done;
    }
    EntryList now;
    if (ReadEntriesQuietly(name, now) && SameEntries(now, last->second.entries)) {
      last->second.settled = settled;
      return done;
    }
  }

  // The table before: the entries of the one last written while it is as it
  // was, else the file read now. A table that is missing or not valid counts
  // as empty.
  EntryList readTable;
  const EntryList* oldTable = &readTable;
  const std::vector<Entry>* oldInFileOrder = nullptr;
  bool hadEndLine = true;
  if (last != converted.end()) {
    hadEndLine = last->second.endLine;
    if (last->second.table.exists && StampFile(tableName) == last->second.table) {
      oldTable = &last->second.entries;
      oldInFileOrder = &last->second.inFileOrder;
    }
  }
  std::string error;
  if (oldTable == &readTable)
    ReadStringTableFile(tableName, readTable, error);

  // A file that an editor writes while it is read may give a torn text: it
  // is not used, and the file is read again once it is quiet.
  ConvertedFile file;
  TurnHooks hooks;
  hooks.unchangedSinceOpen = [&name, &before] { return StampFile(name) == before; };
  hooks.accept = [&](const ParsedSource& parsed) {
    file.endLine = parsed.endLineFound;
    if (quietFor < kHoldMilliseconds) {
      done.heldBack = HalfSavedReason(parsed, oldTable->size(), hadEndLine, tableName);
      if (!done.heldBack.empty())
        return false;
    }
    file.inFileOrder = parsed.entries.entries;
    return true;
  };
  hooks.written = [&file](EntryList& entries) { file.entries = std::move(entries); };
  hooks.textMemory = &SpareText();
  const long long start = SteadyMilliseconds();
  const FileResult result = ProcessSourceFile(name, hooks);
  const long long took = SteadyMilliseconds() - start;
  if (result.outcome == FileOutcome::kHeldBack) {
    done.outcome = RebuildOutcome::kHeldBack;
    done.heldBack = HeldBackLine(kHoldMilliseconds, done.heldBack);
    done.lookAgainIn = kHoldMilliseconds - quietFor;
    return done;
  }
  if (result.outcome == FileOutcome::kChangedWhileRead) {
    converted.erase(name);
    PrintLine(name + ": changed while it was read; it is read again once it is quiet");
    done.outcome = RebuildOutcome::kChangedWhileRead;
    return done;
  }
  if (result.outcome != FileOutcome::kConverted) {
    converted.erase(name);
    PrintLine(name + ": " + tableName + " kept as it was (" + KeptReason(result) + ")");
    done.outcome = RebuildOutcome::kKept;
    return done;
  }
  done.outcome = RebuildOutcome::kRebuilt;
  // An edit of values leaves every key in its place: then a walk through
  // both texts as they lie counts the changes. Otherwise the game may be told
  // first, and the tables are compared in key order.
  const bool inPlace =
      oldInFileOrder && SameKeysInPlace(oldTable->block, *oldInFileOrder, file.entries.block,
                                        file.inFileOrder, done.changes.changed);
  if (written)
    written(!inPlace || done.changes.changed > 0);
  if (!inPlace)
    done.changes = CompareEntryLists(*oldTable, file.entries);
  done.lookAgain = !settled;
  if (oldTable != &readTable && oldTable->block.capacity() > SpareText().capacity())
    SpareText().swap(last->second.entries.block);
  file.source = before;
  file.table = StampFile(tableName);
  file.settled = settled;
  converted[name] = std::move(file);
  PrintLine(name + ": " + std::to_string(result.entries) + " strings " +
            DescribeChanges(done.changes) + " in " + std::to_string(took) + " ms");
  return done;
}

RebuildOutcome RebuildSourceFile(const std::string& name, ConvertedFiles& converted) {
  return RebuildSourceFile(name, converted, kWriterHoldMilliseconds).outcome;
}

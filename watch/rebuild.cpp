// ConvertAllSources and RebuildSourceFile around the driver's one-file turn.
#include "watch/rebuild.h"

#include <vector>

#include "console/console.h"
#include "driver/buildstrings.h"
#include "source/listing.h"
#include "table/table_diff.h"
#include "table/table_reader.h"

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
      break;
  }
  return "";
}

}  // namespace

void PrintLine(const std::string& line) {
  ConsoleWrite(line);
  ConsoleWrite("\n");
}

void ConvertAllSources(ConvertedFiles& converted) {
  std::vector<std::string> FoundFiles;
  if (!ListSourceFiles(FoundFiles))
    ConsoleWrite("No string files in current directory\r\n");
  for (const std::string& name : FoundFiles) {
    if (StopRequested())
      return;
    // A file that changes during its turn is converted all the same, as
    // buildstrings would; the change is seen by the watch and rebuilt.
    const FileStamp before = StampFile(name);
    if (ProcessSourceFile(name).outcome == FileOutcome::kConverted && StampFile(name) == before)
      converted[name].source = before;
  }
}

RebuildOutcome RebuildSourceFile(const std::string& name, ConvertedFiles& converted) {
  const std::string tableName = "b" + name;
  const FileStamp before = StampFile(name);
  auto last = converted.find(name);
  if (!before.exists) {
    if (last == converted.end())
      return RebuildOutcome::kUnchanged;  // a file that came and went unseen
    converted.erase(last);
    PrintLine(name + ": removed; " + tableName + " kept");
    return RebuildOutcome::kRemoved;
  }
  if (last != converted.end() && last->second.source == before)
    return RebuildOutcome::kUnchanged;
  // The table before: the digest of the one last written while it is as it
  // was, else the file read now. A table that is missing or not valid counts
  // as empty. Only its digest is kept through the conversion.
  TableDigest oldTable;
  std::string error;
  if (last != converted.end() && last->second.table.exists &&
      StampFile(tableName) == last->second.table) {
    oldTable = std::move(last->second.digest);
  } else {
    EntryList table;
    ReadStringTableFile(tableName, table, error);
    oldTable = DigestTable(table);
  }

  // A file that an editor writes while it is read may give a torn text: it
  // is not used, and the file is read again once it is quiet.
  const long long start = SteadyMilliseconds();
  const FileResult result =
      ProcessSourceFile(name, [&name, &before] { return StampFile(name) == before; });
  const long long took = SteadyMilliseconds() - start;
  if (result.outcome == FileOutcome::kChangedWhileRead) {
    converted.erase(name);
    PrintLine(name + ": changed while it was read; it is read again once it is quiet");
    return RebuildOutcome::kChangedWhileRead;
  }
  if (result.outcome != FileOutcome::kConverted) {
    converted.erase(name);
    PrintLine(name + ": " + tableName + " kept as it was (" + KeptReason(result) + ")");
    return RebuildOutcome::kKept;
  }
  ConvertedFile& file = converted[name];
  file = ConvertedFile();
  file.source = before;
  std::string summary = name + ": " + std::to_string(result.entries) + " strings ";
  const FileStamp written = StampFile(tableName);
  EntryList newTable;
  if (ReadStringTableFile(tableName, newTable, error)) {
    file.digest = DigestTable(newTable);
    file.table = written;
    summary += DescribeChanges(CompareTables(oldTable, file.digest)) + " ";
  } else {
    summary += "(" + tableName + " could not be read back: " + error + ") ";
  }
  PrintLine(summary + "in " + std::to_string(took) + " ms");
  return RebuildOutcome::kRebuilt;
}

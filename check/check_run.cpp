// RunChecks: reads each file once, checks it as a source or a table, then
// compares the languages and checks the tables beside the sources.
#include "check/check_run.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "base/key_fold.h"
#include "base/whole_file.h"
#include "check/rules.h"
#include "check/source_check.h"
#include "check/table_check.h"
#include "check/translation_status.h"
#include "source/encoding.h"
#include "source/listing.h"
#include "source/source_file.h"
#include "state/translation_state.h"
#include "table/format.h"

namespace {

// One checked file: a source or a table, with its findings.
struct CheckedFile {
  std::string name;
  bool isTable = false;
  std::string tableBytes;  // a table's bytes, kept from the read that told it from a source
  // A source whose entries stand for its text: not a table, not text in the
  // wrong encoding. Only these are compared and have their tables compared.
  bool usable = true;
  bool keepsTable = false;  // buildstrings leaves its table as it is
  bool skipped = false;     // a listed name that buildstrings cannot open either
  bool listed = false;      // found by a folder's listing, not named: its table is checked
  bool fromInput = false;   // standard input: no folder, no table beside it
  std::string comparedWith;  // the reference's name, once compared with it
  CheckedSource source;
  DiagnosticList diagnostics;
  DiagnosticList tableDiagnostics;  // the table beside it, reported right after it
};

bool IsTableBytes(const std::string& bytes) {
  return StartsAsTable(bytes);
}

// Both separators, so that Windows paths work too.
bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// "dir/" of "dir/strings.eng", "" of "strings.eng".
std::string DirectoryOf(const std::string& path) {
  size_t at = path.size();
  while (at > 0 && !IsSeparator(path[at - 1]))
    --at;
  return path.substr(0, at);
}

std::string BaseName(const std::string& path) {
  return path.substr(DirectoryOf(path).size());
}

// "dir/bstrings.eng" of "dir/strings.eng".
std::string TableNameOf(const std::string& source) {
  return DirectoryOf(source) + TableFileName(BaseName(source));
}

// True when both names lead to the same file.
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b)
    return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

// What a name of the listing that cannot be read as a file is, as the read found it.
std::string WhyUnreadable(const FileStatus& read) {
  switch (read.what) {
    case NotAFile::kDanglingLink:
      return "a link to nothing";
    case NotAFile::kFolder:
      return "a folder, not a file";
    case NotAFile::kFifo:
      return "a FIFO, not a file";
    case NotAFile::kDevice:
    case NotAFile::kSocket:
      return "a device or socket, not a file";
    case NotAFile::kNone:
      break;
  }
  return "cannot be read: " + read.reason;
}

// Checks the source `name` whose bytes are `bytes`; false when it cannot be read.
bool CheckSourceFile(const std::string& name, const std::string& bytes, CheckedFile& file) {
  TextBlock text;
  if (!SourceTextOfBytes(bytes, text))
    return false;
  file.name = name;
  file.isTable = false;
  CheckSource(name, bytes.size(), bytes.substr(0, 2), std::move(text), file.source,
              file.diagnostics);
  if (IsTableBytes(bytes)) {
    file.usable = false;
    file.diagnostics.insert(
        file.diagnostics.begin(),
        MakeFinding(rules::kTableAsSource, name, 1, 1,
                    "holds a binary string table, not source text; buildstrings turns it into "
                    "an empty table"));
    return true;
  }
  // The text as the loader gives it to buildstrings: whole units after the first two bytes.
  const std::string_view all(bytes);
  const std::string_view head = all.substr(0, 2);
  const std::string_view units = all.substr(head.size(), (all.size() - head.size()) / 2 * 2);
  const WrongEncoding encoding = DetectWrongEncoding(head, units, file.source.entries.size());
  if (encoding != WrongEncoding::kNone) {
    // One finding in place of what the parser makes of the wrong units.
    file.usable = false;
    file.keepsTable = true;
    file.diagnostics.assign(
        1,
        MakeFinding(rules::kEncoding, name, 1, 1,
                    std::string("looks like ") + EncodingName(encoding) +
                        " text, not UTF-16LE; buildstrings converts nothing and keeps its table"));
  }
  return true;
}

struct Run {
  const CheckOptions& options;
  CheckResult& result;
  std::vector<CheckedFile> files;
  std::deque<CheckedFile> references;  // read for the comparison only, not reported
  std::map<std::string, std::string> unreadable;  // references there but not readable: why
  std::vector<std::string> checkedTables;
  // The translation state of each folder, read once; nullptr when it cannot
  // be used (its errors are in the result).
  std::map<std::string, std::unique_ptr<TranslationState>> states;

  void CannotRead(const std::string& name, const std::string& reason) {
    result.ioErrors.push_back("cannot read '" + name + "': " + reason);
  }

  // The checked file that is `name`, among the first `among` files (all by
  // default), or nullptr.
  CheckedFile* Checked(const std::string& name, size_t among = std::string::npos) {
    for (size_t i = 0; i < files.size() && i < among; ++i)
      if (!files[i].fromInput && SameFile(files[i].name, name))
        return &files[i];
    return nullptr;
  }

  // A FILE of the command line: a source or a table, told apart by content,
  // or a folder, checked as if the checker ran in it.
  void AddNamed(const std::string& operand) {
    const bool fromInput = operand == kStandardInputOperand;
    std::error_code error;
    if (!fromInput && std::filesystem::is_directory(operand, error)) {
      AddFolder(operand);
      return;
    }
    const std::string name = ShownInputName(operand);
    if (!fromInput && Checked(name))
      return;
    options.progress("checking " + name);
    std::string bytes;
    const FileStatus read = ReadWholeInput(operand, bytes);
    if (!read) {
      CannotRead(name, read.reason);
      return;
    }
    CheckedFile file;
    file.fromInput = fromInput;
    if (IsTableBytes(bytes)) {
      file.name = name;
      file.isTable = true;
      file.tableBytes = std::move(bytes);
      files.push_back(std::move(file));
    } else if (CheckSourceFile(name, bytes, file)) {
      file.fromInput = fromInput;
      files.push_back(std::move(file));
    } else {
      CannotRead(name, "too large for a source text");
    }
  }

  // Every strings.* of `folder` ("" for the current one), as a listed name.
  void AddFolder(const std::string& folder) {
    std::vector<std::string> names;
    const bool current = folder.empty() || folder == "." ||
                         (folder.size() == 2 && folder[0] == '.' && IsSeparator(folder[1]));
    if (!(current ? ListSourceFiles(names) : ListSourceFilesIn(folder, names))) {
      result.ioErrors.push_back(current ? "no strings.* files in the current folder"
                                        : "no strings.* files in the folder '" + folder + "'");
      return;
    }
    std::string prefix;
    if (!current)
      prefix = IsSeparator(folder.back()) ? folder : folder + "/";
    // Each name of the listing, as buildstrings reads them; a file named
    // before the folder is not read again, but its table is checked too.
    const size_t before = files.size();
    for (const std::string& name : names) {
      if (CheckedFile* named = Checked(prefix + name, before))
        named->listed = true;
      else
        AddListed(prefix + name);
    }
  }

  // A name of a folder's listing: buildstrings reads it as a source, or
  // skips it when it cannot open it.
  void AddListed(const std::string& name) {
    options.progress("checking " + name);
    std::string bytes;
    CheckedFile file;
    const FileStatus read = ReadWholeFile(name, bytes);
    if (!read || !CheckSourceFile(name, bytes, file)) {
      file = CheckedFile();
      file.name = name;
      file.skipped = true;
      const std::string why = read ? "too large for a source text" : WhyUnreadable(read);
      file.diagnostics.push_back(
          MakeFinding(rules::kSkippedEntry, name, 0, 0, why + "; buildstrings skips it too"));
    }
    file.listed = true;
    files.push_back(std::move(file));
  }

  // The checked source of `name`, or of the same name in letter case folded.
  const CheckedFile* FindChecked(const std::string& name) const {
    for (const CheckedFile& file : files)
      if (!file.isTable && !file.skipped && !file.fromInput &&
          DirectoryOf(file.name) == DirectoryOf(name) &&
          FoldKey(BaseName(file.name)) == FoldKey(BaseName(name)))
        return &file;
    for (const CheckedFile& file : references)
      if (file.name == name)
        return &file;
    return nullptr;
  }

  // True for a name of the folder's listing, whose finding says what it is.
  bool Listed(const std::string& name) const {
    for (const CheckedFile& file : files)
      if (file.skipped && file.name == name)
        return true;
    return false;
  }

  // A source that is not among the checked files, read without its findings.
  const CheckedFile* ReadQuietly(const std::string& name) {
    std::string bytes;
    const FileStatus read = ReadWholeFile(name, bytes);
    if (!read && !read.missing && !Listed(name))
      unreadable.emplace(name, read.reason);
    if (!read || IsTableBytes(bytes))
      return nullptr;
    CheckedFile file;
    if (!CheckSourceFile(name, bytes, file))
      return nullptr;
    references.push_back(std::move(file));
    return &references.back();
  }

  const CheckedFile* SourceNamed(const std::string& name) {
    const CheckedFile* found = FindChecked(name);
    return found ? found : ReadQuietly(name);
  }

  const TranslationState* StateOf(const std::string& folder) {
    auto known = states.find(folder);
    if (known != states.end())
      return known->second.get();
    auto state = std::make_unique<TranslationState>();
    if (!ReadStateFile(StateFileIn(folder), *state, result.stateErrors))
      state.reset();
    return (states[folder] = std::move(state)).get();
  }

  // The translations of `file` against the reference texts they were made
  // for, when the state beside them can be read.
  void CompareWithState(const CheckedFile& reference, CheckedFile& file,
                        const std::string& folder) {
    const std::string base = BaseName(file.name);
    if (file.fromInput || !IsSourceFileName(base))
      return;
    const TranslationState* state = StateOf(folder);
    if (!state)
      return;
    const std::string language = StateLanguage(std::string_view(base).substr(8));
    const std::vector<UnitStatus> units =
        StatusOfUnits(reference.source, file.source, language, *state);
    CheckTranslationStatus(reference.source, file.source, units, file.diagnostics);
    if (options.statistics)
      result.statistics.push_back(
          CountLanguage(reference.source, file.source, language, units, *state));
  }

  void CompareLanguages() {
    std::vector<std::string> missing;
    for (CheckedFile& file : files) {
      if (file.isTable || file.skipped || !file.usable)
        continue;
      const std::string folder = file.fromInput ? "" : DirectoryOf(file.name);
      const std::string wanted = folder + "strings." + options.reference;
      const CheckedFile* reference = SourceNamed(wanted);
      const bool compared = reference && reference != &file && reference->usable;
      if (compared) {
        options.progress("comparing " + file.name + " with " + wanted);
        CompareWithReference(reference->source, file.source, options.compare, file.diagnostics);
        file.comparedWith = reference->name;
        if (options.translationState)
          CompareWithState(*reference, file, folder);
      } else {
        CheckValuesAlone(file.source, file.diagnostics);
      }
      SortByPosition(file.diagnostics);
      if (compared || reference == &file)
        continue;
      bool reported = false;
      for (const std::string& name : missing)
        reported = reported || name == wanted;
      if (reported)
        continue;
      missing.push_back(wanted);
      auto unread = unreadable.find(wanted);
      if (!reference && unread != unreadable.end()) {
        CannotRead(wanted, unread->second);
        continue;
      }
      if (!reference && options.referenceGiven) {
        result.ioErrors.push_back("no reference file '" + wanted + "'");
        continue;
      }
      const std::string why = reference ? "the reference " + wanted + " is not UTF-16LE source text"
                                        : "no reference " + wanted + " among the files";
      file.diagnostics.push_back(MakeFinding(
          rules::kNoReference, file.name, 0, 0,
          why + ", so the languages are not compared (--reference LANG chooses another)"));
    }
  }

  bool TableChecked(const std::string& name) const {
    for (const std::string& table : checkedTables)
      if (SameFile(table, name))
        return true;
    return false;
  }

  // Checks the table `tableName` of `bytes`, with the source beside it when there is one.
  void CheckTableFile(const std::string& tableName, const std::string& bytes,
                      const CheckedFile* source, DiagnosticList& out) {
    options.progress("checking " + tableName);
    checkedTables.push_back(tableName);
    ++result.files;
    const bool compare = source && !source->keepsTable;
    CheckTable(tableName, bytes, compare ? &source->source : nullptr, out);
  }

  // The table beside a source, or the finding that it is missing (a rule
  // that is off by default: tables are build output).
  void CheckTableBeside(CheckedFile& file) {
    const std::string tableName = TableNameOf(file.name);
    if (TableChecked(tableName))
      return;
    std::string bytes;
    const FileStatus read = ReadWholeFile(tableName, bytes);
    if (!read && !read.missing) {
      file.tableDiagnostics.push_back(
          MakeFinding(rules::kTableInvalid, tableName, 0, 0, "cannot be read: " + read.reason));
      return;
    }
    if (!read) {
      if (!file.keepsTable)
        file.tableDiagnostics.push_back(
            MakeFinding(rules::kTableMissing, file.name, 0, 0,
                        "no table " + BaseName(tableName) + " beside it (run buildstrings)"));
      return;
    }
    CheckTableFile(tableName, bytes, &file, file.tableDiagnostics);
  }

  // A table of the command line, against the source beside it when its name
  // is b + a source's name.
  void CheckNamedTable(CheckedFile& file) {
    if (!file.fromInput && TableChecked(file.name))
      return;
    const std::string base = file.fromInput ? std::string() : BaseName(file.name);
    const bool besideSource = !base.empty() && (base[0] == 'b' || base[0] == 'B') &&
                              IsSourceFileName(std::string_view(base).substr(1));
    const CheckedFile* source =
        besideSource ? SourceNamed(DirectoryOf(file.name) + base.substr(1)) : nullptr;
    CheckTableFile(file.name, file.tableBytes, source, file.diagnostics);
  }

  void CheckTables() {
    // Tables named on the command line first, so that a source named with
    // its table does not check that table a second time.
    for (CheckedFile& file : files)
      if (file.isTable)
        CheckNamedTable(file);
    for (CheckedFile& file : files)
      if (!file.isTable && !file.skipped && !file.fromInput && (file.listed || options.tables))
        CheckTableBeside(file);
  }

  void Collect() {
    for (CheckedFile& file : files) {
      if (!file.isTable && !file.skipped)
        ++result.files;
      result.diagnostics.insert(result.diagnostics.end(), file.diagnostics.begin(),
                                file.diagnostics.end());
      result.diagnostics.insert(result.diagnostics.end(), file.tableDiagnostics.begin(),
                                file.tableDiagnostics.end());
      if (options.keepSources && !file.isTable && !file.skipped && file.usable)
        result.sources.push_back(KeptSource{std::move(file.source), file.comparedWith});
    }
    if (options.keepSources)
      for (CheckedFile& file : references)
        if (file.usable)
          result.sources.push_back(KeptSource{std::move(file.source), ""});
  }
};

}  // namespace

CheckResult RunChecks(const CheckOptions& options) {
  CheckResult result;
  Run run{options, result, {}, {}, {}, {}, {}};
  if (options.files.empty())
    run.AddFolder("");
  else
    for (const std::string& name : options.files)
      run.AddNamed(name);
  run.CompareLanguages();
  run.CheckTables();
  run.Collect();
  return result;
}

// PoFileBytes and ReadPoFile on libgettextpo.
#include "interchange/po_file.h"

#include <gettext-po.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "base/whole_file.h"
#include "interchange/file_io.h"

namespace {

// The diagnostics of the library's current call. Its handler has no context
// argument, and the library runs on one thread.
DiagnosticList* gReported = nullptr;
bool gFailed = false;

void AddReport(int severity, const char* filename, size_t lineno, size_t column,
               const char* text) {
  Diagnostic diagnostic;
  diagnostic.file = filename ? filename : "";
  const bool placed = filename && lineno != size_t(-1);
  diagnostic.line = placed ? lineno : 0;
  diagnostic.column = placed && column != size_t(-1) ? column : 0;  // 0: not known
  diagnostic.severity = severity == PO_SEVERITY_WARNING ? Severity::kWarning : Severity::kError;
  diagnostic.message = text ? text : "";
  while (!diagnostic.message.empty() && diagnostic.message.back() == '\n')
    diagnostic.message.pop_back();
  if (severity != PO_SEVERITY_WARNING)
    gFailed = true;
  if (gReported)
    gReported->push_back(diagnostic);
  if (severity == PO_SEVERITY_FATAL_ERROR) {
    // The library may not be returned to; nothing has been written yet.
    std::fputs(FormatDiagnostic(diagnostic).c_str(), stderr);
    std::exit(2);
  }
}

void OnError(int severity, po_message_t, const char* filename, size_t lineno, size_t column, int,
             const char* text) {
  AddReport(severity, filename, lineno, column, text);
}

void OnError2(int severity, po_message_t, const char* filename1, size_t lineno1, size_t column1,
              int, const char* text1, po_message_t, const char* filename2, size_t lineno2,
              size_t column2, int, const char* text2) {
  AddReport(severity, filename1, lineno1, column1, text1);
  AddReport(severity == PO_SEVERITY_FATAL_ERROR ? PO_SEVERITY_ERROR : severity, filename2,
            lineno2, column2, text2);
}

const po_xerror_handler kHandler = {OnError, OnError2};

struct PoFileOwner {
  po_file_t file;
  ~PoFileOwner() {
    if (file)
      po_file_free(file);
  }
};

struct MessageIterator {
  po_message_iterator_t iterator;
  ~MessageIterator() { po_message_iterator_free(iterator); }
};

std::string Header(const Catalog& catalog) {
  return "Project-Id-Version: " + catalog.referenceName + "\n"
         "PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\n"
         "Last-Translator: FULL NAME <EMAIL@ADDRESS>\n"
         "Language-Team: LANGUAGE <LL@li.org>\n"
         "Language: " + catalog.targetTag + "\n"
         "MIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=UTF-8\n"
         "Content-Transfer-Encoding: 8bit\n";
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines)
    joined += line + "\n";
  return joined;
}

void AddMessage(po_message_iterator_t iterator, const Catalog& catalog, const CatalogUnit& unit) {
  po_message_t message = po_message_create();
  po_message_set_msgctxt(message, unit.id.c_str());
  po_message_set_msgid(message, unit.source.c_str());
  po_message_set_msgstr(message, catalog.isTemplate ? "" : unit.target.c_str());
  po_message_set_extracted_comments(message, Lines(unit.notes).c_str());
  if (unit.obsolete)
    po_message_set_obsolete(message, 1);
  else
    po_message_add_filepos(message, catalog.referenceName.c_str(), unit.line);
  po_message_insert(iterator, message);
}

// The line where each message of a PO file begins (its msgctxt, else its
// msgid keyword), in file order; obsolete messages are not counted. The
// library parses; this only tells where its messages stand.
std::vector<size_t> MessageLines(const std::string& bytes) {
  std::vector<size_t> lines;
  bool contextOpen = false;
  size_t line = 1;
  for (size_t at = 0; at < bytes.size(); ++line) {
    size_t next = bytes.find('\n', at);
    if (next == std::string::npos)
      next = bytes.size();
    const std::string_view text(bytes.data() + at, next - at);
    if (text.compare(0, 7, "msgctxt") == 0) {
      lines.push_back(line);
      contextOpen = true;
    } else if (text.compare(0, 5, "msgid") == 0 && text.compare(0, 12, "msgid_plural") != 0) {
      if (!contextOpen)
        lines.push_back(line);
      contextOpen = false;
    }
    at = next + 1;
  }
  return lines;
}

// The byte offset where line `line` (from 1) starts, or the end.
size_t LineStart(const std::string& bytes, size_t line) {
  size_t at = 0;
  for (size_t n = 1; n < line && at < bytes.size(); ++n) {
    at = bytes.find('\n', at);
    at = at == std::string::npos ? bytes.size() : at + 1;
  }
  return at;
}

// Every report gets a file, a line and a column. The library finds a line
// feed inside a string only once it has read it, and names the next line:
// the string ends at the end of the line before.
// The library names the scratch file it read (`read`), which stands for `path`.
void PlaceReport(const std::string& path, const std::string& read, const std::string& bytes,
                 Diagnostic& diagnostic) {
  if (diagnostic.file.empty() || diagnostic.file == read)
    diagnostic.file = path;
  if (diagnostic.line == 0)
    diagnostic.line = 1;
  if (diagnostic.column == 0 && diagnostic.message == "end-of-line within string" &&
      diagnostic.line > 1) {
    --diagnostic.line;
    const size_t start = LineStart(bytes, diagnostic.line);
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos)
      end = bytes.size();
    diagnostic.column = 1;
    for (size_t at = start; at < end; ++at)
      if ((static_cast<unsigned char>(bytes[at]) & 0xC0) != 0x80)
        ++diagnostic.column;
  }
  if (diagnostic.column == 0)
    diagnostic.column = 1;
}

std::string Text(const char* text) {
  return text ? text : "";
}

}  // namespace

bool PoFileBytes(const Catalog& catalog, std::string& bytes, std::string& error) {
  PoFileOwner owner{po_file_create()};
  {
    MessageIterator messages{po_message_iterator(owner.file, nullptr)};
    po_message_t header = po_message_create();
    po_message_set_msgid(header, "");
    po_message_set_msgstr(header, Header(catalog).c_str());
    po_message_insert(messages.iterator, header);
    for (const CatalogUnit& unit : catalog.units)
      AddMessage(messages.iterator, catalog, unit);
  }
  // The library writes to a named file only: a temporary one, read back.
  AtomicFile scratch;
  if (!CreateScratchFile(scratch, "", error)) {
    error = "cannot create a temporary file in the current folder: " + error;
    return false;
  }
  DiagnosticList reported;  // warnings about texts with carriage returns: PO holds them
  gReported = &reported;
  gFailed = false;
  po_file_write(owner.file, scratch.tempName.c_str(), &kHandler);
  gReported = nullptr;
  FileStatus read;
  if (!gFailed)
    read = ReadWholeFile(scratch.tempName, bytes);
  if (!read) {
    error = "cannot write the PO file";
    for (const Diagnostic& diagnostic : reported)
      if (diagnostic.severity == Severity::kError)
        error += ": " + diagnostic.message;
    if (!gFailed)
      error += ": cannot read it back: " + read.reason;
    return false;
  }
  return true;
}

bool ReadPoFile(const std::string& path, const std::string& bytes, TranslationFile& file,
                DiagnosticList& out) {
  file = TranslationFile();
  file.name = path;
  // The library reads named files only: it is given the bytes already read
  // (of a file or of standard input) in a scratch file of their own.
  AtomicFile scratch;
  std::string error;
  if (!CreateScratchFile(scratch, bytes, error)) {
    out.push_back({path, 0, 0, Severity::kError,
                   "cannot make a temporary file in the current folder: " + error});
    return false;
  }
  DiagnosticList reported;
  gReported = &reported;
  gFailed = false;
  PoFileOwner owner{po_file_read(scratch.tempName.c_str(), &kHandler)};
  gReported = nullptr;
  bool ok = owner.file && !gFailed;
  for (Diagnostic& diagnostic : reported) {
    PlaceReport(path, scratch.tempName, bytes, diagnostic);
    out.push_back(diagnostic);
  }
  if (!ok)
    return false;

  const std::vector<size_t> lines = MessageLines(bytes);
  size_t index = 0;
  MessageIterator messages{po_message_iterator(owner.file, nullptr)};
  for (po_message_t message; (message = po_next_message(messages.iterator)) != nullptr;) {
    const bool obsolete = po_message_is_obsolete(message);
    const size_t line = !obsolete && index < lines.size() ? lines[index] : 0;
    if (!obsolete)
      ++index;
    const char* context = po_message_msgctxt(message);
    if (!context && Text(po_message_msgid(message)).empty()) {
      const std::string header = Text(po_message_msgstr(message));
      char* charset = po_header_field(header.c_str(), "Content-Type");
      const std::string type = Text(charset);
      std::free(charset);
      char* language = po_header_field(header.c_str(), "Language");
      file.language = Text(language);
      std::free(language);
      file.languageLine = line ? line : 1;
      const size_t at = type.find("charset=");
      const std::string set = at == std::string::npos ? "" : type.substr(at + 8);
      if (!set.empty() && set != "UTF-8" && set != "utf-8" && set != "ASCII" && set != "CHARSET") {
        out.push_back({path, file.languageLine, 1, Severity::kError,
                       "the file is in " + set + "; only UTF-8 PO files can be read"});
        return false;
      }
      continue;
    }
    ReadUnit unit;
    unit.id = Text(context);
    unit.source = Text(po_message_msgid(message));
    unit.target = Text(po_message_msgstr(message));
    unit.fuzzy = po_message_is_fuzzy(message);
    unit.obsolete = obsolete;
    unit.line = line;
    unit.column = 1;
    if (po_filepos_t position = po_message_filepos(message, 0)) {
      unit.locationFile = Text(po_filepos_file(position));
      const size_t start = po_filepos_start_line(position);
      unit.locationLine = start == size_t(-1) ? 0 : start;
    }
    file.units.push_back(std::move(unit));
  }
  return true;
}

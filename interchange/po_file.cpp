// PoFileBytes and ReadPoFile on libgettextpo, which works on bytes in memory
// through library_io.h; po_layout.h gives the places it does not tell.
#include "interchange/po_file.h"

#include <gettext-po.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "interchange/charset.h"
#include "interchange/languages.h"
#include "interchange/library_io.h"
#include "interchange/po_layout.h"
#include "interchange/text_place.h"

namespace {

// The diagnostics of the library's current call, and the name of the file
// it works on (the library itself sees a pipe's). Its handler has no context
// argument, and the library runs on one thread.
DiagnosticList* gReported = nullptr;
std::string gFileName;
bool gFailed = false;

void AddReport(int severity, bool related, size_t lineno, size_t column, const char* text) {
  Diagnostic diagnostic;
  diagnostic.file = gFileName;
  diagnostic.line = lineno != size_t(-1) ? lineno : 0;
  diagnostic.column = diagnostic.line > 0 && column != size_t(-1) ? column : 0;  // 0: not known
  diagnostic.severity = related                          ? Severity::kNote
                        : severity == PO_SEVERITY_WARNING ? Severity::kWarning
                                                          : Severity::kError;
  diagnostic.message = text ? text : "";
  while (!diagnostic.message.empty() && diagnostic.message.back() == '\n')
    diagnostic.message.pop_back();
  // One report, one line.
  for (char& c : diagnostic.message)
    c = c == '\n' ? ' ' : c;
  // The library's doubts about the header's charset are for programs that
  // convert to the user's charset; the texts are converted here, by the
  // header's charset, or it is refused.
  if (severity == PO_SEVERITY_WARNING && diagnostic.message.compare(0, 8, "Charset ") == 0)
    return;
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

void OnError(int severity, po_message_t, const char*, size_t lineno, size_t column, int,
             const char* text) {
  AddReport(severity, false, lineno, column, text);
}

// The second part names the place that the first one conflicts with.
void OnError2(int severity, po_message_t, const char*, size_t lineno1, size_t column1, int,
              const char* text1, po_message_t, const char*, size_t lineno2, size_t column2, int,
              const char* text2) {
  AddReport(severity == PO_SEVERITY_FATAL_ERROR ? PO_SEVERITY_ERROR : severity, false, lineno1,
            column1, text1);
  AddReport(severity, true, lineno2, column2, text2);
}

const po_xerror_handler kHandler = {OnError, OnError2};

// The library's reports of one call go to `reported`, named `name`.
struct LibraryCall {
  LibraryCall(const std::string& name, DiagnosticList& reported) {
    gFileName = name;
    gReported = &reported;
    gFailed = false;
  }
  ~LibraryCall() { gReported = nullptr; }
  LibraryCall(const LibraryCall&) = delete;
  LibraryCall& operator=(const LibraryCall&) = delete;
};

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
  if (unit.stale && !catalog.isTemplate) {
    po_message_set_fuzzy(message, 1);
    po_message_set_prev_msgctxt(message, unit.id.c_str());
    po_message_set_prev_msgid(message, unit.previousSource.c_str());
  }
  if (unit.obsolete)
    po_message_set_obsolete(message, 1);
  else
    po_message_add_filepos(message, catalog.referenceName.c_str(), unit.line);
  po_message_insert(iterator, message);
}

std::string Text(const char* text) {
  return text ? text : "";
}

// `text` without the blanks and carriage returns around it.
std::string Trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(" \t\r"));
  text.erase(text.find_last_not_of(" \t\r") + 1);
  return text;
}

// The value of a field of the header `header`, trimmed; "" when it has none.
std::string HeaderField(const std::string& header, const char* name) {
  char* value = po_header_field(header.c_str(), name);
  std::string field = Trimmed(Text(value));
  std::free(value);
  return field;
}

// The charset that the Content-Type field names: "UTF-8" of
// "text/plain; charset=UTF-8"; "" for none.
std::string CharsetOf(const std::string& contentType) {
  const size_t at = contentType.find("charset=");
  if (at == std::string::npos)
    return "";
  std::string set = contentType.substr(at + 8, contentType.find_first_of("; \t", at + 8) - at - 8);
  if (set.size() >= 2 && set.front() == '"' && set.back() == '"')
    set = set.substr(1, set.size() - 2);
  return set;
}

// Everything the reports of a read need to know of the file.
struct PoReader {
  PoReader(const std::string& name, const std::string& text, TranslationFile& into,
           DiagnosticList& reports)
      : path(name), bytes(text), file(into), out(reports), lines(text) {}

  const std::string& path;
  const std::string& bytes;
  TranslationFile& file;
  DiagnosticList& out;
  PoLayout layout;
  LineIndex lines;
  std::string charset;  // the header's, when its texts need converting; else empty

  void Place(size_t offset, size_t& line, size_t& column) const {
    lines.PositionOf(offset, line, column);
  }

  void Error(size_t offset, const std::string& message) {
    Diagnostic diagnostic{path, 1, 1, Severity::kError, message};
    Place(offset, diagnostic.line, diagnostic.column);
    out.push_back(diagnostic);
  }

  // Every report of the library gets a line and a column.
  void PlaceReport(Diagnostic& diagnostic, const Diagnostic* before) {
    if (diagnostic.line == 0 && diagnostic.severity == Severity::kNote && before &&
        before->message == "duplicate message definition") {
      // The library names no place for the first definition: it is the first
      // message with the same msgctxt and msgid as the one reported.
      const size_t repeated = MessageAt(layout, lines.LineStart(before->line));
      for (size_t i = 0; repeated != std::string::npos && i < repeated; ++i) {
        if (layout.messages[i].key == layout.messages[repeated].key) {
          Place(layout.messages[i].offset, diagnostic.line, diagnostic.column);
          return;
        }
      }
    }
    if (diagnostic.line == 0)
      diagnostic.line = 1;
    // The library finds a line feed inside a string only once it has read
    // it, and names the next line: the string ends at the end of the line before.
    if (diagnostic.column == 0 && diagnostic.message == "end-of-line within string" &&
        diagnostic.line > 1) {
      --diagnostic.line;
      Place(lines.LineStart(diagnostic.line + 1) - 1, diagnostic.line, diagnostic.column);
    }
    // Else the first token of the line.
    if (diagnostic.column == 0) {
      const size_t start = lines.LineStart(diagnostic.line);
      size_t at = start;
      while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t'))
        ++at;
      diagnostic.column = at < bytes.size() && bytes[at] != '\n' ? at - start + 1 : 1;
    }
  }

  // A text of the file in UTF-8; false, reported at `offset`, when it is no
  // text in the file's charset.
  bool Convert(std::string& text, size_t offset) {
    if (charset.empty())
      return true;
    std::string utf8;
    size_t bad;
    if (ConvertToUtf8(charset, text, utf8, bad)) {
      text = std::move(utf8);
      return true;
    }
    Error(offset, "a text that is not " + charset + ", the charset of the header");
    return false;
  }

  // The header: the language, and the charset of the texts after it.
  bool ReadHeader(po_message_t message, size_t offset) {
    const std::string header = Text(po_message_msgstr(message));
    file.language = HeaderField(header, "Language");
    const size_t field = HeaderFieldOffset(layout, "Language");
    Place(field != std::string::npos ? field : offset, file.languageLine, file.languageColumn);
    const std::string set = CharsetOf(HeaderField(header, "Content-Type"));
    // "CHARSET" is what a template says before a translator picks one.
    if (set.empty() || set == "CHARSET" || CharsetOfName(set) == Charset::kUtf8)
      return true;
    std::string probe;
    size_t bad;
    if (!ConvertToUtf8(set, "", probe, bad)) {
      const size_t at = HeaderFieldOffset(layout, "Content-Type");
      Error(at != std::string::npos ? at : offset,
            "the file is in the charset " + set + ", which is not known here");
      return false;
    }
    charset = set;
    return Convert(file.language, offset);
  }

  bool Read() {
    PoFileOwner owner{nullptr};
    return ReadLibraryFile(owner) && ReadMessages(owner.file);
  }

  // The file as the library reads it, in `owner`; false when it is not a
  // valid PO file.
  bool ReadLibraryFile(PoFileOwner& owner) {
    file = TranslationFile();
    file.name = path;
    LayOutPo(bytes, layout);
    if (layout.nulOffset != std::string::npos) {
      Error(layout.nulOffset,
            layout.nulIsEscape ? "an escape that makes a NUL character, which PO cannot carry"
                               : "a NUL byte, which PO cannot carry");
      return false;
    }
    DiagnosticList reported;
    std::string pipeError;
    bool handed;
    {
      LibraryCall call(path, reported);
      handed = CallReadingBytes(bytes, [&](const char* name) { owner.file = po_file_read(name, &kHandler); },
                                pipeError);
    }
    if (!handed) {
      out.push_back({path, 0, 0, Severity::kError,
                     "cannot hand the file to the PO library: " + pipeError});
      return false;
    }
    const bool ok = owner.file && !gFailed;
    for (size_t i = 0; i < reported.size(); ++i) {
      PlaceReport(reported[i], i > 0 ? &reported[i - 1] : nullptr);
      out.push_back(reported[i]);
    }
    return ok;
  }

  bool ReadMessages(po_file_t po) {
    file.units.reserve(layout.messages.size());
    size_t index = 0;
    bool ok = true;
    MessageIterator messages{po_message_iterator(po, nullptr)};
    for (po_message_t message; (message = po_next_message(messages.iterator)) != nullptr;) {
      const bool obsolete = po_message_is_obsolete(message);
      const size_t offset =
          !obsolete && index < layout.messages.size() ? layout.messages[index].offset : 0;
      if (!obsolete)
        ++index;
      const char* context = po_message_msgctxt(message);
      if (!context && index == 1 && !obsolete && Text(po_message_msgid(message)).empty()) {
        if (!ReadHeader(message, offset))
          return false;
        continue;
      }
      ReadUnit unit;
      unit.named = context != nullptr;
      unit.name = Text(context);
      unit.source = Text(po_message_msgid(message));
      unit.target = Text(po_message_msgstr(message));
      unit.fuzzy = po_message_is_fuzzy(message);
      if (const char* previous = po_message_prev_msgid(message)) {
        unit.previousSource = previous;
        unit.hasPrevious = true;
      }
      unit.obsolete = obsolete;
      Place(offset, unit.line, unit.column);
      if (po_filepos_t position = po_message_filepos(message, 0)) {
        unit.locationFile = Text(po_filepos_file(position));
        const size_t start = po_filepos_start_line(position);
        unit.locationLine = start == size_t(-1) ? 0 : start;
      }
      ok = Convert(unit.name, offset) && Convert(unit.source, offset) &&
           Convert(unit.target, offset) && Convert(unit.previousSource, offset) && ok;
      file.units.push_back(std::move(unit));
    }
    return ok;
  }
};

// The bytes of `po` as the library writes them.
bool WriteLibraryFile(po_file_t po, std::string& bytes, std::string& error) {
  DiagnosticList reported;  // warnings about texts with carriage returns: PO holds them
  std::string pipeError;
  bool piped;
  {
    LibraryCall call("standard output", reported);
    piped = CallWritingBytes([&](const char* name) { po_file_write(po, name, &kHandler); }, bytes, pipeError);
  }
  if (!piped) {
    error = "cannot take the PO file from the library: " + pipeError;
    return false;
  }
  if (gFailed) {
    error = "cannot write the PO file";
    for (const Diagnostic& diagnostic : reported)
      if (diagnostic.severity == Severity::kError)
        error += ": " + diagnostic.message;
    return false;
  }
  return true;
}

void AddHeader(po_message_iterator_t iterator, const std::string& header) {
  po_message_t message = po_message_create();
  po_message_set_msgid(message, "");
  po_message_set_msgstr(message, header.c_str());
  po_message_insert(iterator, message);
}

// A new message with everything that `from` holds.
po_message_t CopyOfMessage(po_message_t from) {
  po_message_t message = po_message_create();
  if (const char* context = po_message_msgctxt(from))
    po_message_set_msgctxt(message, context);
  po_message_set_msgid(message, Text(po_message_msgid(from)).c_str());
  if (const char* plural = po_message_msgid_plural(from)) {
    po_message_set_msgid_plural(message, plural);
    for (int i = 0; const char* form = po_message_msgstr_plural(from, i); ++i)
      po_message_set_msgstr_plural(message, i, form);
  } else {
    po_message_set_msgstr(message, Text(po_message_msgstr(from)).c_str());
  }
  po_message_set_comments(message, Text(po_message_comments(from)).c_str());
  po_message_set_extracted_comments(message, Text(po_message_extracted_comments(from)).c_str());
  for (int i = 0; po_filepos_t position = po_message_filepos(from, i); ++i)
    po_message_add_filepos(message, Text(po_filepos_file(position)).c_str(),
                           po_filepos_start_line(position));
  if (const char* context = po_message_prev_msgctxt(from))
    po_message_set_prev_msgctxt(message, context);
  if (const char* previous = po_message_prev_msgid(from))
    po_message_set_prev_msgid(message, previous);
  if (const char* previous = po_message_prev_msgid_plural(from))
    po_message_set_prev_msgid_plural(message, previous);
  po_message_set_fuzzy(message, po_message_is_fuzzy(from));
  po_message_set_obsolete(message, po_message_is_obsolete(from));
  for (const char* const* format = po_format_list(); *format; ++format)
    if (po_message_is_format(from, *format))
      po_message_set_format(message, *format, 1);
  int min, max;
  if (po_message_is_range(from, &min, &max))
    po_message_set_range(message, min, max);
  return message;
}

void RemoveFilePositions(po_message_t message) {
  while (po_message_filepos(message, 0))
    po_message_remove_filepos(message, 0);
}

// The unit as the file `old` had it, brought up to date as msgmerge does:
// the reference's text, comments and line are the catalog's; the
// translator's comments, flags and translation stay. A translation that
// the file lacks comes from the catalog; one made for another text than
// today's is marked as needing work beside the text it was made for.
void AddMergedMessage(po_message_iterator_t iterator, const Catalog& catalog,
                      const CatalogUnit& unit, po_message_t old) {
  po_message_t message = CopyOfMessage(old);
  const std::string oldSource = Text(po_message_msgid(old));
  const bool oldTranslated = po_message_msgid_plural(old)
                                 ? Text(po_message_msgstr_plural(old, 0)) != ""
                                 : Text(po_message_msgstr(old)) != "";
  po_message_set_msgctxt(message, unit.id.c_str());
  po_message_set_msgid(message, unit.source.c_str());
  po_message_set_extracted_comments(message, Lines(unit.notes).c_str());
  RemoveFilePositions(message);
  if (!unit.obsolete)
    po_message_add_filepos(message, catalog.referenceName.c_str(), unit.line);
  po_message_set_obsolete(message, unit.obsolete);
  if (oldTranslated) {
    if (oldSource != unit.source) {
      // The reference changed since the file was written. A translation
      // already marked beside an earlier text was made for that one.
      if (!(po_message_is_fuzzy(old) && po_message_prev_msgid(old))) {
        po_message_set_prev_msgctxt(message, Text(po_message_msgctxt(old)).c_str());
        po_message_set_prev_msgid(message, oldSource.c_str());
      }
      po_message_set_fuzzy(message, 1);
    }
  } else if (!catalog.isTemplate && unit.translated) {
    po_message_set_msgstr(message, unit.target.c_str());
    if (unit.stale) {
      po_message_set_fuzzy(message, 1);
      po_message_set_prev_msgctxt(message, unit.id.c_str());
      po_message_set_prev_msgid(message, unit.previousSource.c_str());
    }
  }
  po_message_insert(iterator, message);
}

}  // namespace

bool PoFileBytes(const Catalog& catalog, std::string& bytes, std::string& error) {
  PoFileOwner owner{po_file_create()};
  {
    MessageIterator messages{po_message_iterator(owner.file, nullptr)};
    AddHeader(messages.iterator, Header(catalog));
    for (const CatalogUnit& unit : catalog.units)
      if (unit.selected)
        AddMessage(messages.iterator, catalog, unit);
  }
  return WriteLibraryFile(owner.file, bytes, error);
}

bool MergedPoFileBytes(const Catalog& catalog, const std::string& path, const std::string& existing,
                       std::string& bytes, DiagnosticList& out) {
  TranslationFile file;
  PoReader reader(path, existing, file, out);
  PoFileOwner old{nullptr};
  if (!reader.ReadLibraryFile(old) || !reader.ReadMessages(old.file))
    return false;
  if (!reader.charset.empty()) {
    out.push_back({path, file.languageLine, file.languageColumn, Severity::kError,
                   "the file is in the charset " + reader.charset +
                       "; only UTF-8 files are updated"});
    return false;
  }
  if (!UpdatedFileIsFor(file, catalog.targetTag, out))
    return false;
  // The file's messages by identifier: a live one before an obsolete one.
  std::vector<po_message_t> messages;
  po_message_t header = nullptr;  // the file's own, when it has one
  {
    MessageIterator iterator{po_message_iterator(old.file, nullptr)};
    bool first = true;
    for (po_message_t message; (message = po_next_message(iterator.iterator)) != nullptr;) {
      const bool isHeader = first && !po_message_msgctxt(message) &&
                            !po_message_is_obsolete(message) &&
                            Text(po_message_msgid(message)).empty();
      first = false;
      if (isHeader) {
        header = message;
        continue;
      }
      messages.push_back(message);
    }
  }
  std::map<std::string, size_t> byId;
  for (size_t i = messages.size(); i-- > 0;) {
    const char* context = po_message_msgctxt(messages[i]);
    if (!context)
      continue;
    auto placed = byId.emplace(context, i);
    if (!placed.second && (po_message_is_obsolete(messages[placed.first->second]) ||
                           !po_message_is_obsolete(messages[i])))
      placed.first->second = i;
  }
  std::vector<bool> used(messages.size(), false);
  PoFileOwner merged{po_file_create()};
  {
    MessageIterator iterator{po_message_iterator(merged.file, nullptr)};
    if (header)
      po_message_insert(iterator.iterator, CopyOfMessage(header));
    else
      AddHeader(iterator.iterator, Header(catalog));
    for (const CatalogUnit& unit : catalog.units) {
      auto found = byId.find(unit.id);
      if (found == byId.end() || used[found->second]) {
        if (unit.selected)
          AddMessage(iterator.iterator, catalog, unit);
        continue;
      }
      // A unit that the reference no longer has stays as the file has it,
      // with the others of its kind below.
      if (!unit.obsolete) {
        used[found->second] = true;
        AddMergedMessage(iterator.iterator, catalog, unit, messages[found->second]);
      }
    }
    // What the reference no longer has stays, as obsolete messages.
    for (size_t i = 0; i < messages.size(); ++i) {
      if (used[i])
        continue;
      po_message_t message = CopyOfMessage(messages[i]);
      if (!po_message_is_obsolete(message)) {
        // Where it was and the reference's comments went with it.
        RemoveFilePositions(message);
        po_message_set_extracted_comments(message, "");
        po_message_set_obsolete(message, 1);
      }
      po_message_insert(iterator.iterator, message);
    }
  }
  std::string error;
  if (!WriteLibraryFile(merged.file, bytes, error)) {
    out.push_back({path, 0, 0, Severity::kError, error});
    return false;
  }
  return true;
}

bool ReadPoFile(const std::string& path, const std::string& bytes, TranslationFile& file,
                DiagnosticList& out) {
  PoReader reader(path, bytes, file, out);
  return reader.Read();
}

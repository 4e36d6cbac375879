// ImportUnits: decide per unit, then write the language's file line by line
// from its own bytes with the decided lines replaced or added.
#include "interchange/import_merge.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/byte_order.h"
#include "check/placeholders.h"
#include "interchange/inline_codes.h"
#include "interchange/text_convert.h"
#include "source/encoding.h"
#include "source/escape.h"

namespace {

void Report(DiagnosticList& out, const TranslationFile& file, const ReadUnit& unit,
            Severity severity, const std::string& message) {
  out.push_back({file.name, unit.line ? unit.line : 1, unit.column ? unit.column : 1, severity,
                 message});
}

// The definition of `key` (UTF-8) in the reference, or npos.
size_t FindByKey(const DefinitionIndex& index, const std::string& key) {
  std::string bytes;
  if (!BytesOfUtf8(key, bytes))
    return std::string::npos;
  auto found = index.find(bytes);
  return found == index.end() ? std::string::npos : found->second;
}

// `text` with each %XX made the byte it stands for: how converters write
// the characters of a name that a "#:" line cannot hold (CAF%C3%89).
std::string PercentDecoded(const std::string& text) {
  std::string decoded;
  for (size_t at = 0; at < text.size(); ++at) {
    const std::string hex = text.substr(at + 1, 2);
    if (text[at] == '%' && hex.size() == 2 && std::isxdigit(static_cast<unsigned char>(hex[0])) &&
        std::isxdigit(static_cast<unsigned char>(hex[1]))) {
      decoded += static_cast<char>(std::stoi(hex, nullptr, 16));
      at += 2;
    } else {
      decoded += text[at];
    }
  }
  return decoded;
}

// The definition whose identifier stands on line `line` (from 1) of the reference, or npos.
size_t FindByLine(const SourceView& reference, const DefinitionIndex& index, size_t line) {
  // Definitions stand in line order.
  const auto& definitions = reference.definitions;
  auto at = std::lower_bound(definitions.begin(), definitions.end(), line - 1,
                             [](const Definition& definition, size_t wanted) {
                               return definition.identifierLine < wanted;
                             });
  const size_t i = static_cast<size_t>(at - definitions.begin());
  if (at == definitions.end() || at->identifierLine + 1 != line || index.at(at->key) != i)
    return std::string::npos;
  return i;
}

// The reference definition a unit stands for, by the first of its names
// that it has: its msgctxt, resname or unit name; else where it comes from
// (a "#:" reference of strings.eng with its line, or one that is only a
// name, as xliff2po writes the id there); else its XLIFF id. A name that is
// no identifier is not looked up another way. npos, with the reason in
// `problem`, when none is found.
size_t FindDefinition(const SourceView& reference, const std::string& referenceName,
                      const DefinitionIndex& index, const ReadUnit& unit, std::string& problem) {
  auto notAnIdentifier = [&](const std::string& name) {
    return "'" + name + "' is not an identifier of " + referenceName + "; skipped";
  };
  if (unit.named) {
    const size_t found = FindByKey(index, unit.name);
    if (found == std::string::npos)
      problem = notAnIdentifier(unit.name);
    return found;
  }
  if (unit.locationFile == referenceName && unit.locationLine > 0) {
    const size_t found = FindByLine(reference, index, unit.locationLine);
    if (found == std::string::npos)
      problem = referenceName + ":" + std::to_string(unit.locationLine) +
                ", where the unit comes from, holds no identifier; skipped";
    return found;
  }
  if (!unit.locationFile.empty() && unit.locationLine == 0) {
    size_t found = FindByKey(index, unit.locationFile);
    if (found == std::string::npos)
      found = FindByKey(index, PercentDecoded(unit.locationFile));
    if (found == std::string::npos)
      problem = notAnIdentifier(unit.locationFile);
    return found;
  }
  if (!unit.id.empty()) {
    const size_t found = FindByKey(index, unit.id);
    if (found == std::string::npos)
      problem = notAnIdentifier(unit.id);
    return found;
  }
  problem = "the unit of the text '" + unit.source +
            "' names no identifier (no msgctxt and no \"#:\" line); skipped";
  return std::string::npos;
}

// A translation that passed every check: the text for one reference definition.
struct Accepted {
  std::vector<std::u16string> texts;  // by reference definition
  std::vector<bool> present;
  std::vector<std::string> madeFor;  // the reference text that each was translated from

  explicit Accepted(size_t definitions)
      : texts(definitions), present(definitions, false), madeFor(definitions) {}
  const std::u16string* Find(size_t definition) const {
    return present[definition] ? &texts[definition] : nullptr;
  }
};

// The unit's source and target with their inline codes put back as the
// reference's markup, in `source` and `target` (which are the unit's own
// texts when it has no codes). A source that does not line up with the
// reference keeps its text (and so is stale); false, with the reason, for a
// target code whose text is not known.
bool TakeInlineCodes(const ReadUnit& unit, const std::string& referenceText,
                     const std::string*& source, const std::string*& target, std::string& mapped,
                     std::string& problem) {
  source = &unit.source;
  target = &unit.target;
  if (unit.sourceCodes.empty() && unit.targetCodes.empty())
    return true;
  CodeTexts texts;
  if (!unit.sourceCodes.empty() && LineUpCodes(unit.source, unit.sourceCodes, referenceText, texts))
    source = &referenceText;
  if (unit.targetCodes.empty())
    return true;
  std::string missing;
  if (PutInCodes(unit.target, unit.targetCodes, texts, mapped, missing)) {
    target = &mapped;
    return true;
  }
  problem = "its <target> holds the inline code " + missing +
            ", which its <source> does not tie to the text of the reference";
  return false;
}

Accepted Decide(const SourceView& reference, const std::string& referenceName,
                const TranslationFile& file, const ImportOptions& options, ImportCounts& counts,
                DiagnosticList& out) {
  const auto index = IndexDefinitions(reference);
  Accepted accepted(reference.definitions.size());
  for (const ReadUnit& unit : file.units) {
    if (unit.obsolete)
      continue;
    std::string problem;
    const size_t found = FindDefinition(reference, referenceName, index, unit, problem);
    if (found == std::string::npos) {
      Report(out, file, unit, Severity::kWarning, problem);
      ++counts.skipped;
      continue;
    }
    const Definition& definition = reference.definitions[found];
    const std::string id = Utf8OfBytes(definition.key);
    if (unit.target.empty() && unit.targetCodes.empty() && unit.unreadable.empty()) {
      ++counts.untranslated;
      continue;
    }
    if (unit.fuzzy && !options.includeFuzzy) {
      Report(out, file, unit, Severity::kWarning,
             "the translation of '" + id +
                 "' is marked as needing work (fuzzy); not taken (--include-fuzzy takes it)");
      ++counts.fuzzy;
      continue;
    }
    const std::string referenceText = Utf8OfUnits(definition.value);
    const std::string* source;
    const std::string* target;
    std::string mapped;
    if (!unit.unreadable.empty() ||
        !TakeInlineCodes(unit, referenceText, source, target, mapped, problem)) {
      Report(out, file, unit, Severity::kWarning,
             "the translation of '" + id + "' cannot be taken as text: " +
                 (unit.unreadable.empty() ? problem : unit.unreadable) + "; skipped");
      ++counts.skipped;
      continue;
    }
    if (*source != referenceText && !options.acceptStale) {
      Report(out, file, unit, Severity::kWarning,
             "stale translation of '" + id + "': the text in " + referenceName +
                 " has changed since the export; not taken (--accept-stale takes it)");
      ++counts.stale;
      continue;
    }
    std::u16string text;
    if (!UnitsOfUtf8(*target, text) || text.find(u'\0') != std::u16string::npos) {
      Report(out, file, unit, Severity::kWarning,
             "the translation of '" + id + "' is not UTF-8 text; skipped");
      ++counts.skipped;
      continue;
    }
    const std::string wrong = PlaceholderError(definition.value, text, referenceName, id);
    if (!wrong.empty() && !options.force) {
      Report(out, file, unit, Severity::kWarning, wrong + "; skipped (--force takes it)");
      ++counts.skipped;
      continue;
    }
    // Units with different ids can both stand for one identifier, by its line.
    if (accepted.present[found]) {
      Report(out, file, unit, Severity::kWarning,
             "a second translation of '" + id + "'; skipped");
      ++counts.skipped;
      continue;
    }
    accepted.texts[found] = std::move(text);
    accepted.present[found] = true;
    // A translation still needing work was made for the text it stands beside.
    accepted.madeFor[found] = unit.fuzzy && unit.hasPrevious ? unit.previousSource : *source;
  }
  return accepted;
}

// The bytes of a line end: LF or CR LF as 16-bit units.
std::string LineEndBytes(LineEnd end) {
  return end == LineEnd::kLf ? std::string("\n\0", 2) : std::string("\r\0\n\0", 4);
}

// The file's bytes rebuilt line by line: each line as it stands unless it
// is replaced or dropped, with new lines before a line.
struct Rebuild {
  const SourceView& view;
  std::string lineEnd;                                   // of added lines
  std::vector<std::u16string> replaced;                  // by line index: its new content
  std::vector<bool> isReplaced;                          // by line index
  std::map<size_t, std::vector<std::u16string>> before;  // line index (or lines.size()): new lines
  std::vector<bool> dropped;                             // by line index; empty for none
  size_t stop;                                           // lines from here on are left out

  void Replace(size_t line, std::u16string content) {
    replaced[line] = std::move(content);
    isReplaced[line] = true;
  }

  // The definition's value line made `value`, escaped; a definition whose
  // identifier ends the file gets one.
  void SetValue(const Definition& definition, const std::u16string& value) {
    std::u16string line = EscapeString(value);
    if (definition.valueLine != std::string::npos)
      Replace(definition.valueLine, std::move(line));
    else
      before[definition.identifierLine + 1].push_back(std::move(line));
  }

  std::string Bytes() const {
    std::string bytes = view.head.size() == 2 ? view.head : std::string(kUtf16LeMark);
    bytes.reserve(2 * view.text.size() + 64 * before.size() + 3);
    bool open = false;  // the last line written has no line end
    for (size_t i = 0; i <= stop; ++i) {
      auto added = before.find(i);
      if (added != before.end()) {
        if (open)
          bytes += lineEnd;
        for (const std::u16string& line : added->second) {
          AppendUnits(bytes, line);
          bytes += lineEnd;
        }
        open = false;
      }
      if (i == stop)
        break;
      if (!dropped.empty() && dropped[i])
        continue;
      const SourceLine& line = view.lines[i];
      if (isReplaced[i])
        AppendUnits(bytes, replaced[i]);
      else
        AppendUnits(bytes, std::u16string_view(view.text.data() + line.start, line.length));
      if (line.end != LineEnd::kNone)
        bytes += LineEndBytes(line.end);
      open = line.end == LineEnd::kNone;
    }
    if (stop == view.lines.size())
      bytes += view.oddByte;  // never part of the text
    return bytes;
  }
};

// The identifier line as the reference has it, from STR_ on.
std::u16string IdentifierLine(const SourceView& reference, const Definition& definition) {
  std::u16string_view content = LineContent(reference, definition.identifierLine);
  std::u16string line = u"STR_";
  line += content.substr(definition.keyStart);
  return line;
}

// The first line of the block of comments directly above a definition.
size_t BlockStart(const SourceView& view, const Definition& definition) {
  return definition.identifierLine - CommentsAbove(view, definition).size();
}

std::string UpdateInPlace(const SourceView& reference, const SourceView& target,
                          const Accepted& accepted, ImportCounts& counts) {
  const size_t count = target.lines.size();
  Rebuild rebuild{target, LineEndBytes(FileLineEnd(target)), std::vector<std::u16string>(count),
                  std::vector<bool>(count, false), {}, {}, count};
  // Each identifier's first definition in the target, which its unit was
  // exported from and an import changes, and its last, after which new
  // identifiers go. A later definition of the same identifier is left as it is.
  DefinitionIndex have;
  have.reserve(target.definitions.size());
  std::vector<size_t> sameLast(target.definitions.size(), std::string::npos);
  for (size_t i = 0; i < target.definitions.size(); ++i) {
    auto placed = have.emplace(target.definitions[i].key, i);
    sameLast[placed.first->second] = i;
  }
  // An identifier on the file's last line has no value line; lines added
  // after it start with its (empty) value, or they would become it.
  size_t openValue = std::string::npos;
  if (!target.definitions.empty() && target.definitions.back().valueLine == std::string::npos)
    openValue = target.definitions.back().identifierLine + 1;

  // New identifiers go before the first definition until one of the
  // reference's is met, then after the last met.
  size_t insertAt = target.endLine != std::string::npos ? target.endLine : target.lines.size();
  if (!target.definitions.empty())
    insertAt = BlockStart(target, target.definitions.front());
  for (size_t r = 0; r < reference.definitions.size(); ++r) {
    const Definition& definition = reference.definitions[r];
    auto present = have.find(definition.key);
    const std::u16string* translation = accepted.Find(r);
    if (present != have.end()) {
      const Definition& last = target.definitions[sameLast[present->second]];
      insertAt = (last.valueLine != std::string::npos ? last.valueLine : last.identifierLine) + 1;
      if (!translation)
        continue;
      const Definition& existing = target.definitions[present->second];
      if (existing.valueLine != std::string::npos && existing.value == *translation) {
        ++counts.unchanged;
        continue;
      }
      rebuild.SetValue(existing, *translation);
      ++counts.updated;
    } else if (translation) {
      std::vector<std::u16string>& lines = rebuild.before[insertAt];
      if (insertAt == openValue && lines.empty())
        lines.push_back(u"");
      lines.push_back(IdentifierLine(reference, definition));
      lines.push_back(EscapeString(*translation));
      ++counts.added;
    }
  }
  return rebuild.Bytes();
}

// A new file with the reference's layout: its comments and order, its line
// ends, the translated definitions only (an untranslated one goes with the
// comments above it), up to its end line.
std::string CreateFromReference(const SourceView& reference, const Accepted& accepted,
                                ImportCounts& counts) {
  const size_t stop =
      reference.endLine != std::string::npos ? reference.endLine + 1 : reference.lines.size();
  const size_t count = reference.lines.size();
  Rebuild rebuild{reference, LineEndBytes(FileLineEnd(reference)),
                  std::vector<std::u16string>(count), std::vector<bool>(count, false), {},
                  std::vector<bool>(count, false), stop};
  for (size_t r = 0; r < reference.definitions.size(); ++r) {
    const Definition& definition = reference.definitions[r];
    if (const std::u16string* translation = accepted.Find(r)) {
      rebuild.SetValue(definition, *translation);
      ++counts.added;
      continue;
    }
    for (size_t i = BlockStart(reference, definition); i <= definition.identifierLine; ++i)
      rebuild.dropped[i] = true;
    if (definition.valueLine != std::string::npos)
      rebuild.dropped[definition.valueLine] = true;
  }
  return rebuild.Bytes();
}

}  // namespace

bool CheckDuplicateUnits(const TranslationFile& file, DiagnosticList& out) {
  std::unordered_map<std::string_view, const ReadUnit*> seen;
  seen.reserve(file.units.size());
  bool ok = true;
  for (const ReadUnit& unit : file.units) {
    // A unit goes by its name, else by its id; one found by its place only
    // is checked once it is found.
    const std::string& key = unit.named ? unit.name : unit.id;
    if (unit.obsolete || (!unit.named && unit.id.empty()))
      continue;
    auto placed = seen.emplace(key, &unit);
    if (placed.second)
      continue;
    Report(out, file, unit, Severity::kError, "duplicate unit '" + key + "'");
    Report(out, file, *placed.first->second, Severity::kNote, "first unit '" + key + "' here");
    ok = false;
  }
  return ok;
}

std::string ImportUnits(const SourceView& reference, const std::string& referenceName,
                        const SourceView* target, const TranslationFile& file,
                        const ImportOptions& options, ImportCounts& counts, MadeFor& madeFor,
                        DiagnosticList& out) {
  const Accepted accepted = Decide(reference, referenceName, file, options, counts, out);
  for (size_t i = 0; i < reference.definitions.size(); ++i)
    if (accepted.present[i])
      madeFor[Utf8OfBytes(reference.definitions[i].key)] = accepted.madeFor[i];
  if (target)
    return UpdateInPlace(reference, *target, accepted, counts);
  return CreateFromReference(reference, accepted, counts);
}

std::string ShowCounts(const ImportCounts& counts) {
  return std::to_string(counts.updated) + " updated, " + std::to_string(counts.added) +
         " added, " + std::to_string(counts.unchanged) + " unchanged, " +
         std::to_string(counts.untranslated) + " untranslated, " + std::to_string(counts.stale) +
         " stale, " + std::to_string(counts.fuzzy) + " fuzzy, " + std::to_string(counts.skipped) +
         " skipped";
}

// LineUpCodes and PutInCodes: the source's pieces of text found in the
// reference one after another, the first place that fits each.
#include "interchange/inline_codes.h"

namespace {

std::string KeyOf(const InlineCode& code) {
  const char* kind = code.kind == InlineCode::kOpen    ? "open "
                     : code.kind == InlineCode::kClose ? "close "
                                                       : "";
  return kind + code.id;
}

// How the code stands in the file: <g id="1">, </g>, <x id="2"/>.
std::string Shown(const InlineCode& code) {
  const size_t hash = code.id.find('#');
  const std::string element = code.id.substr(0, hash);
  const std::string id = hash == std::string::npos ? "" : code.id.substr(hash + 1);
  if (code.kind == InlineCode::kClose)
    return "</" + element + ">";
  return "<" + element + " id=\"" + id + "\"" + (code.kind == InlineCode::kOpen ? ">" : "/>");
}

}  // namespace

bool LineUpCodes(const std::string& source, const std::vector<InlineCode>& codes,
                 const std::string& reference, CodeTexts& texts) {
  texts.clear();
  // The text before the first code starts the reference.
  size_t piece = codes.empty() ? source.size() : codes.front().at;
  if (reference.compare(0, piece, source, 0, piece) != 0)
    return false;
  size_t at = piece;  // in the reference: where the next code's text starts
  for (size_t i = 0; i < codes.size(); ++i) {
    const size_t start = codes[i].at;
    const size_t end = i + 1 < codes.size() ? codes[i + 1].at : source.size();
    const std::string text = source.substr(start, end - start);
    size_t found;
    if (i + 1 == codes.size()) {
      // The last piece ends the reference.
      found = reference.size() >= text.size() ? reference.size() - text.size() : std::string::npos;
      if (found == std::string::npos || found <= at || reference.compare(found, text.size(), text) != 0)
        return false;
    } else {
      if (text.empty())
        return false;
      found = reference.find(text, at + 1);
      if (found == std::string::npos)
        return false;
    }
    const std::string code = reference.substr(at, found - at);
    auto placed = texts.emplace(KeyOf(codes[i]), code);
    if (!placed.second && placed.first->second != code)
      return false;
    at = found + text.size();
  }
  return at == reference.size();
}

bool PutInCodes(const std::string& target, const std::vector<InlineCode>& codes,
                const CodeTexts& texts, std::string& text, std::string& missing) {
  text.clear();
  size_t done = 0;
  for (const InlineCode& code : codes) {
    auto found = texts.find(KeyOf(code));
    if (found == texts.end()) {
      missing = Shown(code);
      return false;
    }
    text.append(target, done, code.at - done);
    text += found->second;
    done = code.at;
  }
  text.append(target, done, std::string::npos);
  return true;
}

// FindMarkup: a small reader of start, end and empty-element tags with their
// attributes, and of style braces.
#include "check/markup.h"

#include <algorithm>
#include <utility>

#include "base/diagnostic.h"

namespace {

bool IsAsciiLetter(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

bool IsNameUnit(char16_t unit) {
  return IsAsciiLetter(unit) || (unit >= u'0' && unit <= u'9') || unit == u'_' || unit == u'-' ||
         unit == u':' || unit == u'.';
}

bool IsSpace(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r';
}

// Units as text for messages: ASCII as it is, anything else as U+XXXX.
std::string Narrow(std::u16string_view units) {
  std::string text;
  for (char16_t unit : units)
    text += unit >= 0x20 && unit < 0x7F ? std::string(1, static_cast<char>(unit)) : ShowUnit(unit);
  return text;
}

void SkipSpaces(std::u16string_view value, size_t& at) {
  while (at < value.size() && IsSpace(value[at]))
    ++at;
}

size_t ReadName(std::u16string_view value, size_t at) {
  while (at < value.size() && IsNameUnit(value[at]))
    ++at;
  return at;
}

// An attribute's value at `at`: quoted with " or ', or a run of name units.
bool ReadAttributeValue(std::u16string_view value, size_t& at, std::u16string_view& text) {
  if (at >= value.size())
    return false;
  char16_t quote = value[at];
  if (quote == u'"' || quote == u'\'') {
    size_t close = value.find(quote, at + 1);
    if (close == std::u16string_view::npos)
      return false;
    text = value.substr(at + 1, close - at - 1);
    at = close + 1;
    return true;
  }
  size_t end = ReadName(value, at);
  if (end == at)
    return false;
  text = value.substr(at, end - at);
  at = end;
  return true;
}

// The tag that starts with the '<' at `start`, if one does.
bool ReadTag(std::u16string_view value, size_t start, MarkupTag& tag) {
  size_t at = start + 1;
  const bool closing = at < value.size() && value[at] == u'/';
  if (closing)
    ++at;
  if (at >= value.size() || !IsAsciiLetter(value[at]))
    return false;
  size_t nameEnd = ReadName(value, at);
  const std::u16string_view name = value.substr(at, nameEnd - at);
  at = nameEnd;
  std::vector<std::pair<std::string, std::string>> attributes;
  bool empty = false;
  for (;;) {
    size_t before = at;
    SkipSpaces(value, at);
    if (at >= value.size())
      return false;
    if (value[at] == u'>')
      break;
    if (value[at] == u'/' && !closing && at + 1 < value.size() && value[at + 1] == u'>') {
      empty = true;
      ++at;
      break;
    }
    if (closing || at == before || !IsAsciiLetter(value[at]))
      return false;
    size_t attributeEnd = ReadName(value, at);
    std::u16string_view attribute = value.substr(at, attributeEnd - at);
    at = attributeEnd;
    SkipSpaces(value, at);
    std::u16string_view text;
    if (at < value.size() && value[at] == u'=') {
      ++at;
      SkipSpaces(value, at);
      if (!ReadAttributeValue(value, at, text))
        return false;
    }
    attributes.emplace_back(Narrow(attribute), Narrow(text));
  }
  std::sort(attributes.begin(), attributes.end());
  tag.at = start;
  tag.length = at + 1 - start;
  tag.shown = closing ? "</" : "<";
  tag.shown += Narrow(name);
  for (const auto& attribute : attributes)
    tag.shown += " " + attribute.first + "=\"" + attribute.second + "\"";
  tag.shown += empty ? "/>" : ">";
  return true;
}

bool ReadBrace(std::u16string_view value, size_t start, MarkupTag& tag) {
  size_t at = start + 1;
  if (at >= value.size() || !(IsAsciiLetter(value[at]) || value[at] == u'/'))
    return false;
  for (; at < value.size(); ++at) {
    char16_t unit = value[at];
    if (unit == u'}')
      break;
    if (unit == u'{' || unit == u'\n' || unit == u'\r')
      return false;
  }
  if (at >= value.size())
    return false;
  tag.at = start;
  tag.length = at + 1 - start;
  tag.shown = Narrow(value.substr(start, tag.length));
  return true;
}

}  // namespace

std::vector<MarkupTag> FindMarkup(std::u16string_view value, bool braces) {
  std::vector<MarkupTag> tags;
  const std::u16string_view opening = braces ? u"<{" : u"<";
  for (size_t at = value.find_first_of(opening); at < value.size();
       at = value.find_first_of(opening, at + 1)) {
    MarkupTag tag;
    bool found = (value[at] == u'<' && ReadTag(value, at, tag)) ||
                 (braces && value[at] == u'{' && ReadBrace(value, at, tag));
    if (!found)
      continue;
    at += tag.length - 1;
    tags.push_back(std::move(tag));
  }
  return tags;
}

bool UsesBraces(std::u16string_view value) {
  MarkupTag tag;
  for (size_t at = value.find(u'{'); at != std::u16string_view::npos; at = value.find(u'{', at + 1))
    if (ReadBrace(value, at, tag))
      return true;
  return false;
}

std::string ShowMarkup(const std::vector<MarkupTag>& tags) {
  return ShowSpaced(tags, [](const MarkupTag& tag) -> const std::string& { return tag.shown; });
}

bool SameMarkup(const std::vector<MarkupTag>& a, const std::vector<MarkupTag>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const MarkupTag& x, const MarkupTag& y) { return x.shown == y.shown; });
}

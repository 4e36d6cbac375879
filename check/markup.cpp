// FindMarkup: a small reader of start, end and empty-element tags with their
// attributes, and the style braces that the brace rule names.
#include "check/markup.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/diagnostic.h"
#include "check/text_units.h"

namespace {

bool IsNameUnit(char16_t unit) {
  return IsAsciiLetterUnit(unit) || IsDigitUnit(unit) || unit == u'_' || unit == u'-' ||
         unit == u':' || unit == u'.';
}

// Only these four ASCII units separate the parts of a tag. A no-break space after the name is
// neither a space nor a name unit, so ReadTag gives up and the '<' stays plain text.
bool IsSpace(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r';
}

void SkipSpaces(std::u16string_view value, size_t& at) {
  while (at < value.size() && IsSpace(value[at]))
    ++at;
}

// Returns `at` itself when no name unit stands there. A leading digit is accepted, which unquoted
// values such as size=2 need, so ReadTag checks for a leading letter itself.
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
    // Only the kind of quote that opened the value closes it, so title="it's" keeps its
    // apostrophe.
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
  // `tag` is written only once the closing '>' is reached; each earlier return leaves it
  // untouched.
  size_t at = start + 1;
  const bool closing = at < value.size() && value[at] == u'/';
  if (closing)
    ++at;
  if (at >= value.size() || !IsAsciiLetterUnit(value[at]))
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
      // Steps onto the '>', where the other way out of the loop also stops, so the length below
      // holds for both: <br/> at 0 ends with `at` 4 and length 5.
      ++at;
      break;
    }
    // A closing tag takes no attributes, and an attribute needs a space before it: <a x="1"y="2">
    // is plain text.
    if (closing || at == before || !IsAsciiLetterUnit(value[at]))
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
    attributes.emplace_back(ShowUnits(attribute), ShowUnits(text));
  }
  // Sorting and the uniform quotes below give tags that differ only in attribute order, spacing or
  // quoting the same `shown`, which is all that SameMarkup compares: <font size=2 color='red'>
  // becomes <font color="red" size="2">.
  std::sort(attributes.begin(), attributes.end());
  tag.at = start;
  tag.length = at + 1 - start;
  tag.shown = closing ? "</" : "<";
  tag.shown += ShowUnits(name);
  for (const auto& attribute : attributes)
    tag.shown += " " + attribute.first + "=\"" + attribute.second + "\"";
  tag.shown += empty ? "/>" : ">";
  return true;
}

}  // namespace

std::vector<MarkupTag> FindMarkup(std::u16string_view value, const BraceRule& braces) {
  std::vector<MarkupTag> tags;
  // After a '<' that opens no tag the search resumes one unit later, so "a < <b>" still yields
  // <b>.
  for (size_t at = value.find(u'<'); at < value.size(); at = value.find(u'<', at + 1)) {
    MarkupTag tag;
    if (!ReadTag(value, at, tag))
      continue;
    // Moves to the tag's '>', so a '<' inside a quoted attribute is not read as another tag.
    at += tag.length - 1;
    tags.push_back(std::move(tag));
  }
  if (!braces.active)
    return tags;
  for (const BraceForm& form : FindBraceForms(value)) {
    if (!IsStyleBrace(form, braces))
      continue;
    // A brace inside a tag's attribute is part of that tag.
    auto after = std::upper_bound(tags.begin(), tags.end(), form.at,
                                  [](size_t at, const MarkupTag& tag) { return at < tag.at; });
    if (after != tags.begin() && form.at < std::prev(after)->at + std::prev(after)->length)
      continue;
    MarkupTag tag;
    tag.at = form.at;
    tag.length = form.length;
    tag.shown = ShowUnits(value.substr(form.at, form.length));
    tags.insert(after, std::move(tag));
  }
  return tags;
}

// The value stands in for both reference and translation, so the rule is drawn from its own braces
// alone.
std::vector<MarkupTag> FindMarkup(std::u16string_view value, bool braces) {
  return FindMarkup(value, braces ? BraceRuleOf(value, value) : BraceRule());
}

std::string ShowMarkup(const std::vector<MarkupTag>& tags) {
  return ShowSpaced(tags, [](const MarkupTag& tag) -> const std::string& { return tag.shown; });
}

// Positions and lengths are ignored, since translated text moves the tags. Lists of different
// sizes are unequal.
bool SameMarkup(const std::vector<MarkupTag>& a, const std::vector<MarkupTag>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const MarkupTag& x, const MarkupTag& y) { return x.shown == y.shown; });
}

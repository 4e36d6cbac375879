// FindBraceForms and the rule that tells brace placeholders from style
// braces.
#include "check/braces.h"

#include <algorithm>

#include "check/text_units.h"

namespace {

// Scans a value from one '{' to the next, accepts a form only when it is read through to its '}',
// and then tells markup from placeholders. BraceRuleOf collects the names closed in either value,
// and IsStyleBrace looks a form's name up among them. Form names are views into the scanned value
// and need its text to stay alive; the rule's names are copies.
bool IsNameUnit(char16_t unit) {
  return IsAsciiLetterUnit(unit) || IsDigitUnit(unit) || unit == u'_' || unit == u'.';
}

// The brace form that starts with the '{' at `start`, if one does.
bool ReadBraceForm(std::u16string_view value, size_t start, BraceForm& form) {
  size_t at = start + 1;
  form.closing = at < value.size() && value[at] == u'/';
  if (form.closing)
    ++at;
  const size_t nameStart = at;
  // A number takes digits only, so {0a} is no form.
  if (at < value.size() && IsDigitUnit(value[at])) {
    while (at < value.size() && IsDigitUnit(value[at]))
      ++at;
  } else if (at < value.size() && (IsAsciiLetterUnit(value[at]) || value[at] == u'_')) {
    while (at < value.size() && IsNameUnit(value[at]))
      ++at;
  } else {
    return false;
  }
  form.name = value.substr(nameStart, at - nameStart);
  if (at >= value.size())
    return false;
  // The name ends before the separator: {1:N0} has the name "1" and length 6. A closing brace
  // takes no such tail.
  if (!form.closing && (value[at] == u',' || value[at] == u':' || value[at] == u'=')) {
    for (; at < value.size() && value[at] != u'}'; ++at)
      if (value[at] == u'{' || value[at] == u'\n' || value[at] == u'\r')
        return false;
    if (at >= value.size())
      return false;
  }
  if (value[at] != u'}')
    return false;
  form.at = start;
  form.length = at + 1 - start;
  return true;
}

void AddStyleNames(std::u16string_view value, std::vector<std::u16string>& names) {
  for (const BraceForm& form : FindBraceForms(value))
    if (form.closing && std::find(names.begin(), names.end(), form.name) == names.end())
      names.emplace_back(form.name);
}

}  // namespace

std::vector<BraceForm> FindBraceForms(std::u16string_view value) {
  std::vector<BraceForm> forms;
  size_t at = value.find(u'{');
  while (at != std::u16string_view::npos) {
    BraceForm form;
    if (at + 1 < value.size() && value[at + 1] == u'{') {
      at = value.find(u'{', at + 2);  // {{ is a literal brace
      continue;
    }
    if (ReadBraceForm(value, at, form)) {
      forms.push_back(form);
      at = value.find(u'{', at + form.length);
    } else {
      // Steps past this '{' only, so the {0} in "{ {0}" is still found.
      at = value.find(u'{', at + 1);
    }
  }
  return forms;
}

BraceRule BraceRuleOf(std::u16string_view reference, std::u16string_view translation) {
  BraceRule rule;
  rule.active = !FindBraceForms(reference).empty();
  if (!rule.active)
    return rule;
  // Names from both values count, so {color:red} is markup even if only the other value has
  // {/color}.
  AddStyleNames(reference, rule.styleNames);
  AddStyleNames(translation, rule.styleNames);
  return rule;
}

bool IsStyleBrace(const BraceForm& form, const BraceRule& rule) {
  return form.closing || std::find(rule.styleNames.begin(), rule.styleNames.end(), form.name) !=
                             rule.styleNames.end();
}

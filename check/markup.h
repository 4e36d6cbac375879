// The markup of a value: tags such as <b>, </b> and <br/>, and style braces
// such as {color:red} and {/color}.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct MarkupTag {
  size_t at = 0;      // first unit in the value
  size_t length = 0;  // units in the value
  std::string shown;  // the tag with its attributes in name order: <font color="red" size="2">
};

// The tags of `value` in order: a '<' that opens no well-formed tag, such as
// "a < b" or "<- back", is plain text. With `braces`, also every {...} whose
// text starts with a letter or '/' ({0} is a placeholder, not markup).
std::vector<MarkupTag> FindMarkup(std::u16string_view value, bool braces);

// True when `value` holds a style brace, so that braces count as markup.
bool UsesBraces(std::u16string_view value);

// "<b> </b>", or "none".
std::string ShowMarkup(const std::vector<MarkupTag>& tags);

// True when both hold the same tags in the same order.
bool SameMarkup(const std::vector<MarkupTag>& a, const std::vector<MarkupTag>& b);

// The markup of a value: tags such as <b>, </b> and <br/>, and style braces
// such as {color:red} and {/color}.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "check/braces.h"

struct MarkupTag {
  size_t at = 0;      // first unit in the value
  size_t length = 0;  // units in the value
  std::string shown;  // the tag with its attributes in name order: <font color="red" size="2">
};

// The tags of `value` in order: a '<' that opens no well-formed tag, such as
// "a < b" or "<- back", is plain text. With them, the style braces that
// `braces` makes markup ({color:red}, {/color}; {0} is a placeholder).
std::vector<MarkupTag> FindMarkup(std::u16string_view value, const BraceRule& braces);

// The same for a value on its own: with `braces`, its style braces are those
// whose name it closes.
std::vector<MarkupTag> FindMarkup(std::u16string_view value, bool braces);

// "<b> </b>", or "none".
std::string ShowMarkup(const std::vector<MarkupTag>& tags);

// True when both hold the same tags in the same order.
bool SameMarkup(const std::vector<MarkupTag>& a, const std::vector<MarkupTag>& b);

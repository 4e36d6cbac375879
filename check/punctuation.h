// The punctuation that ends a value, as each language writes it.
#pragma once

#include <string>
#include <string_view>

enum class EndMark { kNone, kPeriod, kExclamation, kQuestion, kColon, kEllipsis };

// The mark that ends `value`, looked for behind trailing white space, closing
// quotes and brackets, and closing tags: "Halt!" and „Halt!“ end with an
// exclamation mark, « Halte ! » too. "..." is an ellipsis like "…"; the
// full-width marks count as their ASCII forms. The conventions of the
// languages need nothing more: French sets a space or no-break space before
// ? ! : ; and Spanish opens with ¿ and ¡, but each ends with the same mark as
// English, German and Italian.
EndMark FindEndMark(std::u16string_view value);

// "'?'", "an ellipsis", "none".
std::string ShowEndMark(EndMark mark);

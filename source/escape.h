// Writing text back as a value line: the inverse of the escapes that the
// parser resolves.
#pragma once

#include <string>
#include <string_view>

// The units of a value line that resolves to `text`: a backslash becomes
// \\, a line feed \n and a carriage return \r; every other unit stays.
std::u16string EscapeString(std::u16string_view text);

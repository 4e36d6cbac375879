// Fuzz target: the parser on the bytes of any source file. It must return,
// read nothing outside the text, and make keys and values without zeros.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "source/parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietConsole();
  std::vector<char16_t> text = LoadText(data, size);
  std::unique_ptr<char16_t[]> exact = ExactCopy(text, text.size());
  const char16_t* begin = exact.get();
  const char16_t* end = begin + text.size();
  const char16_t* cursor = begin;
  EntryList aEntries;
  ParseEntries(cursor, end, aEntries);
  Check(cursor >= begin && cursor <= end, "cursor stays within the text");
  size_t lineFeeds = 0;
  for (size_t i = 0; i < text.size(); ++i)
    lineFeeds += text[i] == u'\n';
  // An entry takes an identifier line, which ends at a line feed or at the end.
  Check(aEntries.size() <= lineFeeds + 1, "no more entries than lines");
  for (const Entry& entry : aEntries) {
    for (char byte : entry.key)
      Check(byte != 0 && byte != '\n', "a key holds no zero byte and no line feed");
    for (char16_t unit : entry.value)
      Check(unit != 0, "a value holds no zero unit");
    Check(entry.key.size() < text.size() && entry.value.size() <= text.size(),
          "strings come from the text");
  }
  return 0;
}

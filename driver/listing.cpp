// The name rule of the source string files, the same on every platform.
#include "driver/listing.h"

bool IsSourceFileName(const std::string& name) {
  static const char kPrefix[] = "strings.";
  for (size_t i = 0; kPrefix[i] != '\0'; ++i) {
    if (i >= name.size())
      return false;
    char c = name[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 0x20);
    if (c != kPrefix[i])
      return false;
  }
  return true;
}

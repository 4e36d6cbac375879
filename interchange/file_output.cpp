// FindWritableFile and IsStringsFileName.
#include "interchange/file_output.h"

#include "base/key_fold.h"
#include "source/listing.h"

// Two separate tests of an output path: one looks at the file on disk and refuses it when it has
// several hard links, the other looks only at the name.
bool FindWritableFile(const std::string& path, ReplacedFile& file, std::string& problem) {
  if (!FindReplacedFile(path, file, problem))
    return false;
  if (file.links > 1) {
    problem = "it has " + std::to_string(file.links) +
              " names (hard links), and a new file in its place would part it from the "
              "others; copy it to a file of its own first";
    return false;
  }
  return true;
}

bool IsStringsFileName(const std::string& path) {
  // Both separators count on every platform: "out\strings.eng" is judged as "strings.eng".
  const size_t slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return IsSourceFileName(name) || StartsWithFolded(name, "bstrings.");
}

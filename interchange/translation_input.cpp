// ReadTranslationFile: the first bytes decide, then the format's reader.
#include "interchange/translation_input.h"

#include "base/byte_order.h"
#include "interchange/po_file.h"
#include "interchange/xliff_file.h"
#include "table/format.h"

namespace {

// The first character after white space (and a UTF-8 mark) of 8-bit text.
char FirstCharacter(const std::string& bytes) {
  size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  at = bytes.find_first_not_of(" \t\r\n", at);
  return at == std::string::npos ? '\0' : bytes[at];
}

// UTF-16 text: by its mark, or by the zero bytes of its first character.
bool IsUtf16(const std::string& bytes, bool& bigEndian) {
  bigEndian = bytes.compare(0, 2, "\xFE\xFF") == 0 ||
              (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] != '\0');
  return bigEndian || bytes.compare(0, 2, "\xFF\xFE") == 0 ||
         (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0');
}

// The units of UTF-16 text (without a mark), as far as whole units go: up
// to the first one that is not white space with `firstOnly`, else all.
std::u16string Utf16Units(const std::string& bytes, bool bigEndian, bool firstOnly) {
  const size_t mark = bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0;
  std::u16string units;
  for (size_t at = 2 * mark; at + 1 < bytes.size(); at += 2) {
    const unsigned char* pair = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    units += bigEndian ? static_cast<char16_t>(pair[0] << 8 | pair[1]) : GetUint16(pair);
    if (firstOnly && std::u16string_view(u" \t\r\n").find(units.back()) == std::u16string_view::npos)
      break;
  }
  return units;
}

}  // namespace

bool ReadTranslationFile(const std::string& path, const std::string& bytes, TranslationFile& file,
                         DiagnosticList& out) {
  file = TranslationFile();
  file.name = path;
  auto refuse = [&](const std::string& message) {
    out.push_back({path, 0, 0, Severity::kError, message});
    return false;
  };
  if (std::string_view(bytes).substr(0, kTableMagicBytes.size()) == kTableMagicBytes)
    return refuse("this is a binary string table, as buildstrings writes them, not a PO or XLIFF file");
  bool bigEndian;
  if (IsUtf16(bytes, bigEndian)) {
    const std::u16string start = Utf16Units(bytes, bigEndian, true);
    if (!start.empty() && start.back() == u'<')
      return ReadXliffFile(path, bytes, file, out);
    const std::string encoding = bigEndian ? "UTF-16BE" : "UTF-16LE";
    if (Utf16Units(bytes, bigEndian, false).find(u"STR_") != std::u16string::npos)
      return refuse("this is a source string file (" + encoding +
                    " text with STR_ identifiers), not a PO or XLIFF file: importstrings takes "
                    "the files that exportstrings writes");
    return refuse("this is " + encoding +
                  " text that is no XLIFF; a PO file is read in UTF-8 or the charset its "
                  "header names");
  }
  if (FirstCharacter(bytes) == '<')
    return ReadXliffFile(path, bytes, file, out);
  return ReadPoFile(path, bytes, file, out);
}

// A translator's file read whatever it is: PO or XLIFF told apart by their
// content, and for a file that is neither, one error that says what it is.
#pragma once

#include <string>

#include "base/diagnostic.h"
#include "interchange/catalog.h"

// Reads the file `path`, whose bytes are `bytes`: XML in any encoding it may
// have is XLIFF, other text is PO. A string table, a source string file or
// other UTF-16 text gets one error naming it. False with the errors in `out`.
bool ReadTranslationFile(const std::string& path, const std::string& bytes, TranslationFile& file,
                         DiagnosticList& out);

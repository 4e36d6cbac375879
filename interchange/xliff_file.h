// Catalogs as XLIFF 1.2 files, read and written with pugixml.
#pragma once

#include <string>

#include "base/diagnostic.h"
#include "interchange/catalog.h"

// The bytes of the XLIFF 1.2 document that holds `catalog`: one
// <trans-unit id resname> per unit with <source>, <target state> and a
// <note> per comment line; a template has no targets.
std::string XliffFileBytes(const Catalog& catalog);

// Reads the XLIFF document `bytes` of the file `path`. False when it is not
// well-formed XML or not XLIFF, with the error and its position in `out`.
bool ReadXliffFile(const std::string& path, const std::string& bytes, TranslationFile& file,
                   DiagnosticList& out);

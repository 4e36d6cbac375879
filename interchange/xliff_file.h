// Catalogs as XLIFF files: written as XLIFF 1.2, read as 1.2 or 2.0.
#pragma once

#include <string>

#include "base/diagnostic.h"
#include "interchange/catalog.h"

// The bytes of the XLIFF 1.2 document that holds `catalog`: one
// <trans-unit id resname> per unit with <source>, <target state> and a
// <note> per comment line; a template has no targets.
std::string XliffFileBytes(const Catalog& catalog);

// Reads the XLIFF 1.2 or 2.0 document `bytes` of the file `path`. False when
// it is not well-formed XML or not XLIFF, with the error and its position in
// `out`. A unit whose target cannot be read as text is kept with the reason
// in `unreadable`.
bool ReadXliffFile(const std::string& path, const std::string& bytes, TranslationFile& file,
                   DiagnosticList& out);

// The bytes of the existing XLIFF 1.2 file `path` (whose bytes are
// `existing`) updated to `catalog`: see UpdateUnit in xliff_file.cpp. False,
// with the reasons in `out`, when it is not a readable XLIFF 1.2 document or
// is for another language.
bool MergedXliffFileBytes(const Catalog& catalog, const std::string& path,
                          const std::string& existing, std::string& bytes, DiagnosticList& out);

// Catalogs as gettext PO files, read and written by gettext's own library.
#pragma once

#include <string>

#include "base/diagnostic.h"
#include "interchange/catalog.h"

// The bytes of the PO file (a POT for a template) that holds `catalog`:
// msgctxt the identifier, msgid the reference's text, msgstr the
// translation, "#." the comments and "#:" the reference's line. False, with
// the reason in `error`, when the library cannot write it.
bool PoFileBytes(const Catalog& catalog, std::string& bytes, std::string& error);

// Reads the PO file `path`, whose bytes are `bytes`. False when it is not a
// valid PO file, with the library's errors (and their positions) in `out`.
bool ReadPoFile(const std::string& path, const std::string& bytes, TranslationFile& file,
                DiagnosticList& out);

// The bytes of the existing PO file `path` (whose bytes are `existing`)
// updated to `catalog` as msgmerge updates a translator's file: see
// AddMergedMessage in po_file.cpp. False, with the reasons in `out`, when it
// is no valid PO file, is not UTF-8 or is for another language.
bool MergedPoFileBytes(const Catalog& catalog, const std::string& path, const std::string& existing,
                       std::string& bytes, DiagnosticList& out);

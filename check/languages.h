// One language's strings against the reference language's: missing and
// extra identifiers, and values whose placeholders differ.
#pragma once

#include "check/diagnostic.h"
#include "check/source_check.h"

// Appends to `out`, in order of position in `other`: a warning for each
// identifier that the reference lacks, an error for each value whose
// placeholders differ from the reference's (with a note there), an error for
// identifiers that differ from the reference's only by the carriage return of
// a CR LF line end, and at `other`'s end line an error for each identifier of
// the reference that `other` lacks (with a note at the reference's line).
// Identifiers are compared without the carriage return of a CR LF line end.
void CompareWithReference(const CheckedSource& reference, const CheckedSource& other,
                          DiagnosticList& out);

// The text of an XLIFF <source> or <target> (a 2.0 segment's too) with the
// inline elements that translation tools put in it: markers are seen
// through, codes that carry their own text give it, and codes whose text is
// kept elsewhere are noted for the reference to tell.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "interchange/catalog.h"
#include "interchange/xml_document.h"

// The original texts of a 2.0 unit's codes: <data id> of its <originalData>.
using OriginalData = std::map<std::string, std::string>;

// Appends the text of `element`'s content to `text` and its codes to
// `codes`. XLIFF 1.2: <mrk> is seen through; <ph>, <bpt>, <ept> and <it>
// give the code they hold; <g>, <x/>, <bx/> and <ex/> are codes. XLIFF 2.0:
// <mrk>, <sm/> and <em/> are seen through, <cp/> is its character, and <ph/>,
// <pc>, <sc/> and <ec/> give their original data or are codes. False with
// the reason for anything else (a <sub>, an unknown element).
bool AppendInlineText(pugi::xml_node element, bool version2, const OriginalData& data,
                      std::string& text, std::vector<InlineCode>& codes, std::string& reason);

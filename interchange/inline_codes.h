// The inline codes of an XLIFF unit turned back into the markup they stand
// for. A code keeps no text of its own (<g>, <x/>...): it is what the
// reference's text has where the unit's <source> has the code.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "interchange/catalog.h"

// The text of each code, by its kind and id.
using CodeTexts = std::map<std::string, std::string>;

// Lines up `source` (a <source>'s text without its codes, which stand at
// their offsets in it) with `reference`: the text between the source's
// pieces of text is each code's, and every code stands for some text. False
// when the pieces are not the reference's in order, two codes stand side by
// side (which text would be whose?), or one code would stand for two texts.
bool LineUpCodes(const std::string& source, const std::vector<InlineCode>& codes,
                 const std::string& reference, CodeTexts& texts);

// `target` with the text of each of its codes put in at the code's place.
// False, with the code that has no text in `missing`, when the source did not
// have it.
bool PutInCodes(const std::string& target, const std::vector<InlineCode>& codes,
                const CodeTexts& texts, std::string& text, std::string& missing);

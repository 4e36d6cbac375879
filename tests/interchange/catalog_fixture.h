// A small catalog whose texts hold what the formats must carry exactly.
#pragma once

#include "interchange/catalog.h"

inline Catalog TrickyCatalog() {
  Catalog catalog;
  catalog.referenceName = "strings.eng";
  catalog.sourceTag = "en";
  catalog.targetTag = "fr";
  auto add = [&](const char* id, const char* source, const char* target, bool translated,
                 std::vector<std::string> notes, size_t line) {
    CatalogUnit unit;
    unit.id = id;
    unit.source = source;
    unit.target = target;
    unit.translated = translated;
    unit.notes = std::move(notes);
    unit.line = line;
    catalog.units.push_back(unit);
  };
  add("MENU_START", "New Game", "Nouvelle partie", true, {"; Menus", "; top row"}, 4);
  add("QUIT", "Quit?\nReally", "Quitter ?\nVraiment", true, {}, 6);
  add("SPACES", "  two  ", " ", true, {}, 8);
  add("MARKUP", "<b>&amp;</b> \"q\" 'a' ]]>", "<b>&amp;</b> \u00AB q \u00BB", true, {}, 10);
  add("CR", "a\rb\r", "c\r\nd", true, {}, 12);
  add("PATH", "Saves\\slot1.sav", "Sauvegardes\\slot1.sav", true, {}, 14);
  add("WIDE \xC3\xA9\t", "\xF0\x9F\x8E\xAE %s", "\xF0\x9F\x8E\xAE %s !", true, {}, 16);
  add("EMPTY", "", "", false, {}, 18);
  add("TODO", "Later", "", false, {}, 20);
  // Filled in by hand because add cannot mark a unit obsolete.
  CatalogUnit old;
  old.id = "OLD";
  old.source = old.target = "Ancien";
  old.translated = old.obsolete = true;
  old.notes = {"not in strings.eng (kept so that nothing is lost)"};
  old.line = 3;
  catalog.units.push_back(old);
  return catalog;
}

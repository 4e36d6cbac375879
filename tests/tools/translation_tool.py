#!/usr/bin/env python3
"""Edits and reads PO and XLIFF files through translate-toolkit's own
storage classes, the way a translation tool does, for the tests.

  translation_tool.py units FILE            one JSON line per unit
  translation_tool.py set FILE ID TEXT      give unit ID the translation TEXT
  translation_tool.py fuzzy FILE ID         mark unit ID as needing review
  translation_tool.py source FILE ID TEXT   change unit ID's source text
  translation_tool.py language FILE TAG     set the file's target language
  translation_tool.py fix FILE ID TEXT      give unit ID the translation TEXT, done
  translation_tool.py note FILE ID TEXT     add the translator's comment TEXT to unit ID
  translation_tool.py previous FILE ID      print the source that unit ID was translated from
"""
import json
import sys

from translate.storage import po, xliff


def load(path):
    if path.endswith((".po", ".pot")):
        return po.pofile.parsefile(path)
    return xliff.xlifffile.parsefile(path)


def unit_id(store, unit):
    if isinstance(store, po.pofile):
        return unit.getcontext()
    return unit.xmlelement.get("id") or ""


def find(store, wanted):
    for unit in store.units:
        if not unit.isheader() and unit_id(store, unit) == wanted:
            return unit
    sys.exit("no unit " + wanted)


def main(argv):
    command, path = argv[1], argv[2]
    store = load(path)
    if command == "units":
        for unit in store.units:
            if unit.isheader():
                continue
            print(json.dumps([unit_id(store, unit), unit.source, unit.target or "",
                              bool(unit.isfuzzy()), bool(unit.isobsolete())],
                             ensure_ascii=False))
        return
    if command == "set":
        find(store, argv[3]).target = argv[4]
    elif command == "fuzzy":
        find(store, argv[3]).markfuzzy(True)
    elif command == "fix":
        unit = find(store, argv[3])
        unit.target = argv[4]
        unit.markfuzzy(False)
    elif command == "note":
        find(store, argv[3]).addnote(argv[4], origin="translator")
    elif command == "previous":
        unit = find(store, argv[3])
        if isinstance(store, po.pofile):
            print(unit.prev_source)
        else:
            print(unit.getalttrans()[0].source)
        return
    elif command == "source":
        find(store, argv[3]).source = argv[4]
    elif command == "language":
        if isinstance(store, po.pofile):
            store.updateheader(add=True, Language=argv[3])
        else:
            store.settargetlanguage(argv[3])
    else:
        sys.exit("unknown command " + command)
    store.savefile(path)


if __name__ == "__main__":
    main(sys.argv)

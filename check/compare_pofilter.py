#!/usr/bin/python3
"""Side by side: checkstrings and translate-toolkit's pofilter on one folder.

    check/compare_pofilter.py [--checkstrings PATH] FOLDER

Exports each language of FOLDER to PO for this comparison only (msgctxt: the
identifier, msgid: the reference's value, msgstr: the translation, escapes
resolved), runs pofilter with the checks that match checkstrings' and
checkstrings --format json, and prints per check what each tool found, as
Markdown tables. FOLDER/faults.txt lists the planted faults ("LANG ID CHECK"
lines); a finding on any other entry counts as a false positive.
checkstrings is build/checkstrings beside this script's folder unless
--checkstrings names another; pofilter is found on PATH.

Exit status 0 when checkstrings finds every planted fault (so every one that
pofilter finds) and nothing else, 1 otherwise, 2 for a usage error or when a
tool or a file is missing or cannot run. Uses Debian's python3, where the
package translate-toolkit puts its modules.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

try:
    from translate.storage import pypo
except ImportError:
    pypo = None

REFERENCE = "eng"
# pofilter's --language for each language extension.
LANGUAGE_CODES = {"fre": "fr", "ger": "de", "ita": "it", "spa": "es"}
# One row per kind of check: checkstrings' rules and pofilter's checks.
ROWS = [
    ("blank", ["blank"], ["blank", "untranslated"]),
    ("untranslated", ["untranslated"], ["unchanged"]),
    ("placeholders", ["placeholders"], ["printf"]),
    ("numbered and plain mixed", ["placeholder-mix"], ["printf"]),
    ("percent signs", ["percent-sign"], ["printf"]),
    ("width and precision", ["placeholder-width"], ["printf"]),
    ("brace placeholders", ["brace-placeholders"], ["pythonbraceformat"]),
    ("newlines", ["newlines"], ["newlines"]),
    ("white space at the ends", ["end-whitespace"], ["startwhitespace", "endwhitespace"]),
    ("markup", ["markup"], ["xmltags"]),
    ("numbers", ["numbers"], ["numbers"]),
    ("end punctuation", ["end-punctuation"], ["endpunc"]),
    ("length", ["length"], ["long"]),
]
POFILTER_CHECKS = [check for _, _, checks in ROWS for check in checks]


def unescape(value):
    """The value as buildstrings stores it: \\\\, \\n and \\r resolved, other escapes dropped."""
    out = []
    i = 0
    while i < len(value):
        if value[i] != "\\":
            out.append(value[i])
            i += 1
            continue
        escape = value[i + 1] if i + 1 < len(value) else ""
        out.append({"\\": "\\", "n": "\n", "r": "\r"}.get(escape, ""))
        i += 2
    return "".join(out)


def read_source(path):
    """{identifier: (value line, value)} of a source file, up to its end line."""
    with open(path, "rb") as source:
        text = source.read()[2:].decode("utf-16-le", errors="replace")
    entries = {}
    lines = text.split("\n")
    number = 0
    while number < len(lines):
        line = lines[number].rstrip("\r")
        number += 1
        if line.startswith("$"):
            break
        at = line.find("STR_")
        if at < 0 or number >= len(lines) + 1:
            continue
        value = lines[number].rstrip("\r") if number < len(lines) else ""
        number += 1
        entries.setdefault(line[at + 4:], (number, unescape(value)))
    return entries


def read_faults(folder):
    """{(language, identifier): check} of FOLDER/faults.txt."""
    faults = {}
    path = os.path.join(folder, "faults.txt")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as listed:
            for line in listed:
                if line.strip() and not line.startswith("#"):
                    language, key, check = line.split()
                    faults[(language, key)] = check
    return faults


def export_po(reference, translation, path):
    store = pypo.pofile()
    for key, (_, source) in reference.items():
        if key not in translation:
            continue
        unit = store.addsourceunit(source)
        unit.setcontext(key)
        unit.target = translation[key][1]
    with open(path, "wb") as out:
        out.write(bytes(store))


def fail(message):
    """Ends the run with exit status 2 and `message` on standard error."""
    sys.stderr.write("compare_pofilter.py: " + message + "\n")
    sys.exit(2)


def run_pofilter(pofilter, po_path, language, work):
    """{identifier: set of pofilter checks} for one PO file."""
    out_path = os.path.join(work, "failed-" + language + ".po")
    command = [sys.executable, pofilter, "--progress=none", "--nofuzzy",
               "--language=" + LANGUAGE_CODES.get(language, language)]
    for check in POFILTER_CHECKS:
        command += ["-t", check]
    result = subprocess.run(command + [po_path, out_path], capture_output=True, check=False)
    if result.returncode != 0:
        fail("pofilter failed on %s: %s" % (language, result.stderr.decode(errors="replace").strip()))
    found = {}
    if not os.path.exists(out_path):  # pofilter writes nothing when every unit passes
        return found
    with open(out_path, "rb") as failed:
        for unit in pypo.pofile(failed.read()).units:
            if unit.isheader():
                continue
            checks = {name for name in unit.geterrors()}
            found.setdefault(unit.getcontext(), set()).update(checks)
    return found


def run_checkstrings(checkstrings, folder, lines):
    """{(language, identifier): set of checkstrings rules}."""
    result = subprocess.run([checkstrings, "--format", "json"], cwd=folder, capture_output=True,
                            check=False)
    if result.returncode not in (0, 1):
        fail("checkstrings failed: " + result.stderr.decode(errors="replace").strip())
    found = {}
    for finding in json.loads(result.stdout)["findings"]:
        language = finding["file"].rsplit(".", 1)[-1]
        key = lines.get((language, finding.get("line")))
        if key:
            found.setdefault((language, key), set()).add(finding["rule"])
    return found


def find_tools(args):
    """(checkstrings, pofilter, FOLDER) of the command line; ends the run when one is missing."""
    checkstrings = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "build", "checkstrings")
    if len(args) >= 2 and args[0] == "--checkstrings":
        checkstrings, args = os.path.abspath(args[1]), args[2:]
    if len(args) != 1 or args[0].startswith("-"):
        sys.stderr.write("usage:" + __doc__.split("\n\n")[1].strip("\n")[3:] + "\n")
        sys.exit(2)
    if not (os.path.isfile(checkstrings) and os.access(checkstrings, os.X_OK)):
        fail("no checkstrings program at %s (build it first, or name one with --checkstrings PATH)"
             % checkstrings)
    pofilter = shutil.which("pofilter")
    if pypo is None or not pofilter:
        fail("pofilter is not installed (Debian: translate-toolkit)")
    return checkstrings, pofilter, args[0]


def main():
    checkstrings, pofilter, folder = find_tools(sys.argv[1:])
    if not os.path.isdir(folder):
        fail("no folder '%s'" % folder)
    sources = {}
    for name in sorted(os.listdir(folder)):
        if name.lower().startswith("strings.") and os.path.isfile(os.path.join(folder, name)):
            sources[name.split(".", 1)[1]] = read_source(os.path.join(folder, name))
    if REFERENCE not in sources:
        fail("no strings.%s in '%s' to compare the languages with" % (REFERENCE, folder))
    reference = sources.pop(REFERENCE)
    faults = read_faults(folder)
    lines = {(language, line): key for language, entries in sources.items()
             for key, (line, _) in entries.items()}

    by_pofilter = {}
    with tempfile.TemporaryDirectory() as work:
        for language, entries in sources.items():
            po_path = os.path.join(work, language + ".po")
            export_po(reference, entries, po_path)
            for key, checks in run_pofilter(pofilter, po_path, language, work).items():
                by_pofilter[(language, key)] = checks
    by_checkstrings = run_checkstrings(checkstrings, folder, lines)

    total = sum(len(entries) for entries in sources.values())
    print("%d translations in %d languages, %d planted faults.\n"
          % (total, len(sources), len(faults)))
    print("| check (checkstrings / pofilter) | planted | found by checkstrings | found by pofilter "
          "| other findings of checkstrings | other findings of pofilter |")
    print("|---|---|---|---|---|---|")
    ok = True
    false_positives = []
    for title, rules, checks in ROWS:
        planted = {entry for entry, check in faults.items() if check in rules}
        mine = {entry for entry, found in by_checkstrings.items() if found & set(rules)}
        theirs = {entry for entry, found in by_pofilter.items() if found & set(checks)}
        ok = ok and planted <= mine and not (mine - planted)
        for entry in sorted(theirs - set(faults)):
            false_positives.append((title, entry))
        print("| %s / %s | %d | %d | %d | %d | %d |"
              % (", ".join(rules), ", ".join(checks), len(planted), len(planted & mine),
                 len(planted & theirs), len(mine - set(faults)), len(theirs - set(faults))))
    if false_positives:
        print("\npofilter's findings on entries without a planted fault:\n")
        print("| check | language | identifier | reference | translation |")
        print("|---|---|---|---|---|")
        for title, (language, key) in false_positives:
            shown = [text.replace("\n", "\\n").replace("|", "\\|").replace("\u00a0", "&lt;NBSP&gt;")
                     .replace("\u202f", "&lt;NNBSP&gt;")
                     for text in (reference[key][1], sources[language][key][1])]
            print("| %s | %s | %s | %s | %s |" % (title, language, key, shown[0], shown[1]))
    print()
    if ok:
        print("checkstrings finds every planted fault, so every one that pofilter finds, "
              "and nothing else.")
        return 0
    for entry, check in sorted(faults.items()):
        if check not in by_checkstrings.get(entry, set()):
            print("checkstrings misses the planted %s fault of %s %s" % (check, entry[0], entry[1]))
    for entry, found in sorted(by_checkstrings.items()):
        if entry not in faults:
            print("checkstrings reports %s for %s %s, where nothing was planted"
                  % (", ".join(sorted(found)), entry[0], entry[1]))
    return 1


if __name__ == "__main__":
    sys.exit(main())

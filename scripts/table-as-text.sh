#!/bin/sh
# Prints a binary string table as the UTF-8 text of the source file it comes
# from (checkstrings --dump, through iconv), for `git diff` of tables:
#
#   git config diff.stringtable.textconv "$PWD/scripts/table-as-text.sh"
#
# with "bstrings.* diff=stringtable" in .gitattributes. It runs the
# checkstrings of this checkout's build/, else the one on PATH.
set -e
checker=$(dirname "$0")/../build/checkstrings
[ -x "$checker" ] || checker=checkstrings
"$checker" --dump "$1" | iconv -f UTF-16LE -t UTF-8

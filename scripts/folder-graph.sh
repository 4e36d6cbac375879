#!/bin/sh
# The structure's numbers: the top folders that hold C++ files, the include
# arrows between them (a file of folder A includes "B/..."), and the cycles
# among those arrows. tests/ is counted as a folder, but its arrows are left
# out of the count: the tests reach into every folder by design.
#
#   scripts/folder-graph.sh          the numbers, every arrow, and the
#                                    folders in order from the ground floor up
#   scripts/folder-graph.sh REV      the same for the files of commit REV
#
# Needs git and tsort (coreutils). Exit status 1 when there is a cycle.
set -e
cd "$(dirname "$0")/.."
rev=${1:-}
case "$rev" in
  -h|--help) sed -n '2,11s/^# \{0,1\}//p' "$0"; exit 0 ;;
esac

files() {
  if [ -n "$rev" ]; then
    git ls-tree -r --name-only "$rev"
  else
    git ls-files
  fi | grep -E '^[a-z_]+/.*\.(h|cpp|h\.in)$'
}

content() {
  if [ -n "$rev" ]; then git show "$rev:$1"; else cat "$1"; fi
}

# "FROM TO" for every include of another top folder's header.
arrows() {
  files | while read -r file; do
    from=${file%%/*}
    content "$file" | sed -n 's|^#include "\([a-z_]*\)/.*|\1|p' | while read -r to; do
      if [ "$to" != "$from" ]; then echo "$from $to"; fi
    done
  done | sort -u
}

all=$(arrows)
counted=$(printf '%s\n' "$all" | grep -v '^tests ' || true)
folders=$(files | cut -d/ -f1 | sort -u)
folder_count=$(printf '%s\n' "$folders" | wc -l)
arrow_count=$(printf '%s\n' "$counted" | grep -c . || true)
# tsort reports each loop it finds on standard error.
loops=$(printf '%s\n' "$counted" | tsort 2>&1 >/dev/null | grep -c 'input contains a loop' || true)
order=$(printf '%s\n' "$counted" | tsort 2>/dev/null | tac | tr '\n' ' ')

echo "folders: $folder_count ($(printf '%s' "$folders" | tr '\n' ' '))"
echo "arrows between folders (tests/ left out): $arrow_count"
echo "cycles: $loops"
echo "from the ground floor up: $order"
echo
printf '%s\n' "$counted" | awk '{ to[$1] = to[$1] " " $2 } END { for (f in to) print f " ->" to[f] }' | sort
[ "$loops" -eq 0 ]

#!/bin/sh
# Proves the release packages the way a user meets them: installs the .deb
# with dpkg -i, runs the installed programs (buildstrings on a copy of the
# installed examples, its tables and console bytes compared with the build
# tree's; the language switch with the installed gamewindow; --version and
# --help of the others), checks it with lintian (no error, no warning), its
# dependencies and man pages, and removes it again; unpacks the Windows zip
# and runs its .exe files under Wine on its examples, the switch with its
# gamewindow.exe and the translators' exportstrings.exe and importstrings.exe
# included.
#
#   scripts/test-packages.sh        packages made now with cpack from build/
#                                   and build-win/ (scripts/test.sh builds both)
#   scripts/test-packages.sh DIR    the .deb and .zip in DIR (scripts/release.sh)
#
# BUILDSTRINGS_REFERENCE_BUILD names the build folder whose buildstrings makes
# the expected tables and the .deb (default build), BUILDSTRINGS_WIN_BUILD the
# Windows build folder that makes the zip (default build-win), and
# BUILDSTRINGS_WINE_BUILD the build of the Windows suite, which is run on the
# zip's programs too (default build-wine, as scripts/test-wine.sh makes it;
# with DIR only when it is set). Installing the
# .deb needs root or sudo, and no buildstrings package installed already; the
# zip needs Wine. Without them that part skips with a message, unless
# BUILDSTRINGS_REQUIRE_PACKAGES=1 (as in CI): then that is an error.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
reference=${BUILDSTRINGS_REFERENCE_BUILD:-build}
case $reference in /*) ;; *) reference=$root/$reference ;; esac
win_build=${BUILDSTRINGS_WIN_BUILD:-build-win}
# The Windows suite's build: build-wine for the packages made here; for those
# of DIR only when named.
if [ $# -gt 0 ]; then
  wine_build=${BUILDSTRINGS_WINE_BUILD:-}
else
  wine_build=${BUILDSTRINGS_WINE_BUILD:-build-wine}
fi
scratch=$root/build-packages
name=buildstrings
version=$(sed -n 's/^project(buildstrings VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

fail() {
  echo "test-packages: FAILED: $1" >&2
  exit 1
}

skip() {
  if [ "${BUILDSTRINGS_REQUIRE_PACKAGES:-}" = 1 ]; then
    echo "error: $1 (required: BUILDSTRINGS_REQUIRE_PACKAGES=1)" >&2
    exit 1
  fi
  echo "skipping $1"
}

# Compares two files byte for byte.
same() {
  cmp -s "$1" "$2" || fail "$3: $1 differs from $2"
}

# Waits up to 30 s for the text $2 in the file $1.
wait_for_text() {
  tries=0
  until grep -q -- "$2" "$1" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -le 300 ] || return 1
    sleep 0.1
  done
}

[ -x "$reference/buildstrings" ] || fail "no $reference/buildstrings: build it first (cmake --preset release && cmake --build --preset release)"
mkdir -p "$scratch"
work=$(mktemp -d "$scratch/run.XXXXXX")
game_pid=""
runtime=""
installed=""
sudo=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  if [ -n "$installed" ]; then
    $sudo dpkg -r "$name" >/dev/null 2>&1 || echo "test-packages: could not remove the package $name" >&2
  fi
  if [ -n "${WINEPREFIX:-}" ]; then
    timeout 30 wineserver -k 2>/dev/null || true
    timeout 30 wineserver -w 2>/dev/null || true
  fi
  rm -rf "$work"
  [ -n "$runtime" ] && rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The packages: the ones in DIR, or made now from the build folders.
packages_dir=${1:-}
if [ -n "$packages_dir" ]; then
  deb=$(ls "$1"/"${name}"_*.deb 2>/dev/null | head -n 1)
  zip=$(ls "$1"/"${name}"-*-win64.zip 2>/dev/null | head -n 1)
  [ -n "$deb" ] || fail "no .deb in $1"
  [ -n "$zip" ] || fail "no .zip in $1"
else
  # Fresh folders, so that no package of an older version is taken.
  rm -rf "$reference/packages" "$win_build/packages"
  cpack --config "$reference/CPackConfig.cmake" -B "$reference/packages" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack in $reference"; }
  deb=$(ls "$reference/packages/${name}"_*.deb | head -n 1)
  zip=""
  if [ -f "$win_build/CPackConfig.cmake" ]; then
    cpack --config "$win_build/CPackConfig.cmake" -B "$win_build/packages" >"$work/cpack.log" 2>&1 ||
      { cat "$work/cpack.log" >&2; fail "cpack in $win_build"; }
    zip=$(ls "$win_build/packages/${name}-"*-win64.zip | head -n 1)
    case $zip in /*) ;; *) zip=$root/$zip ;; esac
  fi
fi

# What the build tree's buildstrings makes of the examples: the expected bytes.
mkdir "$work/expected"
cp examples/strings.* "$work/expected/"
(cd "$work/expected" && "$reference/buildstrings" >../expected.out) || fail "the build tree's buildstrings"
(cd "$work/expected" && "$reference/checkstrings" >../expected.check 2>&1) || fail "the build tree's checkstrings"
sources=$(cd examples && ls strings.*)

# The tables of $1 and its console bytes in $2 must be the expected ones.
same_as_expected() {
  same "$2" "$work/expected.out" "$3: console output"
  for source in $sources; do
    same "$1/b$source" "$work/expected/b$source" "$3: table b$source"
  done
  extra=$(cd "$1" && ls | grep -v '^strings\.' | grep -v '^bstrings\.' || true)
  [ -z "$extra" ] || fail "$3: files left in the folder: $extra"
}

# ---- The Debian package ------------------------------------------------------
# Runs dpkg with the arguments; while another dpkg or apt run (on a shared
# machine) holds the lock, waits for it, up to 5 minutes.
dpkg_waiting() {
  tries=0
  until $sudo dpkg "$@" >"$work/dpkg.log" 2>&1; do
    tries=$((tries + 1))
    if ! grep -q "lock" "$work/dpkg.log" || [ "$tries" -gt 60 ]; then
      cat "$work/dpkg.log" >&2
      fail "dpkg $*"
    fi
    sleep 5
  done
}

prove_deb() {
  [ "$(dpkg-deb -f "$deb" Package)" = "$name" ] || fail "package name of $deb"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version of $deb is not $version"
  dpkg-deb -x "$deb" "$work/deb"
  programs=$(ls "$work/deb/usr/bin")
  for program in buildstrings checkstrings gamewindow; do
    echo "$programs" | grep -qx "$program" || fail "$deb has no usr/bin/$program"
  done
  doc=$work/deb/usr/share/doc/$name
  same "$doc/README.md" README.md "the packaged README"
  for source in $sources; do
    same "$doc/examples/$source" "examples/$source" "the packaged examples"
  done
  [ "$(ls "$doc/examples")" = "$sources" ] || fail "the packaged examples are not exactly examples/strings.*"

  # Debian's own checks of a package: no error and no warning (its notes on
  # hardening and stripped sections are passed as well, and shown).
  if command -v lintian >/dev/null 2>&1; then
    lintian --display-info --fail-on error,warning "$deb" >"$work/lintian.out" 2>&1 ||
      { cat "$work/lintian.out" >&2; fail "lintian finds errors or warnings in $deb"; }
    grep -v '^running with root privileges' "$work/lintian.out" || true
  else
    skip "lintian on the .deb: not installed (scripts/setup-debian.sh installs it)"
  fi
  for file in copyright changelog.gz; do
    [ -f "$work/deb/usr/share/doc/$name/$file" ] || fail "$deb has no usr/share/doc/$name/$file"
  done
  grep -q "states no licence" "$work/deb/usr/share/doc/$name/copyright" ||
    fail "the copyright file does not say that the project states no licence"

  # Every shared library that a program needs comes from a package that the
  # .deb depends on.
  depends=$(dpkg-deb -f "$deb" Depends)
  for program in $programs; do
    page=$work/deb/usr/share/man/man1/$program.1.gz
    [ -f "$page" ] || fail "no man page for $program"
    if command -v groff >/dev/null 2>&1; then
      warnings=$(gzip -dc "$page" | groff -man -Tutf8 -ww -z 2>&1)
      [ -z "$warnings" ] || fail "man page of $program: $warnings"
    fi
    # The sections a user looks for, and a SEE ALSO that names the family.
    gzip -dc "$page" >"$work/page.roff"
    for section in '"EXIT STATUS"' ENVIRONMENT FILES EXAMPLES '"SEE ALSO"'; do
      grep -qx ".SH $section" "$work/page.roff" || fail "man page of $program: no section $section"
    done
    grep -q 'XDG_RUNTIME_DIR' "$work/page.roff" || fail "man page of $program: no word of XDG_RUNTIME_DIR"
    for other in $programs; do
      [ "$other" = "$program" ] && continue
      sed -n '/^\.SH "SEE ALSO"/,$p' "$work/page.roff" | grep -q "^\.BR $other (1)" ||
        fail "man page of $program: SEE ALSO does not name $other(1)"
    done
    # Its NAME line, as whatis and apropos read it.
    if command -v lexgrog >/dev/null 2>&1; then
      lexgrog "$page" | grep -q "^$page: \"$program - ." || fail "man page of $program: no NAME line"
    fi
    ldd "$work/deb/usr/bin/$program" >"$work/ldd.out" || fail "ldd $program"
    for library in $(objdump -p "$work/deb/usr/bin/$program" | sed -n 's/^ *NEEDED *//p'); do
      path=$(sed -n "s|^[[:space:]]*$library => \(/[^ ]*\) .*|\1|p" "$work/ldd.out")
      [ -n "$path" ] || fail "$program needs $library, which this machine does not have"
      owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null) ||
        fail "no package owns $path ($library of $program)"
      owner=${owner%%:*}
      echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | grep -qx "$owner" ||
        fail "$program needs $library of $owner, but the package depends on: $depends"
    done
  done

  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      sudo=sudo
    else
      skip "installing the .deb: needs root or password-less sudo"
      return 0
    fi
  fi
  if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "ok installed"; then
    skip "installing the .deb: a $name package is installed already (dpkg -r $name to test)"
    return 0
  fi
  installed=yes
  dpkg_waiting -i "$deb"
  for program in $programs; do
    [ "$(dpkg -S "/usr/bin/$program" 2>/dev/null)" = "$name: /usr/bin/$program" ] ||
      fail "/usr/bin/$program is not installed by the package $name"
    [ "$program" = buildstrings ] && continue
    printf '%s %s\n' "$program" "$version" >"$work/version.expected"
    "/usr/bin/$program" --version >"$work/version.out" || fail "$program --version exits with $?"
    same "$work/version.out" "$work/version.expected" "installed $program --version"
    "/usr/bin/$program" --help >"$work/help.out" || fail "$program --help exits with $?"
    head -n 1 "$work/help.out" | grep -q "^Usage: $program" || fail "installed $program --help"
  done

  mkdir "$work/installed"
  cp /usr/share/doc/$name/examples/strings.* "$work/installed/"
  (cd "$work/installed" && /usr/bin/buildstrings >../installed.out) || fail "installed buildstrings exits with $?"
  same_as_expected "$work/installed" "$work/installed.out" "installed buildstrings"
  (cd "$work/installed" && /usr/bin/checkstrings >../installed.check 2>&1) || fail "installed checkstrings exits with $?"
  same "$work/installed.check" "$work/expected.check" "installed checkstrings on the tables it made"

  # The language switch between the installed programs, in a private window
  # folder under a short path: a socket's path must fit in 108 bytes, however
  # deep the checkout lies.
  runtime=$(mktemp -d /tmp/bs-runtime.XXXXXX)
  (cd "$work/installed" && XDG_RUNTIME_DIR=$runtime exec timeout 60 /usr/bin/gamewindow \
      >"$work/game.out" 2>&1 </dev/null) &
  game_pid=$!
  wait_for_text "$work/game.out" "is open" || fail "installed gamewindow did not open: $(cat "$work/game.out")"
  (cd "$work/installed" && XDG_RUNTIME_DIR=$runtime timeout 30 setsid -w /usr/bin/buildstrings fre \
      </dev/null >/dev/null 2>"$work/switch.err") || fail "installed buildstrings fre exits with $?"
  count=$(od -An -tu4 -j4 -N4 "$work/expected/bstrings.fre" | tr -d ' ')
  wait_for_text "$work/game.out" "^Switched to fre: $count strings" ||
    fail "installed gamewindow did not switch: $(cat "$work/game.out")"
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
  # Without the game: the message on standard error and the exit code -1.
  status=0
  (cd "$work/installed" && XDG_RUNTIME_DIR=$runtime timeout 30 setsid -w /usr/bin/buildstrings fre \
      </dev/null >/dev/null 2>"$work/missing.err") || status=$?
  [ "$status" -eq 255 ] || fail "installed buildstrings fre without the game exits with $status, not 255"
  printf 'Error: Dravex window not found! Is it not running?\n' >"$work/missing.expected"
  same "$work/missing.err" "$work/missing.expected" "installed buildstrings fre without the game"

  dpkg_waiting -r "$name"
  installed=""
  for program in $programs; do
    [ ! -e "/usr/bin/$program" ] || fail "/usr/bin/$program is still there after dpkg -r"
  done
  [ ! -e "/usr/share/doc/$name" ] || fail "/usr/share/doc/$name is still there after dpkg -r"
  echo "test-packages: $(basename "$deb"): installed, run and removed"
}

# ---- The Windows zip ----------------------------------------------------------
prove_zip() {
  if [ -z "$zip" ]; then
    skip "the Windows zip: no Windows build in $win_build (scripts/test-wine.sh makes it)"
    return 0
  fi
  top=$name-$version-win64
  [ "$(basename "$zip")" = "$top.zip" ] || fail "$zip is not named $top.zip"
  mkdir "$work/zip"
  unzip -q "$zip" -d "$work/zip"
  [ "$(ls "$work/zip")" = "$top" ] || fail "$zip holds more than the folder $top"
  folder=$work/zip/$top
  # README.md with CR LF, then (with the translators' programs) the versions
  # of the libraries in them, as scripts/build-windows-deps.sh pins them.
  sed 's/$/\r/' README.md >"$work/README.txt"
  readme_size=$(wc -c <"$work/README.txt")
  head -c "$readme_size" "$folder/README.txt" >"$work/README.head"
  same "$work/README.head" "$work/README.txt" "the zip's README.txt (README.md with CR LF)"
  tail -c +"$((readme_size + 1))" "$folder/README.txt" >"$work/README.tail"
  for source in $sources; do
    same "$folder/examples/$source" "examples/$source" "the zip's examples"
  done
  [ "$(ls "$folder/examples")" = "$sources" ] || fail "the zip's examples are not exactly examples/strings.*"
  exes=$(cd "$folder" && ls -- *.exe)
  for exe in buildstrings.exe checkstrings.exe gamewindow.exe watchstrings.exe; do
    echo "$exes" | grep -qx "$exe" || fail "$zip has no $exe"
  done
  translators=yes
  for exe in exportstrings.exe importstrings.exe; do
    echo "$exes" | grep -qx "$exe" || translators=""
  done
  if [ -n "$translators" ]; then
    for library in pugixml gettext; do
      pinned=$(sed -n "s/^${library}_version=//p" scripts/build-windows-deps.sh)
      grep -q "^- .*$library $pinned, under " "$work/README.tail" ||
        fail "the zip's README.txt does not name $library $pinned, the version scripts/build-windows-deps.sh pins"
    done
    [ -s "$folder/licenses/pugixml/LICENSE.md" ] || fail "$zip has no licenses/pugixml/LICENSE.md"
    [ -s "$folder/licenses/gettext/COPYING" ] || fail "$zip has no licenses/gettext/COPYING"
  else
    [ ! -s "$work/README.tail" ] || fail "the zip's README.txt is more than README.md without the translators' programs"
    skip "the translators' programs in the zip: it has no exportstrings.exe and importstrings.exe (scripts/build-windows-deps.sh builds their libraries)"
  fi
  # No MinGW runtime DLL is needed beside them.
  if command -v x86_64-w64-mingw32-objdump >/dev/null 2>&1; then
    for exe in $exes; do
      dlls=$(x86_64-w64-mingw32-objdump -p "$folder/$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
      echo "$dlls" | grep -qi '^lib' && fail "$exe needs a DLL that is not Windows': $dlls"
    done
  fi

  if ! command -v wine >/dev/null 2>&1 || ! command -v wineserver >/dev/null 2>&1; then
    skip "running the zip's programs: Wine is not installed (Debian: wine wine64)"
    return 0
  fi
  # The Windows suite's set-up: a private prefix on the null graphics driver,
  # no debug output, no display, a time limit on every program.
  export WINEPREFIX="$scratch/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
  unset DISPLAY WAYLAND_DISPLAY
  timeout 30 wineserver -k 2>/dev/null || true
  timeout 30 wineserver -w 2>/dev/null || true
  if [ ! -f "$WINEPREFIX/.buildstrings-ready" ]; then
    timeout 180 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f \
      >/dev/null 2>&1 || fail "setting up the Wine prefix $WINEPREFIX"
    timeout 30 wineserver -k 2>/dev/null || true
    timeout 30 wineserver -w 2>/dev/null || true
    : >"$WINEPREFIX/.buildstrings-ready"
  fi

  for exe in $exes; do
    [ "$exe" = buildstrings.exe ] && continue
    program=${exe%.exe}
    printf '%s %s\n' "$program" "$version" >"$work/version.expected"
    timeout 120 wine "$folder/$exe" --version >"$work/version.raw" 2>/dev/null || fail "$exe --version exits with $?"
    tr -d '\r' <"$work/version.raw" >"$work/version.out"
    same "$work/version.out" "$work/version.expected" "the zip's $exe --version"
  done

  cp -r "$folder/examples" "$work/zip-examples"
  (cd "$work/zip-examples" && timeout 120 wine "$folder/buildstrings.exe" >../zip.out 2>/dev/null) ||
    fail "the zip's buildstrings.exe exits with $?"
  same_as_expected "$work/zip-examples" "$work/zip.out" "the zip's buildstrings.exe"
  # checkstrings.exe ends its lines with CR LF, as Windows programs do.
  (cd "$work/zip-examples" && timeout 120 wine "$folder/checkstrings.exe" >../zip.check.raw 2>&1) ||
    fail "the zip's checkstrings.exe exits with $?"
  tr -d '\r' <"$work/zip.check.raw" >"$work/zip.check"
  same "$work/zip.check" "$work/expected.check" "the zip's checkstrings.exe on the tables it made"

  # The translators' programs: the same PO and XLIFF as the build tree's
  # programs write, and an untouched export imports to the same bytes.
  if [ -n "$translators" ]; then
    cp -r "$folder/examples" "$work/native-examples"
    for output in fre.po fre.xlf; do
      (cd "$work/native-examples" && "$reference/exportstrings" -o "$output" fre) ||
        fail "the build tree's exportstrings -o $output fre"
      (cd "$work/zip-examples" && timeout 120 wine "$folder/exportstrings.exe" -o "$output" fre \
          </dev/null >/dev/null 2>&1) || fail "the zip's exportstrings.exe -o $output fre exits with $?"
      same "$work/zip-examples/$output" "$work/native-examples/$output" "the zip's exportstrings.exe -o $output"
      (cd "$work/zip-examples" && timeout 120 wine "$folder/importstrings.exe" "$output" \
          </dev/null >"$work/import.out" 2>&1) || fail "the zip's importstrings.exe $output exits with $?"
      same "$work/zip-examples/strings.fre" "examples/strings.fre" "the zip's importstrings.exe $output"
      rm "$work/zip-examples/$output"
    done
  fi

  (cd "$work/zip-examples" && exec timeout 120 wine "$folder/gamewindow.exe" \
      >"$work/wine-game.out" 2>/dev/null </dev/null) &
  game_pid=$!
  wait_for_text "$work/wine-game.out" "is open" ||
    fail "the zip's gamewindow.exe did not open: $(cat "$work/wine-game.out")"
  (cd "$work/zip-examples" && timeout 60 wine "$folder/buildstrings.exe" fre </dev/null >/dev/null 2>&1) ||
    fail "the zip's buildstrings.exe fre exits with $?"
  count=$(od -An -tu4 -j4 -N4 "$work/expected/bstrings.fre" | tr -d ' ')
  wait_for_text "$work/wine-game.out" "Switched to fre: $count strings" ||
    fail "the zip's gamewindow.exe did not switch: $(cat "$work/wine-game.out")"
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
  echo "test-packages: $(basename "$zip"): unpacked and run under Wine"

  # The whole Windows suite on the zip's programs, when its build is there.
  if [ -z "$wine_build" ] || [ ! -x "$wine_build/tests/wine/wine_tests" ]; then
    skip "the Windows suite on the zip's programs: no build of it${wine_build:+ in $wine_build}"
    return 0
  fi
  BUILDSTRINGS_WINDOWS_PROGRAMS=$folder ctest --test-dir "$wine_build" -L wine --no-tests=error \
      --output-on-failure >"$work/wine-suite.log" 2>&1 ||
    { tail -n 60 "$work/wine-suite.log" >&2; fail "the Windows suite on the zip's programs"; }
  echo "test-packages: $(basename "$zip"): the Windows suite passed on its programs"
}

prove_deb
prove_zip

// Source files and the exact console and table bytes they give, shared by the
// end-to-end suites of the native and the Windows programs.
#pragma once

#include <stdio.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "test_util.h"

// A value as the table holds it: its units and a zero unit.
inline std::string TableValue(const std::u16string& value) {
  return Utf16Bytes(value) + std::string(2, '\0');
}

// The key block's bytes for a key: the key and a zero byte.
inline std::string TableKey(const std::string& key) {
  return key + std::string(1, '\0');
}

// The parser's worked example, with CR LF line ends.
const std::u16string kMenuSource =
    u"; Menu texts\r\nSTR_MENU_START\r\nStart\r\n\r\n(menu) STR_QUIT\r\nQuit?\\nReally\r\n"
    u"$\r\nSTR_LATER\r\n";

// Its console bytes after the line "Processing '<name>'...".
const std::string kMenuEcho =
    "MENU_START\r == 'Start\r'\r\r\n"
    "QUIT\r == 'Quit?\r\nReally\r'\r\r\n"
    "Done\r\r\n\r\r\n";

inline std::string MenuTable() {
  return Bytes({0x46, 0x43, 0x4F, 0x4C, 2, 0, 0, 0, 24, 0, 0, 0, 42, 0, 0, 0, 36, 0, 0, 0, 56, 0, 0, 0}) +
         TableKey("MENU_START\r") + TableKey("QUIT\r") + TableValue(u"Start\r") +
         TableValue(u"Quit?\nReally\r");
}

// The table format's worked example: YES = Yes and NO = No, which the sort
// turns round, and a filler byte after the keys.
const std::u16string kYesNoSource = u"STR_YES\nYes\nSTR_NO\nNo\n$\n";

const std::string kYesNoEntries =
    "NO == 'No'\r\r\n"
    "YES == 'Yes'\r\r\n";
const std::string kYesNoEcho = kYesNoEntries + "Done\r\r\n\r\r\n";

const std::string kYesNoTable = Bytes({0x46, 0x43, 0x4F, 0x4C, 0x02, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00,
                                       0x20, 0x00, 0x00, 0x00, 0x1B, 0x00, 0x00, 0x00, 0x26, 0x00, 0x00, 0x00,
                                       0x4E, 0x4F, 0x00, 0x59, 0x45, 0x53, 0x00, 0xFF, 0x4E, 0x00, 0x6F, 0x00,
                                       0x00, 0x00, 0x59, 0x00, 0x65, 0x00, 0x73, 0x00, 0x00, 0x00});

// The console line that starts a file's turn.
inline std::string ProcessingLine(const std::string& name) {
  return "Processing '" + name + "'...\r\r\n";
}

// The language switch: three languages with 1, 2 and 3 strings, and the
// console bytes of their conversion.
inline void WriteSwitchSources(const ScratchDir& folder) {
  WriteFileBytes(folder.File("strings.eng"), SourceFileBytes(u"STR_QUIT\nQuit\n$\n"));
  WriteFileBytes(folder.File("strings.fre"), SourceFileBytes(u"STR_QUIT\nQuitter\nSTR_YES\nOui\n$\n"));
  WriteFileBytes(folder.File("strings.spa"),
                 SourceFileBytes(u"STR_QUIT\nSalir\nSTR_YES\nS\u00ED\nSTR_NO\nNo\n$\n"));
}

const std::string kSwitchConversion =
    "Processing 'strings.eng'...\r\r\n"
    "QUIT == 'Quit'\r\r\n"
    "Done\r\r\n\r\r\n"
    "Processing 'strings.fre'...\r\r\n"
    "QUIT == 'Quitter'\r\r\n"
    "YES == 'Oui'\r\r\n"
    "Done\r\r\n\r\r\n"
    "Processing 'strings.spa'...\r\r\n"
    "NO == 'No'\r\r\n"
    "QUIT == 'Salir'\r\r\n"
    "YES == 'S\xED'\r\r\n"
    "Done\r\r\n\r\r\n";

const std::vector<std::string> kSwitchFiles = {"bstrings.eng", "bstrings.fre", "bstrings.spa",
                                               "strings.eng",  "strings.fre",  "strings.spa"};

// bstrings.eng of the switch sources.
inline std::string SwitchEnglishTable() {
  return Bytes({0x46, 0x43, 0x4F, 0x4C, 1, 0, 0, 0, 16, 0, 0, 0, 22, 0, 0, 0,  //
                'Q', 'U', 'I', 'T', 0, 0xFF, 'Q', 0, 'u', 0, 'i', 0, 't', 0, 0, 0});
}

// A table of one string, older than any the tool writes from the switch sources.
inline std::string OneStringTable() {
  return Bytes({0x46, 0x43, 0x4F, 0x4C, 1, 0, 0, 0, 16, 0, 0, 0, 18, 0, 0, 0, 'A', 0, 'B', 0, 0, 0});
}

const std::string kMessageBoxText = "Dravex window not found! Is it not running?";

// watchstrings: its own lines, the French source it is tried on, and the
// ways editors save a file.
const std::string kWatchingLine = "Watching for changes; Ctrl-C ends\r\n";
const std::string kToldLine = "Told the game to switch to fre\r\n";
const std::string kNoGameLine = "Game window not found; tables are up to date\r\n";
const std::string kChangedOneLine = "strings.fre: 2 strings (1 changed, 0 added, 0 removed) in N ms\r\n";
// The game's line, without its line end (which is the platform's).
const std::string kGameChangedOne = "Switched to fre: 2 strings (1 changed, 0 added, 0 removed)";

// The French source with CR LF line ends; YES has the value `yes`.
inline std::string FrenchSource(const std::u16string& yes) {
  return SourceFileBytes(u"STR_QUIT\r\nQuitter\r\nSTR_YES\r\n" + yes + u"\r\n$\r\n");
}

// The time a rebuild took, the one part of the console that varies: each
// " in <digits> ms" before a line end becomes " in N ms".
inline std::string Normalized(const std::string& console) {
  std::string text = console;
  for (size_t at = text.find(" in "); at != std::string::npos; at = text.find(" in ", at + 1)) {
    size_t digits = at + 4;
    size_t end = text.find_first_not_of("0123456789", digits);
    if (end != std::string::npos && end > digits && text.compare(end, 5, " ms\r\n") == 0)
      text.replace(digits, end - digits, "N");
  }
  return text;
}

// The ways editors save a file.
inline void SaveInPlace(const ScratchDir& folder, const std::string& bytes) {
  WriteFileBytes(folder.File("strings.fre"), bytes);
}

inline void SaveByRename(const ScratchDir& folder, const std::string& bytes, const std::string& temp) {
  WriteFileBytes(folder.File(temp), bytes);
  if (rename(folder.File(temp).c_str(), folder.File("strings.fre").c_str()) != 0)
    throw std::runtime_error("cannot rename " + temp);
}

inline void SaveThroughTemp(const ScratchDir& folder, const std::string& bytes) {
  SaveByRename(folder, bytes, ".goutputstream-X1Q2");
}

inline void SaveThroughSourceNamedTemp(const ScratchDir& folder, const std::string& bytes) {
  SaveByRename(folder, bytes, "strings.fre.tmp");
}

inline void SaveByDeleteAndCreate(const ScratchDir& folder, const std::string& bytes) {
  if (unlink(folder.File("strings.fre").c_str()) != 0)
    throw std::runtime_error("cannot remove strings.fre");
  usleep(20 * 1000);
  WriteFileBytes(folder.File("strings.fre"), bytes);
}

inline void SaveInThreeQuickWrites(const ScratchDir& folder, const std::string& bytes) {
  WriteFileBytes(folder.File("strings.fre"), FrenchSource(u"draft 1"));
  usleep(30 * 1000);
  WriteFileBytes(folder.File("strings.fre"), FrenchSource(u"draft 2"));
  usleep(30 * 1000);
  WriteFileBytes(folder.File("strings.fre"), bytes);
}

struct SaveMethod {
  const char* name;
  void (*save)(const ScratchDir&, const std::string&);
};

const SaveMethod kSaveMethods[] = {
    {"written in place", SaveInPlace},
    {"a temporary file renamed over it", SaveThroughTemp},
    {"a temporary strings.fre.tmp renamed over it", SaveThroughSourceNamedTemp},
    {"deleted and created again", SaveByDeleteAndCreate},
    {"three quick writes", SaveInThreeQuickWrites},
};


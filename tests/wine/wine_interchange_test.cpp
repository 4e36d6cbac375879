// The translators' programs on Windows under Wine: exportstrings.exe and
// importstrings.exe beside this machine's exportstrings and importstrings,
// each on its own copy of the same folder; exit status, output, messages and
// every file compared exactly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/interchange_fixture.h"
#include "wine/wine_run.h"

namespace {

const int kRunSeconds = 60;
const std::string kFolder = "\xC3\x9C" "bersetzungen";  // Übersetzungen

// Two folders made alike: one for this machine's programs, one for Windows'.
struct Twins {
  ScratchDir native;
  ScratchDir windows;
  void Write(const std::string& name, const std::string& bytes) const {
    WriteFileBytes(native.File(name), bytes);
    WriteFileBytes(windows.File(name), bytes);
  }
  // The native folder's file `name`, copied to the Windows one.
  void Copy(const std::string& name) const {
    WriteFileBytes(windows.File(name), ReadFileBytes(native.File(name)));
  }
  void MakeFolder(const std::string& name) const {
    ASSERT_EQ(mkdir(native.File(name).c_str(), 0755), 0);
    ASSERT_EQ(mkdir(windows.File(name).c_str(), 0755), 0);
  }
};

enum class Fixture { kExamples, kTricky };

void WriteFixture(const Twins& twins, Fixture fixture) {
  for (const ScratchDir* dir : {&twins.native, &twins.windows}) {
    if (fixture == Fixture::kExamples)
      CopyExamples(*dir);
    else
      WriteTricky(*dir);
  }
}

// Every file under `root`, by its path from there; folders end in '/'.
void CollectTree(const std::string& root, const std::string& prefix,
                 std::map<std::string, std::string>& files) {
  for (const std::string& name : ListDir(root + "/" + prefix)) {
    const std::string path = prefix + name;
    struct stat info;
    ASSERT_EQ(stat((root + "/" + path).c_str(), &info), 0) << path;
    if (S_ISDIR(info.st_mode)) {
      files[path + "/"] = "";
      CollectTree(root, path + "/", files);
    } else {
      files[path] = ReadFileBytes(root + "/" + path);
    }
  }
}

std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> files;
  CollectTree(root, "", files);
  return files;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; !from.empty() && (at = text.find(from, at)) != std::string::npos;
       at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// One run of a program on both sides. The Windows side may be given other
// arguments (its own spelling of a path); `names` then says how each native
// name in the messages reads there.
struct Call {
  const char* program;  // "exportstrings" or "importstrings"
  std::vector<std::string> args;
  std::vector<std::string> windowsArgs = {};  // empty: `args`
  std::string folder = "";                    // under each twin, where both run
  std::vector<std::pair<std::string, std::string>> names = {};
};

std::string NativeProgram(const Call& call) {
  return std::string(call.program) == "exportstrings" ? kExporter : kImporter;
}

std::string WindowsProgram(const Call& call) {
  return std::string(call.program) == "exportstrings" ? WindowsExporter() : WindowsImporter();
}

// The native run's text as the Windows run gives it.
std::string AsOnWindows(std::string text, const Call& call) {
  for (const auto& name : call.names)
    text = Replaced(text, name.first, name.second);
  return text;
}

// Runs `call` on both sides and expects the same: exit status, standard
// output byte for byte (it carries PO and XLIFF), standard error byte for
// byte but for its line ends (a text stream on Windows: CR LF), and the
// same files with the same bytes. Returns the native run.
RunResult ExpectSameRun(const Twins& twins, const Call& call) {
  const std::string where = call.folder.empty() ? "" : "/" + call.folder;
  RunResult native = RunProgram(NativeProgram(call), call.args, twins.native.path + where);
  RunResult windows = RunWine(WindowsProgram(call),
                              call.windowsArgs.empty() ? call.args : call.windowsArgs,
                              twins.windows.path + where, kRunSeconds);
  const std::string what = std::string(call.program) + " " + testing::PrintToString(call.args);
  EXPECT_EQ(windows.status, native.status) << what << "\n" << native.err << windows.err;
  EXPECT_EQ(windows.out, AsOnWindows(native.out, call)) << what;
  EXPECT_EQ(windows.err, Replaced(AsOnWindows(native.err, call), "\n", "\r\n")) << what;
  EXPECT_EQ(Tree(twins.windows.path), Tree(twins.native.path)) << what;
  return native;
}

TEST_F(WineTranslatorsTest, ExportsTheSameFiles) {
  const std::vector<std::vector<std::string>> exports = {
      {"fre"},
      {"--format", "xliff", "fre"},
      {"-o", "ger.xliff", "ger"},
      {"-o", "-", "ita"},
      {"--format=xliff", "-o", "-", "spa"},
      {"--template"},
      {"--template", "-o", "template.xlf"},
      {"--reference", "fre", "-o", "from-french.po", "eng"},
  };
  for (Fixture fixture : {Fixture::kExamples, Fixture::kTricky}) {
    Twins twins;
    WriteFixture(twins, fixture);
    for (const std::vector<std::string>& args : exports) {
      SCOPED_TRACE(testing::PrintToString(args));
      RunResult run = ExpectSameRun(twins, {"exportstrings", args});
      EXPECT_EQ(run.status, 0) << run.err;
    }
  }
}

// Help, version, usage and I/O errors, in the same words.
TEST_F(WineTranslatorsTest, TheCommandLineAsOnLinux) {
  Twins twins;
  WriteFixture(twins, Fixture::kTricky);
  twins.MakeFolder("taken.po");
  const std::vector<Call> calls = {
      {"exportstrings", {"--help"}},
      {"exportstrings", {"-V"}},
      {"exportstrings", {"--format", "csv", "fre"}},
      {"exportstrings", {"--reference", "pol", "fre"}},
      {"exportstrings", {"-o", "missing/fre.po", "fre"}},
      {"exportstrings", {"-o", "taken.po", "fre"}},
      {"importstrings", {"-h"}},
      {"importstrings", {"--version"}},
      {"importstrings", {"--bogus", "fre.po"}},
      {"importstrings", {"missing.po"}},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(testing::PrintToString(call.args));
    ExpectSameRun(twins, call);
  }
}

TEST_F(WineTranslatorsTest, ImportsToTheSameBytes) {
  struct Case {
    const char* name;
    Fixture fixture;
    // Edits as a translation tool makes them (translation_tool.py's
    // arguments, FILE for the file), in the native folder's file; the
    // Windows folder gets the same bytes.
    std::vector<std::vector<std::string>> edits;
    std::u16string referenceFrom, referenceTo;  // a change to strings.eng after the export
    std::vector<std::string> options;
    int status;
  };
  const std::vector<Case> cases = {
      {"an untouched export", Fixture::kExamples, {}, u"", u"", {}, 0},
      {"an untouched export of the tricky strings", Fixture::kTricky, {}, u"", u"", {}, 0},
      {"an edited unit", Fixture::kExamples,
       {{"set", "FILE", "MENU_QUIT", "Quitter le jeu"}}, u"", u"", {}, 0},
      {"edited units of the tricky strings", Fixture::kTricky,
       {{"set", "FILE", "MENU_START", "Nouveau jeu\n\\o/"},
        {"set", "FILE", "DOLLAR", "$ est une valeur"},
        {"set", "FILE", "CAF\xC3\x89", "Caf\xC3\xA9 cr\xC3\xA8me \xE2\x98\x95"}},
       u"", u"", {}, 0},
      {"a stale unit", Fixture::kTricky, {{"set", "FILE", "PATH", "Sauvegardes"}},
       u"Saves\\\\slot1.sav", u"Saved games", {}, 1},
      {"a stale unit, accepted", Fixture::kTricky, {{"set", "FILE", "PATH", "Sauvegardes"}},
       u"Saves\\\\slot1.sav", u"Saved games", {"--accept-stale"}, 0},
      {"a fuzzy unit", Fixture::kTricky,
       {{"set", "FILE", "SPACES", "  rembourr\xC3\xA9  "}, {"fuzzy", "FILE", "SPACES"}},
       u"", u"", {}, 1},
  };
  for (const Case& c : cases) {
    for (const char* file : {"fre.po", "fre.xlf"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + file);
      Twins twins;
      WriteFixture(twins, c.fixture);
      const std::string before = ReadFileBytes(twins.native.File("strings.fre"));
      ASSERT_EQ(ExpectSameRun(twins, {"exportstrings", {"-o", file, "fre"}}).status, 0);
      for (std::vector<std::string> edit : c.edits) {
        edit[1] = file;
        Tool(edit, twins.native);
      }
      twins.Copy(file);
      if (!c.referenceFrom.empty()) {
        const std::string english = ReadFileBytes(twins.native.File("strings.eng"));
        const std::string from = Utf16Bytes(c.referenceFrom);
        ASSERT_NE(english.find(from), std::string::npos);
        twins.Write("strings.eng", Replaced(english, from, Utf16Bytes(c.referenceTo)));
      }
      std::vector<std::string> args = c.options;
      args.push_back(file);
      RunResult run = ExpectSameRun(twins, {"importstrings", args});
      EXPECT_EQ(run.status, c.status) << run.err;
      // Only an edit that was taken changes the language's file.
      const bool taken = !c.edits.empty() && c.status == 0;
      EXPECT_EQ(ReadFileBytes(twins.native.File("strings.fre")) != before, taken);
    }
  }
}

const std::string kPoHead =
    "msgid \"\"\nmsgstr \"\"\n\"Language: fr\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
const std::string kXliffHead =
    "<?xml version=\"1.0\"?>\n<xliff version=\"1.2\">\n<file target-language=\"fr\"><body>\n";

// Bad input: the place and the reason, exit 2, and the language's file untouched.
TEST_F(WineTranslatorsTest, BadInputIsReportedWithItsPlace) {
  struct Case {
    const char* file;
    std::string bytes;
    std::string error;  // the first line of the messages
  };
  const std::vector<Case> cases = {
      {"fre.po", kPoHead + "msgctxt \"MENU_START\"\nmsgid \"New Game\"\n",
       "fre.po:7:1: error: missing 'msgstr' section"},
      {"fre.po", kPoHead + "msgctxt \"MENU_START\"\nmsgid \"New Game\"\nmsgstr \"Nouveau\n",
       "fre.po:8:16: error: end-of-line within string"},
      {"fre.po", kPoHead + "msgctxt \"SCORE\"\nmsgid \"x\"\nmsgstr \"y\"\n\nmsgctxt \"SCORE\"\nmsgid \"x\"\nmsgstr \"z\"\n",
       "fre.po:11:1: error: duplicate message definition"},
      // A Ctrl-Z ends a file only for a text-mode read.
      {"fre.po", kPoHead + "msgctxt \"MENU_START\"\nmsgid \"New Game\"\nmsgstr \"a\x1A\n",
       "fre.po:8:11: error: end-of-line within string"},
      {"fre.xlf", kXliffHead + "<trans-unit id=\"A\"><source>x</source>\n<target>y</trget>",
       "fre.xlf:5:12: error: malformed XML: Start-end tags mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Twins twins;
    WriteFixture(twins, Fixture::kTricky);
    twins.Write(c.file, c.bytes);
    RunResult run = ExpectSameRun(twins, {"importstrings", {c.file}});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.error);
    EXPECT_EQ(ReadFileBytes(twins.windows.File("strings.fre")), SourceFileBytes(kTrickyFrench));
  }
}

// PO files as other tools write them: in other character sets, which go
// through the library's lexer with the conversion beneath it (Latin-1, and
// Shift_JIS, whose second bytes can be a backslash that only a lexer that
// sees the characters tells from an escape), and with CR LF line ends.
TEST_F(WineTranslatorsTest, PoFilesAsOtherToolsWriteThem) {
  struct Case {
    const char* charset;
    std::string translation;  // the msgstr's bytes in that character set
    const char* lineEnd;
  };
  const std::vector<Case> cases = {
      {"ISO-8859-1", "Nouvelle partie d'\xE9t\xE9", "\n"},
      {"SHIFT_JIS", "\x83\x5C\x83\x74\x83\x67", "\n"},  // ソフト
      {"SHIFT_JIS", "\x83\x5C", "\n"},                  // ソ, its 0x5C before the closing quote
      {"UTF-8", "Nouvelle partie d'\xC3\xA9t\xC3\xA9", "\r\n"},
      {"ISO-8859-1", "Nouvelle partie d'\xE9t\xE9", "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + (c.lineEnd[0] == '\r' ? ", CR LF" : ""));
    Twins twins;
    WriteFixture(twins, Fixture::kTricky);
    const std::string po = "msgid \"\"\nmsgstr \"\"\n\"Language: fr\\n\"\n"
                           "\"Content-Type: text/plain; charset=" + std::string(c.charset) + "\\n\"\n\n"
                           "#. a note\n#: strings.eng:5\n"
                           "msgctxt \"MENU_START\"\nmsgid \"New Game\"\nmsgstr \"" + c.translation + "\"\n";
    twins.Write("fre.po", Replaced(po, "\n", c.lineEnd));
    ExpectSameRun(twins, {"importstrings", {"fre.po"}});
  }
}

// Paths as Windows users give them: backslashes, drive letters, `..`, and a
// folder name outside ASCII, for the files and as the folder the programs run in.
TEST_F(WineTranslatorsTest, WindowsPaths) {
  Twins twins;
  WriteFixture(twins, Fixture::kTricky);
  twins.MakeFolder(kFolder);
  DriveLink drive(twins.windows.path);
  ASSERT_NE(drive.drive, 0) << "no free drive letter in " << WineDriveLinks();
  const std::string letter = std::string(1, drive.drive) + ":\\";
  const std::string po = kFolder + "/fre.po";
  const std::string windowsPo = kFolder + "\\fre.po";
  const std::vector<Call> calls = {
      {"exportstrings", {"-o", po, "fre"}, {"-o", windowsPo, "fre"}},
      {"exportstrings", {"-o", twins.native.File(kFolder + "/fre.xlf"), "fre"},
       {"-o", letter + kFolder + "\\fre.xlf", "fre"}},
      {"importstrings", {po}, {windowsPo}, "", {{po, windowsPo}}},
      {"importstrings", {twins.native.File(kFolder + "/fre.xlf")}, {letter + kFolder + "\\fre.xlf"},
       "", {{twins.native.File(kFolder + "/fre.xlf"), letter + kFolder + "\\fre.xlf"}}},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(testing::PrintToString(call.windowsArgs));
    EXPECT_EQ(ExpectSameRun(twins, call).status, 0);
  }
  // A bad file there: its path in the message as the user gave it, also from
  // the folder itself (where the sources are copied for that run).
  twins.Write(po, kPoHead + "msgctxt \"MENU_START\"\nmsgid \"New Game\"\n");
  twins.Write(kFolder + "/strings.eng", SourceFileBytes(kTrickyEnglish));
  const std::string up = "../" + po;
  const std::string windowsUp = "..\\" + windowsPo;
  for (const Call& call :
       {Call{"importstrings", {po}, {windowsPo}, "", {{po, windowsPo}}},
        Call{"importstrings", {twins.native.File(po)}, {letter + windowsPo}, "",
             {{twins.native.File(po), letter + windowsPo}}},
        Call{"importstrings", {up}, {windowsUp}, kFolder, {{up, windowsUp}}}}) {
    SCOPED_TRACE(testing::PrintToString(call.windowsArgs));
    RunResult run = ExpectSameRun(twins, call);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), call.args[0] + ":7:1: error: missing 'msgstr' section");
  }

  // Run in the folder of that name: the sources are found, the files written there.
  Twins inside;
  inside.MakeFolder(kFolder);
  for (const ScratchDir* dir : {&inside.native, &inside.windows}) {
    WriteFileBytes(dir->File(kFolder + "/strings.eng"), SourceFileBytes(kTrickyEnglish));
    WriteFileBytes(dir->File(kFolder + "/strings.fre"), SourceFileBytes(kTrickyFrench));
  }
  EXPECT_EQ(ExpectSameRun(inside, {"exportstrings", {"fre"}, {}, kFolder}).status, 0);
  Tool({"set", kFolder + "/fre.po", "MENU_START", "Nouveau jeu"}, inside.native);
  inside.Copy(kFolder + "/fre.po");
  EXPECT_EQ(ExpectSameRun(inside, {"importstrings", {"fre.po"}, {}, kFolder}).status, 0);
}

// What a console window shows: the messages' characters, whatever the
// console's code page, as the native program writes them.
TEST_F(WineTranslatorsTest, TheConsoleShowsTheMessages) {
  Twins twins;
  WriteFixture(twins, Fixture::kTricky);
  twins.MakeFolder(kFolder);
  const std::string po = kFolder + "/fre.po";
  const std::string windowsPo = kFolder + "\\fre.po";
  ASSERT_EQ(RunProgram(kExporter, {"-o", po, "fre"}, twins.native.path).status, 0);
  // A stale unit of an identifier outside ASCII, in a folder of that kind.
  Tool({"set", po, "CAF\xC3\x89", "Caf\xC3\xA9 cr\xC3\xA8me"}, twins.native);
  Tool({"source", po, "CAF\xC3\x89", "Caf\xC3\xA9 \xE2\x98\x95"}, twins.native);
  twins.Copy(po);
  RunResult native = RunProgram(kImporter, {po}, twins.native.path);
  ASSERT_EQ(native.status, 1);
  ASSERT_NE(native.err.find("'CAF\xC3\x89'"), std::string::npos) << native.err;
  RunResult shown = RunWine(WindowsHelper(), {"console", WindowsImporter(), windowsPo},
                            twins.windows.path, kRunSeconds);
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, Replaced(native.err + native.out, po, windowsPo) + "exit 1\n");
}

}  // namespace

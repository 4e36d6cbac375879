// The shared command-line conventions: getopt_long's forms of options and
// values, the common options, operands, and the layout of --help.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/progress.h"

namespace {

// A program with a flag, a valued option with a short name and one without.
struct Parsed {
  // The underscore is there because `template` is a keyword.
  bool template_ = false;
  std::string output;
  // Starts at the same "eng" that Parse hands to LanguageOption, so a line without --reference
  // leaves it as it is.
  std::string reference = "eng";
  Arguments arguments;
  bool help = false;
  bool version = false;
  // Empty when the line was accepted, otherwise the message for the user.
  std::string problem;
};

// `words` leaves out the program's name. The options are tied to the fields of `parsed`, so
// parsing fills them directly; `quiet` decides whether the program offers -q at all.
Parsed Parse(std::vector<std::string> words, bool quiet = true) {
  Parsed parsed;
  const Program program{"prog",
                        "[options] LANG",
                        "Does things.\n",
                        {FlagOption('t', "template", "a template", parsed.template_),
                         TextOption('o', "output", "FILE", "write FILE", parsed.output, "a file"),
                         LanguageOption("reference", "the reference", parsed.reference, "eng")},
                        "Exit status: 0.\n",
                        quiet};
  // The name takes the place of argv[0], ahead of the real arguments. It must go in before any
  // pointer is taken, since inserting moves the strings.
  words.insert(words.begin(), "prog");
  // These point into `words`, a copy that belongs to this call, so they stay valid until the parse
  // is over.
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(&word[0]);
  parsed.problem = ParseCommandLine(program, static_cast<int>(argv.size()), argv.data(),
                                    parsed.arguments, parsed.help, parsed.version);
  return parsed;
}

// In -toout.po the flag t takes no value, so reading goes on to o, which takes the rest of the
// word: out.po. The row that begins with fre shows that an operand does not end the options.
TEST(CommandLineTest, ValuesJoinedOrApart) {
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"-oout.po", "fre"},
                                             {"-o", "out.po", "fre"},
                                             {"--output=out.po", "fre"},
                                             {"--output", "out.po", "fre"},
                                             {"fre", "-o", "out.po"},
                                             {"-to", "out.po", "fre"},
                                             {"-toout.po", "fre"}}) {
    SCOPED_TRACE(testing::PrintToString(words));
    const Parsed parsed = Parse(words);
    EXPECT_EQ(parsed.problem, "");
    EXPECT_EQ(parsed.output, "out.po");
    EXPECT_EQ(parsed.arguments.operands, std::vector<std::string>{"fre"});
  }
  // A value that starts with '-' is a value, joined or apart.
  EXPECT_EQ(Parse({"-o", "-", "fre"}).output, "-");
  // Read as an option, -x would be unknown; straight after --output it is taken as the value.
  EXPECT_EQ(Parse({"--output", "-x"}).output, "-x");
  EXPECT_EQ(Parse({"--output="}).output, "");
}

TEST(CommandLineTest, FlagsTogetherAndTheCommonOptions) {
  // One word can carry a program's own flag and a common one: t sets a field of the test, q goes
  // to Arguments.
  Parsed parsed = Parse({"-tq", "-V"});
  EXPECT_EQ(parsed.problem, "");
  EXPECT_TRUE(parsed.template_);
  EXPECT_TRUE(parsed.arguments.quiet);
  EXPECT_TRUE(parsed.version);
  EXPECT_FALSE(parsed.help);
  EXPECT_TRUE(Parse({"-h"}).help);
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_TRUE(Parse({"--version"}).version);
  EXPECT_TRUE(Parse({"--quiet"}).arguments.quiet);
  // A program that does not offer quiet refuses -q like any letter it does not know.
  EXPECT_EQ(Parse({"-q"}, false).problem, "unknown option '-q'");
}

TEST(CommandLineTest, OperandsAndTheEndOfOptions) {
  // A lone "-" is an operand on both sides of "--". The first "--" is dropped, and what follows is
  // kept word for word, even where it looks like an option.
  Parsed parsed = Parse({"-", "a", "--", "-o", "--help", "-"});
  EXPECT_EQ(parsed.problem, "");
  EXPECT_EQ(parsed.arguments.operands,
            (std::vector<std::string>{"-", "a", "-o", "--help", "-"}));
  EXPECT_EQ(parsed.output, "");
  EXPECT_FALSE(parsed.help);
}

TEST(CommandLineTest, UsageErrors) {
  // The messages name only the part at fault: -tx blames -x, and --bogus=1 is shown without its
  // value. --outp is refused because long names must be written in full, while getopt_long by
  // itself would accept the short form.
  const struct {
    std::vector<std::string> words;
    const char* problem;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-tx"}, "unknown option '-x'"},
      {{"--outp", "x"}, "unknown option '--outp'"},
      {{"-o"}, "-o needs a file"},
      {{"--output"}, "--output needs a file"},
      {{"--template=yes"}, "--template takes no value"},
      {{"--help=1"}, "--help takes no value"},
      {{"--reference"}, "--reference needs a language"},
      {{"--reference=a/b"}, "--reference needs a language extension such as eng, not 'a/b'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(Parse(c.words).problem, c.problem);
  }
}

// Every program takes a language extension by this one test.
TEST(CommandLineTest, LanguageExtensions) {
  // Dots are fine within a name, and so are three alone; just "." and ".." are refused, along with
  // the empty string and anything holding a slash or backslash.
  for (const char* good : {"eng", "fre", "pt_BR", "x", "ENG", "e.g", "..."})
    EXPECT_TRUE(IsLanguageExtension(good)) << good;
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/", "../eng"})
    EXPECT_FALSE(IsLanguageExtension(bad)) << bad;
}

TEST(CommandLineTest, HelpListsEveryOptionInOneColumn) {
  bool flag = false;
  std::string value;
  // Poll has no short name, so its line is indented to keep the long names aligned, and its
  // two-line description tests the indent of the second line.
  const Program program{"prog",
                        "[options] FILE...",
                        "Does things.\n",
                        {FlagOption(0, "poll", "look again\nand again", flag),
                         TextOption('o', "output", "FILE", "write FILE", value)},
                        "Exit status: 0.\n",
                        true};
  // The widest entry, "  -o, --output FILE", has 19 characters; two spaces more put every
  // description at column 21, counted from 0. The last three options are added by HelpText, not
  // listed in the program.
  EXPECT_EQ(HelpText(program),
            "Usage: prog [options] FILE...\n"
            "Does things.\n"
            "\n"
            "Options:\n"
            "      --poll         look again\n"
            "                     and again\n"
            "  -o, --output FILE  write FILE\n"
            "  -q, --quiet        show only errors: no progress, counts or warnings\n"
            "  -h, --help         show this help\n"
            "  -V, --version      show the version\n"
            "\n"
            "Exit status: 0.\n");
}

TEST(CommandLineTest, OutputsAsMessagesNameThem) {
  // Quotes mark a file's name; the stream goes without them.
  EXPECT_EQ(ShownOutputName("-"), "standard output");
  EXPECT_EQ(ShownOutputName("fre.po"), "'fre.po'");
}

// Under ctest standard error is a pipe: no progress there.
TEST(ProgressTest, SilentWhereStandardErrorIsNoTerminal) {
  if (StandardErrorIsTerminal())
    GTEST_SKIP() << "standard error is a terminal here";
  Progress progress("prog", false);
  // A step is reported first, as the check is that even then nothing has been shown.
  progress.Step("working");
  EXPECT_FALSE(progress.shown());
}

}  // namespace

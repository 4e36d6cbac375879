// The option parser, --help's layout and the usage and version texts.
#include "cli/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/progress.h"
#include "version.h"

namespace {

// What every program takes besides its own options.
struct CommonFlags {
  bool help = false;
  bool version = false;
  bool quiet = false;
};

// The program's options followed by the common ones.
std::vector<Option> AllOptions(const Program& program, CommonFlags& flags) {
  // Works on a copy, with the common options last: the searches return the first match, so a
  // program's own option wins over a common one of the same name. The flag options keep references
  // into `flags`, which must outlive the returned list.
  std::vector<Option> all = program.options;
  if (program.quiet)
    all.push_back(FlagOption('q', "quiet", "show only errors: no progress, counts or warnings",
                             flags.quiet));
  all.push_back(FlagOption('h', "help", "show this help", flags.help));
  all.push_back(FlagOption('V', "version", "show the version", flags.version));
  return all;
}

const Option* FindLong(const std::vector<Option>& options, const std::string& name) {
  // Names must match in full; abbreviations are not accepted. Options without a long name are
  // skipped, so "--=x" finds nothing. The pointer stays valid only while the vector is unchanged.
  for (const Option& option : options)
    if (!option.longName.empty() && option.longName == name)
      return &option;
  return nullptr;
}

const Option* FindShort(const std::vector<Option>& options, char name) {
  for (const Option& option : options)
    if (option.shortName != 0 && option.shortName == name)
      return &option;
  return nullptr;
}

// "--output" or "-o": the option as the user wrote it.
std::string Spelled(const Option& option, bool asLong) {
  return asLong ? "--" + option.longName : std::string("-") + option.shortName;
}

// "-o, --output FILE" or "    --poll": the option's column in --help.
std::string Synopsis(const Option& option) {
  // Two blanks stand in for a missing short name, so that the long names line up in one column.
  std::string text = option.shortName ? std::string("-") + option.shortName : "  ";
  if (!option.longName.empty())
    text += (option.shortName ? ", --" : "  --") + option.longName;
  if (!option.valueName.empty())
    text += " " + option.valueName;
  return text;
}

}  // namespace

Option FlagOption(char shortName, const std::string& longName, const std::string& help,
                  bool& target) {
  // The empty value name is what marks the option as a flag for the parser. The lambda writes
  // through a reference, so `target` must outlive the option; the empty string it returns means
  // success.
  return Option{shortName, longName, "", help, [&target](const std::string&) {
                  target = true;
                  return std::string();
                }};
}

Option TextOption(char shortName, const std::string& longName, const std::string& valueName,
                  const std::string& help, std::string& target, const std::string& what) {
  return Option{shortName, longName, valueName, help,
                [&target](const std::string& value) {
                  target = value;
                  return std::string();
                },
                what};
}

bool IsLanguageExtension(const std::string& language) {
  // The extension becomes part of a file name, so path separators and the two directory names are
  // refused: "fre" passes, "../fre" does not.
  return !language.empty() && language.find_first_of("/\\") == std::string::npos &&
         language != "." && language != "..";
}

Option LanguageOption(const std::string& longName, const std::string& help,
                      std::string& target, const std::string& example, bool* given) {
  return Option{0, longName, "LANG", help,
                [&target, longName, example, given](const std::string& value) {
                  // A refused value leaves both `target` and `given` as they were. The message is
                  // returned to the parser, which stops there.
                  if (!IsLanguageExtension(value))
                    return "--" + longName + " needs a language extension such as " + example +
                           ", not '" + value + "'";
                  target = value;
                  if (given)
                    *given = true;
                  return std::string();
                },
                "a language"};
}

std::string ParseCommandLine(const Program& program, int argc, char** argv,
                             Arguments& arguments, bool& help, bool& version) {
  // Declared before the options, which hold references to it.
  CommonFlags flags;
  const std::vector<Option> options = AllOptions(program, flags);
  bool optionsEnded = false;
  for (int at = 1; at < argc; ++at) {
    const std::string argument = argv[at];
    // An empty argument and a lone "-" are operands too, and after "--" so is everything else,
    // even "-x". Operands and options may be mixed in any order.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      arguments.operands.push_back(argument);  // "-" among them
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::string problem;
    if (argument[1] == '-') {
      // --name, --name=VALUE or --name VALUE
      const size_t equals = argument.find('=');
      // For "--output=a=b" the first equals sign is at 8, so the name is the 6 characters from
      // index 2 and the value is "a=b". Without a sign, npos takes the rest of the argument.
      const std::string name = argument.substr(2, equals == std::string::npos ? equals : equals - 2);
      const Option* option = FindLong(options, name);
      if (!option)
        return "unknown option '" + argument.substr(0, equals) + "'";
      std::string value;
      if (option->valueName.empty()) {
        // Tests for the sign and not for the text after it, so "--quiet=" is refused as well.
        if (equals != std::string::npos)
          return "--" + name + " takes no value";
      } else if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (at + 1 < argc) {
        // The next argument is taken as it stands, even if it begins with a dash, and the
        // increment keeps the outer loop from reading it again.
        value = argv[++at];
      } else {
        return "--" + name + " needs " + option->what;
      }
      problem = option->take(value);
    } else {
      // -x, -xVALUE, -x VALUE, and flags together: -qx VALUE
      for (size_t i = 1; i < argument.size() && problem.empty(); ++i) {
        const Option* option = FindShort(options, argument[i]);
        if (!option)
          return std::string("unknown option '-") + argument[i] + "'";
        // A flag uses up one letter and the loop goes on with the next. An option with a value
        // ends the group, since the rest of the argument or the next argument belongs to it: in
        // "-qofile", if o takes a value, that value is "file".
        if (option->valueName.empty()) {
          problem = option->take("");
          continue;
        }
        std::string value;
        if (i + 1 < argument.size())
          value = argument.substr(i + 1);
        else if (at + 1 < argc)
          value = argv[++at];
        else
          return Spelled(*option, false) + " needs " + option->what;
        problem = option->take(value);
        break;
      }
    }
    if (!problem.empty())
      return problem;
  }
  // The common flags reach the caller only after the whole line has parsed. On a problem they are
  // not copied, though operands and option targets may already be filled.
  help = flags.help;
  version = flags.version;
  arguments.quiet = flags.quiet;
  return "";
}

std::string HelpText(const Program& program) {
  CommonFlags flags;
  const std::vector<Option> options = AllOptions(program, flags);
  size_t width = 0;
  for (const Option& option : options)
    width = std::max(width, Synopsis(option).size());
  // Two blanks before the widest synopsis and two after it; the resize below pads each line to
  // this width and never cuts one.
  const std::string indent(2 + width + 2, ' ');
  std::string text = std::string("Usage: ") + program.name + " " + program.usage + "\n" +
                     program.description + "\nOptions:\n";
  for (const Option& option : options) {
    std::string line = "  " + Synopsis(option);
    line.resize(indent.size(), ' ');
    size_t start = 0;
    for (;;) {
      const size_t end = option.help.find('\n', start);
      // A line feed in the help text starts a new line under the help column. On the last piece
      // `end` is npos, and the large length that results makes substr take all that remains.
      text += (start == 0 ? line : indent) + option.help.substr(start, end - start) + "\n";
      if (end == std::string::npos)
        break;
      start = end + 1;
    }
  }
  return text + "\n" + program.epilogue;
}

int RunProgram(const Program& program, int argc, char** argv,
               const std::function<int(const Arguments&)>& work) {
  Arguments arguments;
  bool help = false;
  bool version = false;
  const std::string problem = ParseCommandLine(program, argc, argv, arguments, help, version);
  // A problem is reported before help is considered, so a bad option next to --help still ends in
  // the usage error. When both are given, help goes before version.
  if (!problem.empty())
    return UsageError(program.name, problem);
  if (help) {
    WriteTo(stdout, HelpText(program));
    return 0;
  }
  if (version) {
    WriteTo(stdout, std::string(program.name) + " " + kProjectVersion + "\n");
    return 0;
  }
  return work(arguments);
}

void WriteError(const std::string& text) {
  ClearProgress();
  WriteTo(stderr, text);
}

int UsageError(const char* program, const std::string& message) {
  WriteError( std::string(program) + ": " + message + "\nTry '" + program + " --help'.\n");
  return 2;
}

int Failure(const char* program, const std::string& message) {
  WriteError( std::string(program) + ": " + message + "\n");
  return 2;
}

std::string ShownOutputName(const std::string& name) {
  return name == kStandardOutputOperand ? "standard output" : "'" + name + "'";
}

bool WriteStandardOutput(const std::string& bytes, std::string& reason) {
  // Cleared so that an error left over from an earlier call is not given as the reason.
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  // Saved at once, because the flush below may change errno.
  const int writeError = errno;
  // fwrite may only fill the stream's buffer, so an error such as a full disk can first appear at
  // the flush. Empty `bytes` count as written and are still flushed.
  if (written && std::fflush(stdout) == 0)
    return true;
  const int error = writeError != 0 ? writeError : errno;
  reason = error != 0 ? std::strerror(error) : "the write failed";
  return false;
}

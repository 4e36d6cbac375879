// buildstrings: converts the source string files of the current directory
// into binary string tables.
#include "console/console.h"
#include "driver/buildstrings.h"

int main(int argc, char** argv) {
  ConsoleInit();
  int result = RunBuildStrings(argc, argv);
  ConsoleFlush();
  return result;
}

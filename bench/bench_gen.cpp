// bench_gen: writes a benchmark folder with strings.eng (the source string
// file) and peer.po (the same strings for msgfmt).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/generate.h"

namespace {

// Turns an entry count, a folder and an optional seed into two benchmark files. One generated list
// feeds both writers, so the files hold the same strings in the same order. The first failed write
// ends the run with exit code 1; a wrong number of arguments or a rejected entry count gives 2
// before anything is created.
bool WriteWhole(const std::string& path, const std::string& bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "bench_gen: cannot create %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose stands on the left so that the file is closed even after a short write; its own failure
  // counts too.
  ok = std::fclose(out) == 0 && ok;
  if (!ok)
    std::fprintf(stderr, "bench_gen: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: bench_gen ENTRIES FOLDER [SEED]\n");
    return 2;
  }
  char* end = nullptr;
  unsigned long long count = std::strtoull(argv[1], &end, 10);
  if (*end != '\0' || count > 100000000ull) {
    std::fprintf(stderr, "bench_gen: bad entry count '%s'\n", argv[1]);
    return 2;
  }
  unsigned long long seed = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 20261220ull;
  std::string folder = argv[2];
  std::vector<BenchString> strings = MakeBenchStrings(count, seed);
  if (!WriteWhole(folder + "/strings.eng", BenchSourceBytes(strings)))
    return 1;
  if (!WriteWhole(folder + "/peer.po", BenchPoText(strings)))
    return 1;
  return 0;
}

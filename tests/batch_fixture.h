// A folder for the batch on every core, shared by the native and the Windows
// end-to-end suites: large and small sources with files that cannot be
// opened, read as text or written among them.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_util.h"

// A source of `count` entries whose keys come in a shuffled order and whose
// values hold escapes, unknown ones too, and units above U+00FF; large
// enough, with a few hundred thousand units, that its parse, sort and write
// are shared out over the cores.
inline std::string LargeSource(int count, int seed) {
  std::u16string text = u"; strings\r\n";
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string((i * 7919 + seed) % count);
    const std::u16string key(number.begin(), number.end());
    text += (i % 3 ? u"STR_QUEST_" : u"STR_quest_") + key + u"\r\n";
    text += u"Value " + key + (i % 101 == 0 ? u" \\t" : u"") + (i % 7 == 0 ? u"\\n\u20AC" : u" \u00E9") +
            std::u16string(size_t(i % 40), u'x') + u"\r\n";
    if (i % 50 == 0)
      text += u"; section\r\n";
  }
  return SourceFileBytes(text + u"$\r\nSTR_AFTER\r\nnot read\r\n");
}

// One entry of the folder: its name and how to make it there.
struct FolderEntry {
  std::string name;
  std::function<void(const std::string& folder)> make;
};

inline FolderEntry SourceEntry(const std::string& name, const std::string& bytes) {
  return {name, [name, bytes](const std::string& folder) {
            WriteFileBytes(folder + "/" + name, bytes);
          }};
}

// The files of the batch, in the listing's order; with `danglingLink`, one
// is a link to a file that is not there.
inline std::vector<FolderEntry> BatchEntries(bool danglingLink) {
  const std::string large = LargeSource(40000, 1);
  std::vector<FolderEntry> entries = {
      SourceEntry("strings.a01", large),  // large first: the later ones wait for it
      SourceEntry("strings.a02", SourceFileBytes(u"STR_A\nA\\q\n$\n")),
      {"strings.a03", [](const std::string& folder) {  // a folder: cannot be opened
         ASSERT_EQ(mkdir((folder + "/strings.a03").c_str(), 0755), 0);
       }},
      SourceEntry("strings.a04", LargeSource(25000, 2)),
      {"strings.a05", [large](const std::string& folder) {  // its table cannot be written
         WriteFileBytes(folder + "/strings.a05", large);
         ASSERT_EQ(mkdir((folder + "/bstrings.a05").c_str(), 0755), 0);
       }},
      SourceEntry("strings.a06", "\xEF\xBB\xBF" "STR_A\r\nA\r\n"),  // UTF-8: not converted
      SourceEntry("strings.a08", ""),
      SourceEntry("strings.a09", SourceFileBytes(u"STR_B\nB\n$\n")),
      SourceEntry("strings.a10", LargeSource(30000, 3)),  // large last, after small ones
  };
  if (danglingLink) {
    entries.insert(entries.begin() + 6, {"strings.a07", [](const std::string& folder) {
                                          ASSERT_EQ(symlink("missing", (folder + "/strings.a07").c_str()), 0);
                                        }});
  }
  return entries;
}

// What a folder holds in the place of a table after a run: its bytes, or
// that it is a folder or missing.
inline std::string TableState(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0)
    return "missing";
  if (S_ISDIR(info.st_mode))
    return "a folder";
  return ReadFileBytes(path);
}

// The bytes that the table writer makes of a list of entries.
#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "table/string_table.h"

inline std::string TableBytes(const EntryList& aEntries) {
  FILE* stream = std::tmpfile();
  EXPECT_TRUE(WriteStringTableTo(stream, aEntries));
  std::string bytes;
  std::rewind(stream);
  for (int c; (c = std::fgetc(stream)) != EOF;)
    bytes.push_back(static_cast<char>(c));
  std::fclose(stream);
  return bytes;
}

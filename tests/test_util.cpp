// Portable parts of the test helpers.
#include "test_util.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "base/byte_order.h"
#include "base/whole_file.h"

// Turns values and UTF-16 text into byte strings and moves such strings to and from files,
// replacing what a file held before. File helpers throw when they cannot open or read a file, so a
// test stops there.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values)
    bytes.push_back(static_cast<char>(value));
  return bytes;
}

std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes;
  AppendUnits(bytes, text);
  return bytes;
}

std::string SourceFileBytes(const std::u16string& text) {
  return "\xFF\xFE" + Utf16Bytes(text);
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file)
    throw std::runtime_error("cannot write " + path);
}

void FillUpDisk(const std::string& path) {
  FILE* filler = std::fopen(path.c_str(), "wb");
  if (!filler)
    throw std::runtime_error("cannot create " + path);
  // Without stdio's buffer each block goes straight to the file system, so a full disk shows up in
  // the count that fwrite returns.
  std::setvbuf(filler, nullptr, _IONBF, 0);
  const std::string block(512, 'f');
  // A block written only in part also ends the loop, since its count is below 512.
  while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
  }
  std::fclose(filler);
}

std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  const FileStatus read = ReadWholeFile(path, bytes);
  if (!read)
    throw std::runtime_error("cannot read " + path + ": " + read.reason);
  return bytes;
}

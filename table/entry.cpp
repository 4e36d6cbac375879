// Building entry lists from strings: each string is copied to the end of the
// list's block with its terminator.
#include "table/entry.h"

#include <cstring>
#include <string>

namespace {

bool InBlock(const EntryList& list, const void* at) {
  const char* begin = reinterpret_cast<const char*>(list.block.data());
  const char* p = static_cast<const char*>(at);
  return !list.block.empty() && p >= begin && p < begin + 2 * list.block.size();
}

}  // namespace

bool AddEntry(EntryList& list, std::string_view key, std::u16string_view value) {
  // Strings from the list's own block would move when it grows: copy them first.
  if (InBlock(list, key.data()) || InBlock(list, value.data())) {
    const std::string keyCopy(key);
    const std::u16string valueCopy(value);
    return AddEntry(list, keyCopy, valueCopy);
  }
  // The key's bytes take whole units; the value starts on the next unit.
  const uint64_t keyUnits = key.size() / 2 + 1;
  const uint64_t start = list.block.size();
  if (2 * (start + keyUnits + value.size() + 1) > kTextBlockByteLimit)
    return false;
  list.block.resize(start + keyUnits + value.size() + 1);
  char16_t* at = list.block.data() + start;
  at[keyUnits - 1] = 0;  // the key's zero byte and, for an even length, its padding
  std::memcpy(at, key.data(), key.size());
  reinterpret_cast<char*>(at)[key.size()] = 0;
  std::memcpy(at + keyUnits, value.data(), 2 * value.size());
  at[keyUnits + value.size()] = 0;
  Entry entry;
  entry.keyOffset = static_cast<uint32_t>(2 * start);
  entry.keyLength = static_cast<uint32_t>(key.size());
  entry.valueOffset = static_cast<uint32_t>(2 * (start + keyUnits));
  entry.valueLength = static_cast<uint32_t>(value.size());
  list.entries.push_back(entry);
  return true;
}

EntryList::EntryList(
    std::initializer_list<std::pair<std::string_view, std::u16string_view>> list) {
  for (const auto& entry : list)
    AddEntry(*this, entry.first, entry.second);
}

bool SameEntries(const EntryList& a, const EntryList& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a.Key(i) != b.Key(i) || a.Value(i) != b.Value(i))
      return false;
  }
  return true;
}

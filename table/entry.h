// Entry: one string definition, as offsets into the block of its list, and
// EntryList, the block with the entries that refer into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An allocator whose vectors leave new elements uninitialised when they grow,
// so that a buffer about to be filled by a read is not zero-filled first.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  using std::allocator<T>::allocator;
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  template <class U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

// A key or value without the carriage return that a CR LF line end leaves at
// its end (lines end at the line feed alone); other text as it is.
template <class Text>
Text WithoutLineEnd(Text text) {
  if (!text.empty() && text.back() == '\r')
    text.remove_suffix(1);
  return text;
}

// The storage of a list's strings: 16-bit units, which also hold the keys'
// bytes. For a parsed source file it is the file's loaded text.
using TextBlock = std::vector<char16_t, UninitializedAllocator<char16_t>>;

// A block is addressed by 32-bit byte offsets.
const uint64_t kTextBlockByteLimit = uint64_t(1) << 32;

// One string definition: where its key and its value stand in the list's
// block. Offsets, not pointers, so that copies of a list stay valid.
struct Entry {
  uint32_t keyOffset = 0;    // byte offset of the key; a zero byte follows it
  uint32_t keyLength = 0;    // bytes of the key, none of them zero
  uint32_t valueOffset = 0;  // byte offset of the value, even; a zero unit follows it
  uint32_t valueLength = 0;  // 16-bit units of the value, none of them zero
};

// The entries of one file with the block their strings live in. The
// accessors give views into the block; they stay valid until the block is
// changed or the list is destroyed.
struct EntryList {
  TextBlock block;
  std::vector<Entry> entries;

  EntryList() = default;
  // A list of the given keys and values, in this order (see AddEntry).
  EntryList(std::initializer_list<std::pair<std::string_view, std::u16string_view>> list);

  size_t size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }

  std::string_view Key(const Entry& entry) const {
    return {reinterpret_cast<const char*>(block.data()) + entry.keyOffset, entry.keyLength};
  }
  std::u16string_view Value(const Entry& entry) const {
    return {block.data() + entry.valueOffset / 2, entry.valueLength};
  }
  std::string_view Key(size_t index) const { return Key(entries[index]); }
  std::u16string_view Value(size_t index) const { return Value(entries[index]); }
};

// Appends an entry with a copy of `key` and `value` (neither holding a zero)
// at the end of the list's block; they may be views into that block. False,
// with nothing added, when the block would outgrow its 32-bit offsets.
bool AddEntry(EntryList& list, std::string_view key, std::u16string_view value);

// True when both lists hold the same keys and values in the same order.
bool SameEntries(const EntryList& a, const EntryList& b);

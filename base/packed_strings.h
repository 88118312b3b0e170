#pragma once
// A list of strings kept end to end in one block of bytes: a list of
// 100,000 names costs a few allocations instead of one a name, and a list
// read from a file keeps the file's bytes as they were read.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/large_block.h"

namespace zantor {

class PackedStrings {
 public:
  using value_type = std::string_view;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    std::string_view operator*() const { return (*list_)[index_]; }
    const_iterator& operator++() { return ++index_, *this; }
    const_iterator operator++(int) { return {list_, index_++}; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.index_ == b.index_;
    }
    friend bool operator!=(const const_iterator& a, const const_iterator& b) {
      return a.index_ != b.index_;
    }

   private:
    friend class PackedStrings;
    const_iterator(const PackedStrings* list, size_t index)
        : list_(list), index_(index) {}
    const PackedStrings* list_ = nullptr;
    size_t index_ = 0;
  };

  PackedStrings() = default;
  PackedStrings(std::initializer_list<std::string_view> strings);
  /// The strings of a range, e.g. a std::vector<std::string>.
  template <class Iterator>
  PackedStrings(Iterator first, Iterator last) {
    for (; first != last; ++first) push_back(*first);
  }

  /// The lines of `text` that hold more than blanks and tabs, split as
  /// TStringList splits a text: at CR LF, a lone CR or a lone LF. A line
  /// keeps its blanks. A NUL byte stays in its line (a list must not end
  /// silently at one). `text` becomes the list's block, with no copy of its
  /// bytes.
  static PackedStrings NonBlankLines(LargeBytes text);
  /// The same of a copy of `text`.
  static PackedStrings NonBlankLines(std::string_view text) {
    return NonBlankLines(LargeBytes(text));
  }

  /// Adds a string at the end.
  void push_back(std::string_view string);
  /// Adds the strings of `other` at the end.
  void Append(const PackedStrings& other);
  /// Makes room for `count` more strings of `bytes` bytes in all. Adding a
  /// string may move the block: views taken before are then invalid.
  void Reserve(size_t count, size_t bytes);

  size_t size() const { return spans_.size(); }
  bool empty() const { return spans_.empty(); }
  std::string_view operator[](size_t index) const {
    const Span& span = spans_[index];
    return std::string_view(bytes_.data() + span.begin, span.size);
  }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  friend bool operator==(const PackedStrings& a, const PackedStrings& b);
  friend bool operator!=(const PackedStrings& a, const PackedStrings& b) {
    return !(a == b);
  }

 private:
  struct Span {
    size_t begin;
    size_t size;
  };
  // A long list's blocks are large ones: filling them costs few faults.
  LargeBytes bytes_;
  std::vector<Span, LargeBlockAllocator<Span>> spans_;
};

}  // namespace zantor

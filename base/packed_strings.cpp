#include "base/packed_strings.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/text.h"

namespace zantor {

PackedStrings::PackedStrings(std::initializer_list<std::string_view> strings) {
  size_t bytes = 0;
  for (std::string_view string : strings) bytes += string.size();
  Reserve(strings.size(), bytes);
  for (std::string_view string : strings) push_back(string);
}

PackedStrings PackedStrings::NonBlankLines(LargeBytes text) {
  PackedStrings list;
  list.bytes_ = std::move(text);
  const char* const data = list.bytes_.data();
  const size_t size = list.bytes_.size();
  // One slot per LF: exact for LF and CR LF breaks.
  list.spans_.reserve(CountByte(std::string_view(data, size), '\n') + 1);
  auto add = [&list, data](size_t begin, size_t end) {
    // Mostly the first byte tells.
    size_t first = begin;
    while (first < end && (data[first] == ' ' || data[first] == '\t')) ++first;
    if (first < end) list.spans_.push_back({begin, end - begin});
  };
  // Empty and blank lines are dropped, so every CR and every LF simply ends a
  // piece: the empty piece between the CR and the LF of a CR LF is no line. LFs
  // are found at memchr's speed, then the rarer CRs before each.
  for (size_t start = 0; start < size;) {
    const void* lf = std::memchr(data + start, '\n', size - start);
    const size_t lf_at =
        lf ? static_cast<size_t>(static_cast<const char*>(lf) - data) : size;
    while (const void* cr = std::memchr(data + start, '\r', lf_at - start)) {
      const size_t cr_at =
          static_cast<size_t>(static_cast<const char*>(cr) - data);
      add(start, cr_at);
      start = cr_at + 1;
    }
    add(start, lf_at);
    start = lf_at + 1;
  }
  return list;
}

void PackedStrings::push_back(std::string_view string) {
  spans_.push_back({bytes_.size(), string.size()});
  bytes_.append(string);
}

void PackedStrings::Append(const PackedStrings& other) {
  size_t bytes = 0;
  for (const Span& span : other.spans_) bytes += span.size;
  Reserve(other.size(), bytes);
  for (std::string_view string : other) push_back(string);
}

void PackedStrings::Reserve(size_t count, size_t bytes) {
  spans_.reserve(spans_.size() + count);
  bytes_.reserve(bytes_.size() + bytes);
}

bool operator==(const PackedStrings& a, const PackedStrings& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace zantor

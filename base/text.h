#pragma once
// Text helpers over byte strings in the system's 8-bit code page.
//
// Every text that reaches a job list is a byte string. Where the code page
// is a double-byte one (Shift-JIS and its kin), the second byte of a
// character can look like "\" or like a letter; these helpers never treat
// such a byte as a character of its own.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zantor {

/// The folder separator of the running platform.
#ifdef _WIN32
inline constexpr char kPathDelim = '\\';
#else
inline constexpr char kPathDelim = '/';
#endif

/// Tells which bytes lead a double-byte character in one code page.
class CodePage {
 public:
  virtual ~CodePage() = default;
  virtual bool IsLeadByte(unsigned char byte) const = 0;

  /// The running system's code page: the ANSI code page on Windows, the
  /// locale's character set elsewhere (read once, at the first call).
  static const CodePage& System();
  /// A code page without double-byte characters (Latin-1, UTF-8 and the like:
  /// in UTF-8 no byte of a multi-byte character is below 0x80).
  static const CodePage& SingleByte();
  /// Shift-JIS as Windows has it (code page 932).
  static const CodePage& Cp932();
  /// The code page for a Windows code page number or a character-set name
  /// ("932", "CP932", "SHIFT_JIS", "GBK", "BIG5", ...); SingleByte() for any
  /// other.
  static const CodePage& ByName(std::string_view name);

  /// No double-byte code page takes a byte below this one as the second
  /// byte of a character: "%", the quote, the blank and the digits always
  /// stand for themselves, also after a stray lead byte (a byte of another
  /// encoding, such as UTF-8 in a successor's template).
  static constexpr unsigned char kLowestSecondByte = 0x40;

  /// Length of the character that starts at `text[index]`: 2 for a lead
  /// byte followed by a byte that can be a second byte, else 1.
  size_t CharLength(std::string_view text, size_t index) const {
    return (IsLeadByte(static_cast<unsigned char>(text[index])) &&
            index + 1 < text.size() &&
            static_cast<unsigned char>(text[index + 1]) >= kLowestSecondByte)
               ? 2
               : 1;
  }
  /// Whether `text` ends on a character boundary (no lead byte left open).
  bool IsComplete(std::string_view text) const;
};

/// Position (counted from 1) of the first occurrence of `sub` in `text` that
/// starts on a character boundary; 0 when there is none or either is empty.
size_t Pos(std::string_view sub, std::string_view text,
           const CodePage& code_page = CodePage::System());

/// Index (from 0) of the first occurrence of `sub` in `text` that starts on
/// a character boundary at or after `from`, or npos. `from` must itself be a
/// character boundary.
size_t FindAtBoundary(std::string_view text, std::string_view sub, size_t from,
                      const CodePage& code_page = CodePage::System());

/// The path up to and including its last "\", "/" or ":"; empty when it has
/// none.
std::string ExtractFilePath(std::string_view path,
                            const CodePage& code_page = CodePage::System());

/// Everything after the last "\", "/" or ":" of the path; the whole path
/// when it has none.
std::string ExtractFileName(std::string_view path,
                            const CodePage& code_page = CodePage::System());

/// ExtractFileName(path, code_page) as a part of `path`, without a copy.
std::string_view FileNamePart(std::string_view path,
                              const CodePage& code_page = CodePage::System());

/// Where the last of the bytes `kBytes` stands in `text`; npos where none
/// does. Eight bytes at a time: every input name passes here, some more
/// than once. Bytes, not characters: the second byte of a double-byte
/// character counts too (FileNamePart knows the characters).
template <char... kBytes>
size_t FindLastOf(std::string_view text);

/// Whether a byte of `text` is below `limit` (at most 0x80), eight bytes
/// at a time.
bool AnyByteBelow(std::string_view text, unsigned char limit);

/// How many bytes of `text` are `byte`, eight at a time.
size_t CountByte(std::string_view text, char byte);

namespace text_words {

inline constexpr uint64_t kOnes = 0x0101010101010101u;
inline constexpr uint64_t kHighs = 0x8080808080808080u;

// The eight bytes at `at` as one word.
inline uint64_t Word(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Whether a byte of `word` is below `limit` (at most 0x80): exact as to
// whether there is one, not as to which.
constexpr bool AnyBelow(uint64_t word, unsigned char limit) {
  return ((word - kOnes * limit) & ~word & kHighs) != 0;
}

}  // namespace text_words

template <char... kBytes>
size_t FindLastOf(std::string_view text) {
  using namespace text_words;
  size_t end = text.size();
  // Words from the end, up to the first that holds one of the bytes: a
  // byte equal to one of them is zero in the word xor-ed with it.
  for (; end >= 8; end -= 8) {
    const uint64_t word = Word(text.data() + end - 8);
    if ((AnyBelow(word ^ (kOnes * static_cast<unsigned char>(kBytes)), 1) ||
         ...)) {
      break;
    }
  }
  for (; end > 0; --end) {
    const char c = text[end - 1];
    if (((c == kBytes) || ...)) return end - 1;
  }
  return std::string_view::npos;
}

inline size_t CountByte(std::string_view text, char byte) {
  using namespace text_words;
  const uint64_t pattern = kOnes * static_cast<unsigned char>(byte);
  const uint64_t low_bits = kOnes * 0x7F;
  const char* at = text.data();
  size_t size = text.size();
  size_t count = 0;
  for (; size >= 8; at += 8, size -= 8) {
    // Bytes equal to `byte` are zero in `x`; the high bit of every other
    // byte is set in `others`, exactly, as no sum carries into the next
    // byte. Those bits, moved to the bytes' low ends, are summed into the
    // top byte by one multiplication (a popcount instruction is not
    // something every processor has).
    const uint64_t x = Word(at) ^ pattern;
    const uint64_t others = (((x & low_bits) + low_bits) | x) & kHighs;
    count += 8 - static_cast<size_t>(((others >> 7) * kOnes) >> 56);
  }
  for (; size > 0; ++at, --size) count += *at == byte ? 1 : 0;
  return count;
}

inline bool AnyByteBelow(std::string_view text, unsigned char limit) {
  using namespace text_words;
  const char* at = text.data();
  size_t size = text.size();
  for (; size >= 8; at += 8, size -= 8) {
    if (AnyBelow(Word(at), limit)) return true;
  }
  for (; size > 0; ++at, --size) {
    if (static_cast<unsigned char>(*at) < limit) return true;
  }
  return false;
}

/// `utf8` appended to `out` with its letters in one case as Windows' file
/// systems compare names, which tell no case apart beyond ASCII either
/// ("Été" and "été" meet): each character of the Basic
/// Multilingual Plane in upper case, one for one, then ASCII letters in
/// lower case. False, with `out` as it was, where `utf8` is no valid UTF-8.
bool AppendFoldedCase(std::string& out, std::string_view utf8);

/// Plain decimal form: "-" before negative numbers, no leading zeros.
std::string IntToStr(int64_t value);

/// Converts a start number: blanks before the number are skipped, then an
/// optional "+" or "-", then decimal digits up to the end of the text, or a
/// hexadecimal number introduced by "$", "x", "X", "0x" or "0X" (at most
/// eight digits, read as a 32-bit pattern, so "$FFFFFFFF" is -1). Raises
/// EConvertError naming the text for anything else, an empty text included,
/// and for a decimal value outside the signed 32-bit range.
int32_t StrToInt(std::string_view text);

}  // namespace zantor

/*
 * Walks byte strings character by character for searches and path splitting, folds the case of
 * UTF-8 names, and reads and prints integers. The searches and path functions take their steps
 * from CodePage::CharLength, so they must start on a character boundary and go forward. Case
 * folding uses no CodePage: it decodes UTF-8 itself and takes upper-case forms from the platform's
 * UpperCase. The functions keep no state between calls; the code page objects they share are
 * constants.
 */
#include "base/text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "base/errors.h"

namespace zantor {
namespace {

// The constexpr constructor lets the constants below be initialized before any code runs, so other
// static initializers may use them.
class RangeCodePage final : public CodePage {
 public:
  // Lead bytes are [lo1, hi1] and [lo2, hi2]; an empty range has lo > hi.
  constexpr RangeCodePage(unsigned char lo1, unsigned char hi1,
                          unsigned char lo2, unsigned char hi2)
      : lo1_(lo1), hi1_(hi1), lo2_(lo2), hi2_(hi2) {}
  bool IsLeadByte(unsigned char b) const override {
    return (b >= lo1_ && b <= hi1_) || (b >= lo2_ && b <= hi2_);
  }

 private:
  unsigned char lo1_, hi1_, lo2_, hi2_;
};

// Both ranges are empty, so no byte is a lead byte and every CharLength is 1.
const RangeCodePage kSingleByte(1, 0, 1, 0);
// The gap 0xA0..0xDF must stay out: it holds the one-byte half-width katakana.
const RangeCodePage kCp932(0x81, 0x9F, 0xE0, 0xFC);
// GBK (936), Unified Hangul (949) and Big5 (950) lead with 0x81..0xFE.
const RangeCodePage kCjkWide(0x81, 0xFE, 1, 0);

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Index of the last "\", "/" or ":" that stands on a character boundary, or
// npos.
size_t LastDelimiter(std::string_view path, const CodePage& code_page) {
  // The scan runs from the front because a byte seen from the back does not tell whether it is a
  // second byte. In code page 932 the bytes 0x83 0x5C are one character; the step of 2 passes over
  // the 0x5C, which alone would be "\".
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < path.size(); i += code_page.CharLength(path, i)) {
    char c = path[i];
    if (c == '\\' || c == '/' || c == ':') last = i;
  }
  return last;
}

[[noreturn]] void ThrowNotInteger(std::string_view text) {
  throw EConvertError("'" + std::string(text) +
                      "' is not a valid integer value");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const CodePage& CodePage::SingleByte() { return kSingleByte; }
const CodePage& CodePage::Cp932() { return kCp932; }

const CodePage& CodePage::ByName(std::string_view name) {
  std::string n = Upper(name);
  if (n == "932" || n == "CP932" || n == "SHIFT_JIS" || n == "SHIFT-JIS" ||
      n == "SJIS" || n == "WINDOWS-31J" || n == "MS_KANJI") {
    return kCp932;
  }
  if (n == "936" || n == "949" || n == "950" || n == "CP936" || n == "CP949" ||
      n == "CP950" || n == "GBK" || n == "GB18030" || n == "BIG5" ||
      n == "BIG5-HKSCS" || n == "UHC") {
    return kCjkWide;
  }
  return kSingleByte;
}

// Fails only for a lead byte that is the very last byte. In code page 932 0x83 alone is
// incomplete, while 0x83 followed by "1" passes, as CharLength counts that stray lead byte as 1.
bool CodePage::IsComplete(std::string_view text) const {
  size_t i = 0;
  while (i < text.size()) {
    if (IsLeadByte(static_cast<unsigned char>(text[i]))) {
      if (i + 1 >= text.size()) return false;
      i += CharLength(text, i);
    } else {
      ++i;
    }
  }
  return true;
}

size_t FindAtBoundary(std::string_view text, std::string_view sub, size_t from,
                      const CodePage& code_page) {
  if (sub.empty() || from >= text.size()) return std::string_view::npos;
  size_t i = from;
  while (true) {
    // `i` stays on a boundary throughout. Looking for "\" in 0x83 0x5C 0x5C (code page 932), the
    // first hit is 1, the walk goes from 0 to 2, and the next search starts at 2 and finds the
    // real one.
    size_t hit = text.find(sub, i);
    if (hit == std::string_view::npos) return hit;
    // Walk the characters up to the hit; if the walk steps over it, the hit
    // starts on a second byte and the search goes on behind it.
    while (i < hit) i += code_page.CharLength(text, i);
    if (i == hit) return hit;
  }
}

size_t Pos(std::string_view sub, std::string_view text,
           const CodePage& code_page) {
  size_t hit = FindAtBoundary(text, sub, 0, code_page);
  return hit == std::string_view::npos ? 0 : hit + 1;
}

std::string ExtractFilePath(std::string_view path, const CodePage& code_page) {
  size_t last = LastDelimiter(path, code_page);
  if (last == std::string_view::npos) return {};
  return std::string(path.substr(0, last + 1));
}

std::string ExtractFileName(std::string_view path, const CodePage& code_page) {
  size_t last = LastDelimiter(path, code_page);
  if (last == std::string_view::npos) return std::string(path);
  return std::string(path.substr(last + 1));
}

// The result points into the bytes of `path`, so it is valid only as long as they are.
std::string_view FileNamePart(std::string_view path,
                              const CodePage& code_page) {
  const size_t last = LastDelimiter(path, code_page);
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

namespace {

// The upper case of the character `code` of the Basic Multilingual Plane as
// Windows' file systems take it (the platform part), `code` where it has
// none.
char32_t UpperCase(char32_t code);

// Checks nothing: the caller has already refused surrogates and codes above 0x10FFFF. U+00E9
// becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

bool AppendFoldedCase(std::string& out, std::string_view utf8) {
  // Remembers the old length, so that a bad sequence found late can undo all that was appended.
  const size_t begin = out.size();
  for (size_t i = 0; i < utf8.size();) {
    const auto byte = [&utf8](size_t at) {
      return static_cast<unsigned char>(utf8[at]);
    };
    const unsigned char lead = byte(i);
    size_t length = 1;
    char32_t code = lead;
    // The smallest code that needs this length. It refuses overlong forms: 0xE0 0x80 0xAF decodes
    // to 0x2F, below 0x800.
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1Fu;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0Fu;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07u;
      least = 0x10000;
    } else if (lead >= 0x80) {
      out.resize(begin);
      return false;
    }
    bool valid = i + length <= utf8.size();
    // `valid` is tested first, so a sequence cut off by the end of the text is never read past it.
    for (size_t k = 1; valid && k < length; ++k) {
      valid = (byte(i + k) & 0xC0) == 0x80;
      code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    if (!valid || code < least || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      out.resize(begin);
      return false;
    }
    i += length;
    if (code >= 0x80 && code < 0x10000) code = UpperCase(code);
    // Must follow UpperCase, so that a character whose upper case is an ASCII letter ends in lower
    // case too.
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    AppendUtf8(out, code);
  }
  return true;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

int32_t StrToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' &&
             (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Catches an empty text as well as a lone sign or prefix, such as "-" or "$".
  if (i >= text.size()) ThrowNotInteger(text);

  if (hex) {
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
      int d = HexDigit(text[i]);
      if (d < 0) ThrowNotInteger(text);
      value = value * 16 + static_cast<uint64_t>(d);
      // Checked after each digit, so `value` cannot overflow its 64 bits however long the text is.
      // Leading zeros do no harm.
      if (value > 0xFFFFFFFFull) ThrowNotInteger(text);
    }
    uint32_t bits = static_cast<uint32_t>(value);
    // Negated as unsigned, where wrapping is defined: "-$1" gives 0xFFFFFFFF, which is -1.
    if (negative) bits = 0u - bits;
    return static_cast<int32_t>(bits);
  }

  int64_t value = 0;
  // The negative side reaches one further, so "-2147483648" is accepted and "2147483648" is not.
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') ThrowNotInteger(text);
    value = value * 10 + (c - '0');
    if (value > limit) ThrowNotInteger(text);
  }
  // The sign is applied in 64 bits, since 2147483648 itself does not fit an int32_t.
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace zantor

#ifdef _WIN32
#include "base/win32/text.inc"
#else
#include "base/posix/text.inc"
#endif

// StrToInt, the start number's conversion, against a plain reading of the
// decimal form, and IntToStr back.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/text.h"
#include "fuzz/fuzz_support.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of blanks, an optional sign and decimal digits up to the end;
// nothing when the text is not of that form or leaves the 32-bit range.
// Empty optional with `decimal` false: the text is of another form.
std::optional<int32_t> Decimal(std::string_view text, bool& decimal) {
  size_t i = text.find_first_not_of(' ');
  decimal = false;
  if (i == std::string_view::npos) return std::nullopt;
  const bool negative = text[i] == '-';
  if (text[i] == '+' || text[i] == '-') ++i;
  std::string_view digits = text.substr(i);
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
  }
  if (digits.size() > 1 && digits[0] == '0' &&
      (digits[1] == 'x' || digits[1] == 'X')) {
    return std::nullopt;
  }
  decimal = true;
  uint64_t value = 0;
  auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size())
    return std::nullopt;
  if (value > (negative ? 2147483648ull : 2147483647ull)) return std::nullopt;
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(value)
                                       : static_cast<int64_t>(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zantor;
  const std::string text(fuzz::AsText(data, size));
  std::optional<int32_t> converted;
  try {
    converted = StrToInt(text);
  } catch (const EConvertError& error) {
    // what() is a C string: it shows the text up to a NUL byte.
    const std::string shown = text.substr(0, text.find('\0'));
    FUZZ_CHECK(std::string(error.what()).find(shown) != std::string::npos,
               "the message names the text");
  }
  bool decimal = false;
  const std::optional<int32_t> expected = Decimal(text, decimal);
  if (decimal) FUZZ_CHECK(converted == expected, text);
  if (converted) FUZZ_CHECK(StrToInt(IntToStr(*converted)) == *converted, text);
  return 0;
}

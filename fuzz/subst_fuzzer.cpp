// The substitution grammar: a command, a NUL byte, then the text it is
// applied to (no NUL: the whole input is the command, the text is empty).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/bregexp.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zantor;
  const std::string_view input = fuzz::AsText(data, size);
  const size_t split = input.find('\0');
  const std::string_view command = input.substr(0, split);
  const std::string before = split == std::string_view::npos
                                 ? std::string()
                                 : std::string(input.substr(split + 1));

  // One object for every input, as the program has one: its cache of
  // compiled commands is fuzzed too.
  static TBRegExp regexp;
  std::string text = before;
  try {
    const bool replaced = regexp.Subst(command, text);
    FUZZ_CHECK(replaced || text == before,
               "a text without a match must stay as it was");
    FUZZ_CHECK(!before.empty() || text.empty(),
               "an empty text must stay empty");
  } catch (const EBRegExpError&) {
    FUZZ_CHECK(text == before, "a failed command must leave the text alone");
  }
  return 0;
}

// TStringList: splitting any bytes into lines, the text form and Values.

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/string_list.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Names are compared by the locale's rules: use a multi-byte one.
  std::setlocale(LC_ALL, "C.UTF-8");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zantor;
  TStringList list;
  list.SetText(fuzz::AsText(data, size));

  for (const std::string& line : list.Lines()) {
    FUZZ_CHECK(
        line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos,
        line);
  }
  const std::string text = list.Text();
  TStringList again;
  again.SetText(text);
  FUZZ_CHECK(again.Lines() == list.Lines(), text);
  FUZZ_CHECK(again.Text() == text, text);

  // The first line that has a name is the one its own name finds.
  for (const std::string& line : list.Lines()) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    FUZZ_CHECK(list.Values(line.substr(0, eq)) == line.substr(eq + 1), line);
    FUZZ_CHECK(SameTextLocale(line, line), line);
    break;
  }
  return 0;
}

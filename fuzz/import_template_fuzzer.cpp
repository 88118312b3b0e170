// ImportTemplate on any bytes as the saved job list.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/string_list.h"
#include "base/user_text.h"
#include "core/template_import.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zantor;
  const std::string source = fuzz::ScratchFolder() + "saved.jobs";
  const std::string bytes(fuzz::AsText(data, size));
  fuzz::WriteFile(source, bytes);

  TStringList source_lines;
  try {
    // A byte-order mark before the text is no line of it.
    source_lines.SetText(TextOfUserFile(bytes, source));
  } catch (const EUtf16TextError&) {
    // Left empty: the import must refuse such a source.
  }

  static TBRegExp regexp;
  std::string entry;
  try {
    entry = ImportTemplate(source, fuzz::ScratchFolder(), regexp);
  } catch (const ENoSavedJobListError&) {
    FUZZ_CHECK(source_lines.Count() < 6,
               "only a source of fewer than six lines is refused");
    return 0;
  } catch (const EUtf16TextError&) {
    const std::string_view head = std::string_view(bytes).substr(0, 2);
    FUZZ_CHECK(head == "\xFF\xFE" || head == "\xFE\xFF" ||
                   head.find('\0') != std::string_view::npos,
               "only a source saved as UTF-16 is refused as such");
    return 0;
  }
  FUZZ_CHECK(source_lines.Count() >= 6,
             "a source of fewer than six lines must be refused");
  FUZZ_CHECK(entry == "saved.jobs.job", entry);

  // The template is a saved line list: CR LF after every line, nothing else.
  const std::string saved = fuzz::ReadFile(fuzz::ScratchFolder() + entry);
  TStringList template_lines;
  template_lines.SetText(saved);
  FUZZ_CHECK(template_lines.Text() == saved, saved);
  // The commands only ever shorten lines or join two, and the placeholders
  // they write are short: the template never has more lines than the job.
  FUZZ_CHECK(template_lines.Count() <= source_lines.Count() - 6, saved);
  return 0;
}

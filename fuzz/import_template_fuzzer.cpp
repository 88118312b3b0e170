// ImportTemplate on any bytes as the saved job list.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/errors.h"
#include "base/string_list.h"
#include "core/template_import.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zantor;
  const std::string source = fuzz::ScratchFolder() + "saved.jobs";
  const std::string bytes(fuzz::AsText(data, size));
  fuzz::WriteFile(source, bytes);

  TStringList source_lines;
  source_lines.SetText(bytes);

  static TBRegExp regexp;
  std::string entry;
  try {
    entry = ImportTemplate(source, fuzz::ScratchFolder(), regexp);
  } catch (const EListError&) {
    FUZZ_CHECK(source_lines.Count() < 6,
               "only a source of fewer than six lines is refused");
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

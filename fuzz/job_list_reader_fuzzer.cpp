// ReadJobList on any bytes, as check reads a job list someone else wrote.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/job_list_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

size_t Count(std::string_view text, std::string_view what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zantor;
  const std::string_view text = fuzz::AsText(data, size);
  const ScriptText forms[] = {ScriptText::kAnsi, ScriptText::kUtf8};
  for (ScriptText form : forms) {
    size_t outputs = 0;
    for (const ListedJob& job : ReadJobList(text, form)) {
      // Decoding only ever shortens a string.
      for (const ScriptName& name : job.outputs) {
        FUZZ_CHECK(name.bytes.size() < size, name.bytes);
        FUZZ_CHECK(form == ScriptText::kAnsi || name.utf8, name.bytes);
      }
      FUZZ_CHECK(job.error.size() < size || job.error.empty(), job.error);
      outputs += job.outputs.size();
    }
    // Every name comes from a save or export call of its own.
    FUZZ_CHECK(
        outputs <= Count(text, "Save") + Count(text, "ExportViaEncoderSet"),
        std::string(text));
  }
  return 0;
}

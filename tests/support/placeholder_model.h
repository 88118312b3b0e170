#pragma once
// The rule of placeholder filling as plainly as it can be said, for the
// tests and the fuzzer to hold the generator against: a text whose every
// byte knows the run of the template's own bytes it belongs to.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "core/placeholders.h"

namespace zantor::testing {

// The steps as the rule states them, on a text whose every byte knows the
// run of the template's own bytes it belongs to (inserted bytes belong to
// none): each placeholder in turn replaces its occurrences that stand
// wholly in one run, leftmost first; the inserted bytes are never
// searched, and a run ends where a value, even an empty one, went in.
inline std::string FilledByMarkedSteps(const std::string& text,
                                       const PlaceholderValues& values,
                                       const CodePage& code_page) {
  std::string bytes = text;
  std::vector<int> run_of(bytes.size(), 0);
  int next_run = 1;
  for (size_t slot = 0; slot < kPlaceholders.size(); ++slot) {
    const std::string_view placeholder = kPlaceholders[slot];
    const std::string_view value = values[slot];
    size_t run = 0;
    while (run < bytes.size()) {
      if (run_of[run] < 0) {
        ++run;
        continue;
      }
      size_t end = run;
      while (end < bytes.size() && run_of[end] == run_of[run]) ++end;
      const size_t hit =
          FindAtBoundary(std::string_view(bytes).substr(run, end - run),
                         placeholder, 0, code_page);
      if (hit == std::string_view::npos) {
        run = end;
        continue;
      }
      const size_t at = run + hit;
      bytes.replace(at, placeholder.size(), value);
      const auto where = run_of.begin() + static_cast<std::ptrdiff_t>(at);
      run_of.erase(where,
                   where + static_cast<std::ptrdiff_t>(placeholder.size()));
      run_of.insert(run_of.begin() + static_cast<std::ptrdiff_t>(at),
                    value.size(), -1);
      const size_t rest = at + value.size();
      for (size_t i = rest; i < end - placeholder.size() + value.size(); ++i) {
        run_of[i] = next_run;
      }
      ++next_run;
      run = rest;
    }
  }
  return bytes;
}

}  // namespace zantor::testing

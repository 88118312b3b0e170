#pragma once
// Sets an environment variable for one scope, for the tests whose code or
// the programs they start read it.

#include <optional>
#include <string>

namespace zantor::testing {

/// Sets `name` to `value` in the process environment, which the programs
/// it starts inherit, and restores the old value, or its absence, when
/// destroyed.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace zantor::testing

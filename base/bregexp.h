#pragma once
// Perl-style substitution commands ("s/pattern/replacement/flags") over
// byte strings, backed by PCRE2 in 8-bit, non-UTF mode.
//
// Grammar of a command: "s", a delimiter (any byte but a letter, a digit,
// a blank, "\" or NUL), the pattern, the delimiter, the replacement, the
// delimiter, then flags. In the pattern "\" escapes the next byte, the
// delimiter included, and the pattern is a Perl 5 regular expression
// matched case-sensitively; "." matches any byte but LF, and a negated
// class matches line breaks. In the replacement "\" makes the next byte
// literal ("\\" is one backslash, "\(" is "("); everything else, "$" and
// "%" included, is literal. Flags: "g" replaces every match, "i", "m", "s"
// and "x" have their Perl meaning; without "g" only the first match is
// replaced.

#include <memory>
#include <string>
#include <string_view>

#include "base/errors.h"

namespace zantor {

/// A substitution command was rejected, or matching failed inside the
/// engine (a match limit was reached, for instance).
class EBRegExpError : public Exception {
 public:
  using Exception::Exception;
};

class TBRegExp {
 public:
  TBRegExp();
  ~TBRegExp();
  TBRegExp(const TBRegExp&) = delete;
  TBRegExp& operator=(const TBRegExp&) = delete;

  /// Applies `command` to `text` in place. Returns whether anything was
  /// replaced; a text without a match, and an empty text, stay as they
  /// were. Raises EBRegExpError with the engine's message.
  bool Subst(std::string_view command, std::string& text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zantor

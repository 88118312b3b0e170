#pragma once
// The text of a file the user writes with an editor of their own: the
// settings, a template, a saved job list, a list of inputs. Editors differ
// in what they put before the text and in how they store it.

#include <string_view>

#include "base/errors.h"

namespace zantor {

/// A text file of the user's that is stored as UTF-16, which no line of it
/// would read right.
class EUtf16TextError : public Exception {
 public:
  explicit EUtf16TextError(std::string_view path);
};

/// The text of the file `path` whose bytes are `bytes`: a UTF-8 byte-order
/// mark at its start (older Notepad and PowerShell 5 write one) is left
/// out. Raises EUtf16TextError naming `path` for UTF-16 text: a mark FF FE
/// or FE FF, or a NUL byte among the first two, which is how text in Latin
/// letters starts in UTF-16 without a mark. A NUL byte further on is left
/// to the reader (a line list ends its text there).
std::string_view TextOfUserFile(std::string_view bytes, std::string_view path);

}  // namespace zantor

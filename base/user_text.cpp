/*
 * Strips or rejects what an editor put before the text, without copying: the result is a view into
 * the caller's bytes, which must outlive it.
 */
#include "base/user_text.h"

#include <string>

namespace zantor {

EUtf16TextError::EUtf16TextError(std::string_view path)
    : Exception("\"" + std::string(path) +
                "\" is saved as UTF-16, which zantor does not read: save it "
                "as UTF-8") {}

std::string_view TextOfUserFile(std::string_view bytes, std::string_view path) {
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    return bytes.substr(kUtf8Mark.size());
  }
  // substr clamps its count, so an empty file gives an empty head and is returned unchanged.
  const std::string_view head = bytes.substr(0, 2);
  if (head == "\xFF\xFE" || head == "\xFE\xFF" ||
      head.find('\0') != std::string_view::npos) {
    throw EUtf16TextError(path);
  }
  return bytes;
}

}  // namespace zantor

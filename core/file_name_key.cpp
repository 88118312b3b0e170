#include "core/file_name_key.h"

namespace zantor {

std::string FileNameKey(std::string_view name, const CodePage& code_page,
                        EncoderHost host) {
  std::string key;
  key.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const size_t length = code_page.CharLength(name, i);
    if (length > 1) {
      key.append(name, i, length);
      i += length;
      continue;
    }
    char c = name[i++];
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    key += c;
  }
  if (host == EncoderHost::kWine && key.starts_with("z:/")) key.erase(0, 2);
  return key;
}

}  // namespace zantor

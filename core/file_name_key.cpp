#include "core/file_name_key.h"

namespace zantor {

void AppendFileNameKey(std::string& out, std::string_view name,
                       const CodePage& code_page, EncoderHost host) {
  const size_t begin = out.size();
  for (size_t i = 0; i < name.size();) {
    // No code page leads a double-byte character with an ASCII byte: only
    // the others need asking.
    if (static_cast<unsigned char>(name[i]) >= 0x80) {
      const size_t length = code_page.CharLength(name, i);
      if (length > 1) {
        out.append(name, i, length);
        i += length;
        continue;
      }
    }
    char c = name[i++];
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out += c;
  }
  if (host == EncoderHost::kWine &&
      std::string_view(out).substr(begin).starts_with("z:/")) {
    out.erase(begin, 2);
  }
}

std::string FileNameKey(std::string_view name, const CodePage& code_page,
                        EncoderHost host) {
  std::string key;
  key.reserve(name.size());
  AppendFileNameKey(key, name, code_page, host);
  return key;
}

}  // namespace zantor

#include "core/file_name_key.h"

namespace zantor {

namespace {

// The key of a name beyond ASCII, read as UTF-8: false where it is none.
bool AppendFoldedKey(std::string& out, std::string_view name,
                     const CodePageConverter* to_utf8) {
  std::string utf8;
  if (to_utf8) {
    if (!to_utf8->TryConvert(name, utf8)) return false;
    name = utf8;
  }
  const size_t begin = out.size();
  if (!AppendFoldedCase(out, name)) return false;
  for (size_t i = begin; i < out.size(); ++i) {
    if (out[i] == '\\') out[i] = '/';
  }
  return true;
}

}  // namespace

void AppendFileNameKey(std::string& out, std::string_view name,
                       const CodePage& code_page, EncoderHost host,
                       const CodePageConverter* to_utf8) {
  const size_t begin = out.size();
  // Names of plain ASCII, nearly all, byte by byte; the others as
  // characters, each in one case.
  if (!IsAscii(name) && AppendFoldedKey(out, name, to_utf8)) {
    name = {};
  }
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
                        EncoderHost host, const CodePageConverter* to_utf8) {
  std::string key;
  key.reserve(name.size());
  AppendFileNameKey(key, name, code_page, host, to_utf8);
  return key;
}

}  // namespace zantor

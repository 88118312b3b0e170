#include "base/string_list.h"

#include <cstring>
#include <cwchar>
#include <cwctype>

#include "base/errors.h"
#include "base/file_io.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zantor {

void TStringList::LoadFromFile(const std::string& path) {
  SetText(ReadFileBytes(path));
}

void TStringList::SaveToFile(const std::string& path) const {
  AtomicFileWriter writer(path);
  for (const std::string& line : lines_) {
    writer.Write(line);
    writer.Write("\r\n");
  }
  writer.Commit();
}

std::string TStringList::Text() const {
  size_t size = 0;
  for (const std::string& line : lines_) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void TStringList::SetText(std::string_view text) {
  lines_.clear();
  size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines_.emplace_back(text.substr(start));
      break;
    }
    lines_.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n')
      ++start;
  }
}

void TStringList::Delete(size_t index) {
  if (index >= lines_.size()) throw EListError(static_cast<long long>(index));
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string TStringList::Values(std::string_view name) const {
  for (const std::string& line : lines_) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (SameTextLocale(std::string_view(line).substr(0, eq), name)) {
      return line.substr(eq + 1);
    }
  }
  return {};
}

#ifdef _WIN32

bool SameTextLocale(std::string_view a, std::string_view b) {
  if (a.size() > 0x7fffffff || b.size() > 0x7fffffff) return false;
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                        static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size())) == CSTR_EQUAL;
}

#else

namespace {

// Decodes `s` by the locale's character set into folded wide characters;
// a byte that does not decode stands for itself.
std::wstring Folded(std::string_view s) {
  std::wstring out;
  std::mbstate_t state{};
  size_t i = 0;
  while (i < s.size()) {
    wchar_t wc = 0;
    size_t n = std::mbrtowc(&wc, s.data() + i, s.size() - i, &state);
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) ||
        n == 0) {
      state = std::mbstate_t{};
      wc = static_cast<wchar_t>(0xDC00 | static_cast<unsigned char>(s[i]));
      n = 1;
    }
    out.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(wc))));
    i += n;
  }
  return out;
}

}  // namespace

bool SameTextLocale(std::string_view a, std::string_view b) {
  return Folded(a) == Folded(b);
}

#endif

}  // namespace zantor

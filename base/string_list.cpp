#include "base/string_list.h"

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "base/file_io.h"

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
  // One slot per LF: exact for LF and CR LF breaks, and the list of a long
  // text never holds twice the room it needs.
  lines_.reserve(
      static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  size_t start = 0;
  while (start < text.size()) {
    // A plain scan: find_first_of would call a library search per byte,
    // which dominates the reading of a long list of input names.
    size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    if (end == text.size()) {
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

}  // namespace zantor

#ifdef _WIN32
#include "base/win32/string_list.inc"
#else
#include "base/posix/string_list.inc"
#endif

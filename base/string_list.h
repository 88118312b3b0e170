#pragma once
// An ordered, unsorted list of text lines, with the file and text forms
// that job lists, templates and the settings file use.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zantor {

class TStringList {
 public:
  /// Replaces the list by the lines of a file (see SetText). Raises
  /// EFOpenError naming the path.
  void LoadFromFile(const std::string& path);
  /// Writes Text() to the file, replacing it atomically. Raises
  /// EFCreateError or EInOutError naming the path.
  void SaveToFile(const std::string& path) const;

  /// Every line followed by CR LF; empty for an empty list.
  std::string Text() const;
  /// Clears the list and splits `text` into lines at CR LF, a lone CR or a
  /// lone LF. A break at the very end adds no empty line; a NUL byte ends
  /// the text.
  void SetText(std::string_view text);

  /// Adds a line at the end; it may hold line breaks of its own, which it
  /// keeps in Text().
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  /// Removes the line at `index`. Raises EListError for an index the list
  /// does not have.
  void Delete(size_t index);
  void Clear() { lines_.clear(); }

  size_t Count() const { return lines_.size(); }
  const std::string& operator[](size_t index) const { return lines_[index]; }
  const std::vector<std::string>& Lines() const { return lines_; }
  /// The lines, moved out of the list, which is empty afterwards.
  std::vector<std::string> TakeLines() {
    std::vector<std::string> lines;
    lines.swap(lines_);
    return lines;
  }

  /// The value of the first line "name=value" whose name equals `name`
  /// without regard to case (nothing trimmed); empty when no line has it.
  std::string Values(std::string_view name) const;

 private:
  std::vector<std::string> lines_;
};

/// Compares two texts without regard to case, by the rules of the user's
/// locale; true when equal.
bool SameTextLocale(std::string_view a, std::string_view b);

}  // namespace zantor

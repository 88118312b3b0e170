#include "core/script_calls.h"

#include <optional>
#include <string_view>
#include <vector>

namespace zantor {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_';
}

// What one argument of a call starts with.
enum class Argument { kNone, kString, kOther };

struct Call {
  std::string_view name;
  std::vector<Argument> arguments;
  // Whether its closing parenthesis stands on the line.
  bool closed = false;
};

// The name right before an opening parenthesis at `open` (blanks between
// allowed): "Open" in "VirtualDub.Open(".
std::string_view NameBefore(std::string_view line, size_t open) {
  size_t end = open;
  while (end > 0 && IsBlank(line[end - 1])) --end;
  size_t begin = end;
  while (begin > 0 && IsNameChar(line[begin - 1])) --begin;
  return line.substr(begin, end - begin);
}

// The calls besides Open and the Save calls whose strings the successors
// read as UTF-8.
constexpr std::string_view kUtf8Calls[] = {"Append", "AppendSequence",
                                           "OpenSequence", "SetSourceExternal",
                                           "ExportViaEncoderSet"};

bool CallReadsUtf8(const Call& call) {
  if (call.name == "Open") {
    // Only Open(name, 0, 0) (and its forms with more arguments) reads the
    // ANSI code page: a number second.
    if (call.arguments.size() >= 2)
      return call.arguments[1] == Argument::kString;
    return call.closed;
  }
  if (call.name.substr(0, 4) == "Save") return true;
  for (std::string_view name : kUtf8Calls) {
    if (call.name == name) return true;
  }
  return false;
}

}  // namespace

bool IsCommentLine(std::string_view text, size_t pos) {
  if (pos >= text.size()) return false;
  size_t first = text.find_last_of("\r\n", pos);
  first = first == std::string_view::npos ? 0 : first + 1;
  while (first < text.size() && IsBlank(text[first])) ++first;
  return text.substr(first, 2) == "//";
}

bool ReadsUtf8(std::string_view text, size_t pos) {
  if (pos >= text.size()) return false;
  size_t line_begin = text.find_last_of("\r\n", pos);
  line_begin = line_begin == std::string_view::npos ? 0 : line_begin + 1;
  size_t line_end = text.find_first_of("\r\n", pos);
  if (line_end == std::string_view::npos) line_end = text.size();
  const std::string_view line = text.substr(line_begin, line_end - line_begin);
  const size_t at = pos - line_begin;

  size_t first = 0;
  while (first < line.size() && IsBlank(line[first])) ++first;
  if (line.substr(first, 2) == "//") return false;

  // Every call of the line, and the stack of those open where the scan is.
  std::vector<Call> calls;
  std::vector<size_t> open;
  bool in_string = false;
  bool awaiting_argument = false;
  // The innermost call around `at`, and whether `at` is in a string.
  std::optional<size_t> around;
  bool at_in_string = false;
  auto start_argument = [&](Argument kind) {
    if (!awaiting_argument || open.empty()) return;
    calls[open.back()].arguments.push_back(kind);
    awaiting_argument = false;
  };
  for (size_t i = 0; i < line.size(); ++i) {
    if (i == at) {
      at_in_string = in_string;
      if (!open.empty()) around = open.back();
    }
    const char c = line[i];
    if (in_string) {
      if (c == '\\') {
        if (i + 1 == at) {
          at_in_string = true;
          if (!open.empty()) around = open.back();
        }
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (IsBlank(c)) continue;
    if (c == '"') {
      start_argument(Argument::kString);
      in_string = true;
    } else if (c == '(') {
      start_argument(Argument::kOther);
      calls.push_back(Call{NameBefore(line, i), {}});
      open.push_back(calls.size() - 1);
      awaiting_argument = true;
    } else if (c == ',') {
      awaiting_argument = !open.empty();
    } else if (c == ')') {
      if (!open.empty()) {
        calls[open.back()].closed = true;
        open.pop_back();
      }
      awaiting_argument = false;
    } else {
      start_argument(Argument::kOther);
    }
  }
  if (!at_in_string || !around) return false;
  return CallReadsUtf8(calls[*around]);
}

}  // namespace zantor

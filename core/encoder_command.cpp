#include "core/encoder_command.h"

#include <algorithm>

#include "base/command_line.h"
#include "base/string_list.h"

namespace zantor {

namespace {

constexpr std::string_view kBatchSwitches = " /c /x /r";

// `argument` written so that the reader of Windows command lines gives it
// back whole: in double quotes when it holds a blank or `always_quoted`, a
// double quote escaped, and the backslashes before a double quote or before
// the closing quote doubled (elsewhere backslashes are plain). Without
// quotes and double quotes the argument stands as it is.
std::string QuotedArgument(std::string_view argument, bool always_quoted) {
  const bool quoted = always_quoted || HasBlank(argument);
  std::string text = quoted ? "\"" : "";
  size_t backslashes = 0;  // directly before the current byte
  for (char c : argument) {
    if (c == '"') text.append(backslashes + 1, '\\');
    backslashes = c == '\\' ? backslashes + 1 : 0;
    text += c;
  }
  if (quoted) {
    text.append(backslashes, '\\');
    text += '"';
  }
  return text;
}

// Whether `program` is the encoder that reads an unquoted work file; a
// Windows file name, so its letter case does not count.
bool IsDefaultProgram(std::string_view program) {
  return SameTextLocale(program, kDefaultEncoderProgram);
}

}  // namespace

std::string EncoderCommandLine(std::string_view vdmdir,
                               std::string_view work_file, EncoderHost host,
                               std::string_view program) {
  // Unquoted, a blank would end the program's path early: the system would
  // look for "C:\Program.exe" before the encoder under "C:\Program Files".
  std::string line =
      QuotedIfBlank(std::string(vdmdir) + "\\" + std::string(program));
  line += " /s";
  line +=
      QuotedArgument(EncoderPath(work_file, host), !IsDefaultProgram(program));
  line += kBatchSwitches;
  return line;
}

std::string EncoderPath(std::string_view path, EncoderHost host) {
  if (host == EncoderHost::kWindows) return std::string(path);
  std::string wine_path = "Z:" + std::string(path);
  std::replace(wine_path.begin(), wine_path.end(), '/', '\\');
  return wine_path;
}

}  // namespace zantor

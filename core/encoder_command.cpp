#include "core/encoder_command.h"

#include <algorithm>

#include "base/command_line.h"
#include "base/string_list.h"

namespace zantor {

namespace {

constexpr std::string_view kBatchSwitches = " /c /x /r";
constexpr std::string_view kExitSwitch = " /x";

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

// The program's path, quoted where a blank would end it early: the system
// would look for "C:\Program.exe" before the encoder under "C:\Program
// Files".
std::string ProgramPath(std::string_view vdmdir, std::string_view program) {
  return QuotedIfBlank(std::string(vdmdir) + "\\" + std::string(program));
}

// " /s" and the job list, as `program` reads it.
std::string ScriptSwitch(std::string_view file, EncoderHost host,
                         std::string_view program) {
  return " /s" +
         QuotedArgument(EncoderPath(file, host), !IsDefaultProgram(program));
}

}  // namespace

bool IsDefaultProgram(std::string_view program) {
  return SameTextLocale(program, kDefaultEncoderProgram);
}

std::string EncoderCommandLine(std::string_view vdmdir,
                               std::string_view work_file, EncoderHost host,
                               std::string_view program) {
  if (!IsDefaultProgram(program)) {
    return PartCommandLine(vdmdir, work_file, host, program);
  }
  return ProgramPath(vdmdir, program) + ScriptSwitch(work_file, host, program) +
         std::string(kBatchSwitches);
}

std::string PartCommandLine(std::string_view vdmdir, std::string_view job_file,
                            EncoderHost host, std::string_view program) {
  return ProgramPath(vdmdir, program) + std::string(kExitSwitch) +
         ScriptSwitch(job_file, host, program);
}

std::string EncoderPath(std::string_view path, EncoderHost host) {
  if (host == EncoderHost::kWindows) return std::string(path);
  std::string wine_path = "Z:" + std::string(path);
  std::replace(wine_path.begin(), wine_path.end(), '/', '\\');
  return wine_path;
}

}  // namespace zantor

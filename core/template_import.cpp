#include "core/template_import.h"

#include <array>
#include <string_view>

#include "base/errors.h"
#include "base/file_io.h"
#include "base/string_list.h"
#include "base/text.h"
#include "base/user_text.h"

namespace zantor {
namespace {

// A saved job list opens with a head of six lines (title, warning, blank
// comment, signature, job count, blank comment); the generator writes a
// head of its own.
constexpr int kHeadLines = 6;

// The commands that turn a saved job into a template, applied in this
// order, each to the result of the one before. None carries the g flag, so
// each rewrites only its first match: the first two numbered job labels,
// the first job's paths, and its subset lines (a frame range belongs to the
// old input); then the list's end, which the generator writes itself. The
// carriage return and line feed in the last three are real control bytes.
constexpr std::array<std::string_view, 9> kImportCommands = {
    R"cmd(s/"Job [\d]*"/"Job %cnt%"/)cmd",
    R"cmd(s/"Job [\d]*"/"Job %cnt%"/)cmd",
    R"cmd(s/\$input "[^"]*"/$input "%openfile1%"/)cmd",
    R"cmd(s/\$output "[^"]*"/$output "%savefile1%"/)cmd",
    R"cmd(s/VirtualDub.Open\("[^"]*"/VirtualDub.Open\("%openfile2%"/)cmd",
    R"cmd(s/VirtualDub.SaveAVI\("[^"]*"/VirtualDub.SaveAVI\("%savefile2%"/)cmd",
    "s/VirtualDub\\.subset\\.Clear\\(\\);\r\n//",
    "s/VirtualDub\\.subset\\.AddRange\\(0,[\\d]*\\);\r\n//",
    "s/\\/\\/ \\$done\r\n//",
};

}  // namespace

ENoSavedJobListError::ENoSavedJobListError(std::string_view source)
    : Exception("\"" + std::string(source) +
                "\" is no saved job list: it has fewer than six lines") {}

std::string ImportTemplate(const std::string& source,
                           const std::string& job_folder, TBRegExp& regexp) {
  TStringList lines;
  lines.SetText(TextOfUserFile(ReadFileBytes(source), source));
  if (lines.Count() < static_cast<size_t>(kHeadLines))
    throw ENoSavedJobListError(source);
  for (int i = 0; i < kHeadLines; ++i) lines.Delete(0);

  // The list's text has CR LF after every line whatever breaks the source
  // used, which is what the last three commands look for.
  std::string text = lines.Text();
  for (std::string_view command : kImportCommands) regexp.Subst(command, text);
  lines.SetText(text);

  std::string entry = ExtractFileName(source) + ".job";
  lines.SaveToFile(job_folder + entry);
  return entry;
}

}  // namespace zantor

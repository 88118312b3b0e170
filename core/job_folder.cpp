/*
 * Turns a batch into files that a scheduler can run one by one. WriteJobFolder first checks the
 * folder's whole content with IsJobFolderFile, then removes the old files, and only then writes
 * one list per job. The same loop gathers a SchedulerCommand line for each list. The commands file
 * is written last, so its lines name lists that are already in place.
 */
#include "core/job_folder.h"

#include <vector>

#include "base/command_line.h"
#include "base/file_io.h"
#include "core/job_parts.h"
#include "core/run_result.h"

namespace zantor {
namespace {

constexpr std::string_view kPartPrefix = "job-";
constexpr std::string_view kPartExtension = ".jobs";

// Whether a POSIX shell reads `c` as itself outside quotes.
bool ShellPlain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') ||
         std::string_view("_-+=/.,:@%").find(c) != std::string_view::npos;
}

// `argument` as a POSIX shell gives it back as one word.
std::string ShellWord(std::string_view argument) {
  // An empty argument needs quotes too: unquoted, the shell would drop it and shift the ones after
  // it.
  bool plain = !argument.empty();
  for (char c : argument) plain = plain && ShellPlain(c);
  if (plain) return std::string(argument);
  std::string word = "'";
  for (char c : argument) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and the quote reopened: it's becomes 'it'\''s'.
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

}  // namespace

std::string SchedulerCommand(std::string_view vdmdir, std::string_view job_file,
                             EncoderHost host, std::string_view program) {
  const std::string command_line =
      PartCommandLine(vdmdir, job_file, host, program);
  if (host == EncoderHost::kWindows) return command_line;
  // Windows quoting means something else to a POSIX shell, so the line is split into its arguments
  // and each is quoted anew.
  std::vector<std::string> args = SplitCommandLine(command_line);
  // The launcher finds a POSIX program path with its "\" read as "/"; wine
  // reads a drive path ("C:\Program Files\...") itself.
  if (!args[0].empty() && (args[0][0] == '/' || args[0][0] == '\\')) {
    args[0] = PosixProgramPath(args[0]);
  }
  std::string line = "wine";
  for (const std::string& arg : args) line += " " + ShellWord(arg);
  return line;
}

bool IsJobFolderFile(std::string_view name) {
  if (name == kCommandsFileName) return true;
  // With "<=", "job-.jobs" (9 bytes, 4 + 5) is refused for want of a number, and the length taken
  // below cannot wrap around.
  if (name.size() <= kPartPrefix.size() + kPartExtension.size() ||
      name.substr(0, kPartPrefix.size()) != kPartPrefix ||
      name.substr(name.size() - kPartExtension.size()) != kPartExtension) {
    return false;
  }
  const std::string_view number =
      name.substr(kPartPrefix.size(),
                  name.size() - kPartPrefix.size() - kPartExtension.size());
  // Hyphens pass as well as digits, so "job-3-7.jobs" is accepted like "job-07.jobs".
  return number.find_first_not_of("-0123456789") == std::string_view::npos;
}

void WriteJobFolder(const std::string& folder, const std::string& job_dir,
                    const JobListInputs& inputs, const EncoderText& text,
                    TBRegExp& regexp, std::string_view vdmdir,
                    std::string_view program, EncoderHost host) {
  std::vector<FolderEntry> entries;
  ListFolder(folder, [&entries](const FolderEntry& entry) {
    entries.push_back(entry);
  });
  std::vector<std::string> old_files;
  for (const FolderEntry& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    // The kind is tested before the name: even a folder called "commands" is refused.
    if (entry.is_folder || entry.may_open_as_folder ||
        !IsJobFolderFile(entry.name)) {
      throw EFolderError("write", folder,
                         "It holds \"" + entry.name +
                             "\", which is no job list or commands file of "
                             "a batch.");
    }
    old_files.push_back(entry.name);
  }
  CreateFolders(folder);
  // The commands go too: until the new ones are written, none may name a
  // list that is gone.
  for (const std::string& name : old_files) RemoveFile(folder + name);

  const RunRecord record = RecordRun(inputs, {});
  const size_t width = JobNumberWidth(record);
  const std::string_view line_end =
      host == EncoderHost::kWindows ? "\r\n" : "\n";
  std::string commands;
  for (size_t place = 0; place < record.jobs.size(); ++place) {
    // The range from place to place + 1 holds one job; the shared width comes from the whole
    // record.
    const std::string file =
        folder + PartFileName(record, place, place + 1, width);
    MakeJobList(file, job_dir, PartInputs(inputs, record, place, place + 1),
                regexp, text);
    commands += SchedulerCommand(vdmdir, file, host, program);
    commands += line_end;
  }
  // If a list fails above, no commands file is left, and a later run accepts and removes the lists
  // already written.
  WriteFileAtomically(folder + std::string(kCommandsFileName), commands);
}

}  // namespace zantor

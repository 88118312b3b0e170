#include <algorithm>
#include <iostream>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/code_page_conversion.h"
#include "base/file_io.h"
#include "base/file_status.h"
#include "base/packed_strings.h"
#include "base/string_list.h"
#include "base/text.h"
#include "base/user_text.h"
#include "base/wine_paths.h"
#include "cli/commands.h"
#include "core/command_rules.h"
#include "core/input_expansion.h"
#include "core/locations.h"
#include "core/run_result.h"
#include "platform/os.h"

namespace zantor::cli {

namespace {

constexpr char kNumberedNames[] = "numbered";
constexpr char kInputNames[] = "input";
constexpr char kWindowsHost[] = "windows";
constexpr char kWineHost[] = "wine";

// The lines of the --inputs-from file or of standard input; nullopt after
// writing the reason when the file cannot be read.
std::optional<LargeBytes> InputsFromBytes(const std::string& source, Io& io) {
  try {
    const bool standard_input = source == "-";
    LargeBytes bytes = standard_input
                           ? LargeBytes(std::istreambuf_iterator<char>(io.in),
                                        std::istreambuf_iterator<char>())
                           : ReadLargeFile(source);
    // A byte-order mark goes; a list in UTF-16 is refused.
    const size_t text_size =
        TextOfUserFile(std::string_view(bytes.data(), bytes.size()),
                       standard_input ? "standard input" : source)
            .size();
    bytes.erase(0, bytes.size() - text_size);
    if (standard_input) return bytes;
    // A list that holds a NUL is refused by its line as it stands; a
    // conversion would end the text there.
    if (std::string_view(bytes.data(), bytes.size()).find('\0') !=
        std::string_view::npos) {
      return bytes;
    }
    // A list saved in the system's code page is read in it (Windows).
    if (std::optional<std::string> text =
            ChangedUserFileText(std::string_view(bytes.data(), bytes.size()))) {
      return LargeBytes(text->begin(), text->end());
    }
    return bytes;
  } catch (const std::exception& error) {
    io.err << error.what() << "\n";
    return std::nullopt;
  }
}

// `paths` with every name relative to the working folder made whole from
// it, as the window's drops are: a relative name gives "%inputdir%" no
// folder (its output would go to the root of the encoder's drive), and the
// encoder, started elsewhere, would not find it. The list itself where
// every name is whole already.
PackedStrings WholeInputPaths(PackedStrings paths) {
  // A blank name, or one that holds a NUL or a line break, names no file:
  // it stays as given, and its refusal names it so.
  const auto whole = [](std::string_view path) {
    return path.empty() || IsWholePath(path) ||
           path.find_first_of(std::string_view("\0\r\n", 3)) !=
               std::string_view::npos;
  };
  size_t first = 0;
  while (first < paths.size() && whole(paths[first])) ++first;
  if (first == paths.size()) return paths;
  PackedStrings made;
  for (size_t k = 0; k < paths.size(); ++k) {
    const std::string_view path = paths[k];
    if (k < first || whole(path)) {
      made.push_back(path);
    } else {
      made.push_back(AbsolutePath(std::string(path)));
    }
  }
  return made;
}

}  // namespace

TStringList SettingsBesideProgram() {
  const std::string app_dir = ProgramLocations(ExecutablePath()).app_dir;
  if (!RegularFileStatus(app_dir + std::string(kSettingsFileName))) {
    return TStringList();
  }
  return LoadSettings(app_dir);
}

EncoderHost HostFor(const std::string& option) {
  if (option.empty()) return kBuildHost;
  return option == kWindowsHost ? EncoderHost::kWindows : EncoderHost::kWine;
}

CLI::Option* AddHostOption(CLI::App& command, std::string& host) {
  return command
      .add_option("--host", host,
                  "the host that runs the encoder: windows, or wine on "
                  "another system (default: this system's)")
      ->check(CLI::IsMember({kWindowsHost, kWineHost}));
}

void AddJobDirOption(CLI::App& command, std::string& job_dir) {
  command.add_option(
      "--jobdir", job_dir,
      "template folder (default: the job folder in the program folder)");
}

void AddEncoderTextOptions(CLI::App& command, std::string& code_page,
                           std::string& script_text) {
  command
      .add_option("--code-page", code_page,
                  "the encoder's code page N: values are converted from the "
                  "locale's encoding to it; none: bytes as given (default: "
                  "on Windows as given, elsewhere codepage= of the settings "
                  "file in the program folder, else the code page Wine "
                  "derives from the locale)")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            if (value == "none") return "";
            if (!value.empty() && value.size() <= 5 &&
                value.find_first_not_of("0123456789") == std::string::npos) {
              return "";
            }
            return "takes a code page number or none";
          },
          "N|none"));
  command
      .add_option("--script-text", script_text,
                  "how the encoder reads the file names of its file calls: "
                  "ansi in its code page, utf8 as its successors read "
                  "Open(name) and Open(name,\"\",0), Append, OpenSequence, "
                  "AppendSequence, SetSourceExternal, ExportViaEncoderSet "
                  "and the Save calls (default: scripttext= of the settings "
                  "file beside the program, else ansi for VirtualDubMod.exe "
                  "and utf8 for another encoder=)")
      ->check(CLI::IsMember(
          {std::string(kScriptTextAnsi), std::string(kScriptTextUtf8)}));
}

void AddJobOptions(CLI::App& command, JobOptions& options) {
  JobListInputs& inputs = options.inputs;
  command
      .add_option("-t,--template", inputs.template_name,
                  "template entry, a name relative to the job folder")
      ->required();
  command
      .add_option("-d,--outdir", inputs.output_dir,
                  "output folder, as the job list shall name it")
      ->required();
  command.add_option("-p,--prefix", inputs.prefix,
                     "start of every output name");
  command
      .add_option("-s,--start", inputs.start_number, "number of the first job")
      ->capture_default_str();
  command
      .add_option_function<std::string>(
          "--names",
          [&inputs](const std::string& names) {
            inputs.sequence = names == kNumberedNames;
          },
          "numbered: prefix, job number and .avi; input: prefix and the "
          "input's file name")
      ->check(CLI::IsMember({kNumberedNames, kInputNames}))
      ->default_str(kNumberedNames);
  AddJobDirOption(command, options.job_dir);
  command.add_option(
      "--inputs-from", options.inputs_from,
      "read further input paths from FILE, one a line (- for standard input)");
  command.add_flag("--skip-complete", options.skip_complete,
                   "leave out the jobs whose outputs already exist as "
                   "complete AVI files; the others keep their numbers");
  command.add_option("inputs", options.arguments,
                     "input files, in job order; a folder gives the video "
                     "files under it");
}

namespace {

// The line of `bytes` that holds its first NUL byte, the NUL shown as \0;
// nullopt where it holds none. A file name ends at a NUL, so such a line
// would name another file than it shows.
std::optional<std::string> LineWithNul(std::string_view bytes) {
  const size_t nul = bytes.find('\0');
  if (nul == std::string_view::npos) return std::nullopt;
  const size_t begin = bytes.find_last_of("\r\n", nul) + 1;
  const size_t end = std::min(bytes.find_first_of("\r\n", nul), bytes.size());
  std::string line;
  for (char c : bytes.substr(begin, end - begin)) {
    line += c == '\0' ? std::string_view("\\0") : std::string_view(&c, 1);
  }
  return line;
}

}  // namespace

int ReadJobInputs(JobOptions& options, Io& io) {
  PackedStrings& paths = options.inputs.input_paths;
  // An empty argument (an unset variable in quotes) names nothing.
  paths = PackedStrings();
  for (const std::string& argument : options.arguments) {
    if (!argument.empty()) paths.push_back(argument);
  }
  if (!options.inputs_from.empty()) {
    std::optional<LargeBytes> bytes = InputsFromBytes(options.inputs_from, io);
    if (!bytes) return kExitFailed;
    if (const std::optional<std::string> line =
            LineWithNul(std::string_view(bytes->data(), bytes->size()))) {
      io.err << "zantor-cli: the line \"" << *line << "\" of "
             << options.inputs_from
             << " holds a NUL byte, which no file name may hold\n";
      return kExitFailed;
    }
    // A long list keeps the bytes as read: no copy, no allocation a name.
    PackedStrings lines = PackedStrings::NonBlankLines(std::move(*bytes));
    if (paths.empty()) {
      paths = std::move(lines);
    } else {
      paths.Append(lines);
    }
  }
  paths = WholeInputPaths(std::move(paths));
  ExpandedInputs expanded = ExpandInputs(
      std::move(paths), InputTypes::FromSettings(SettingsBesideProgram()));
  paths = std::move(expanded.files);
  for (const std::string& note : expanded.notes) io.err << note << "\n";
  if (const std::optional<std::string_view> failed =
          FailedCheck(options.inputs)) {
    io.err << *failed << "\n";
    return kExitUsage;
  }
  return kExitOk;
}

int GatherJobInputs(JobOptions& options, Io& io) {
  if (int status = ReadJobInputs(options, io); status != kExitOk) {
    return status;
  }
  if (const std::optional<std::string> conflict =
          ConflictCheck(options.inputs, EncoderTextFor(options), kBuildHost)) {
    io.err << *conflict << "\n";
    return kExitUsage;
  }
  return kExitOk;
}

bool LeaveOutCompleteJobs(JobOptions& options, Io& io) {
  if (!options.skip_complete) return true;
  const std::vector<bool> complete =
      CompleteOutputs(options.inputs, kBuildHost, WinePrefix());
  const size_t count =
      static_cast<size_t>(std::count(complete.begin(), complete.end(), true));
  if (count == 0) return true;
  if (count == complete.size()) {
    io.err << "every output already exists as a complete file: nothing to "
              "do\n";
    return false;
  }
  io.err << count << " of " << complete.size()
         << " outputs already exist as complete files: their jobs are left "
            "out\n";
  options.inputs = LeaveOut(options.inputs, complete);
  return true;
}

EncoderText EncoderTextFor(const JobOptions& options, EncoderHost host) {
  // The settings beside the program, read only when an option leaves
  // something to them.
  const TStringList settings =
      options.script_text.empty() || options.code_page.empty()
          ? SettingsBesideProgram()
          : TStringList();
  const ScriptText script_text = options.script_text.empty()
                                     ? ScriptTextFor(settings)
                                     : ParseScriptText(options.script_text);
  if (options.code_page == "none") {
    return EncoderText::AsGiven(CodePage::System(), script_text);
  }
  if (!options.code_page.empty()) {
    return EncoderText::ConvertedTo(std::stoi(options.code_page), script_text);
  }
  return EncoderText::For(host, settings).WithScriptText(script_text);
}

std::string JobDirFor(const std::string& option) {
  if (option.empty()) return ProgramLocations(ExecutablePath()).job_dir;
  if (option.back() == '/' || option.back() == kPathDelim) return option;
  return option + kPathDelim;
}

}  // namespace zantor::cli

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/code_page_conversion.h"
#include "base/file_io.h"
#include "base/file_status.h"
#include "base/text.h"
#include "base/wine_paths.h"
#include "cli/commands.h"
#include "cli/run.h"
#include "core/encoder_text.h"
#include "core/job_folder.h"
#include "core/job_list_reader.h"
#include "core/run_result.h"

namespace zantor::cli {
namespace {

// The job lists that `path` stands for: the lists of a folder that
// make-jobs --each wrote, in the order of their names (the numbers are
// padded to one width), else `path` itself.
std::vector<std::string> ListsOf(const std::string& path) {
  if (!IsFolder(path)) return {path};
  std::string folder = path;
  if (folder.back() != '/' && folder.back() != kPathDelim) folder += kPathDelim;
  std::vector<std::string> lists;
  ListFolder(folder, [&lists, &folder](const FolderEntry& entry) {
    if (!entry.is_folder && IsJobFolderFile(entry.name) &&
        entry.name != kCommandsFileName) {
      lists.push_back(folder + entry.name);
    }
  });
  std::sort(lists.begin(), lists.end());
  return lists;
}

// Turns the names the encoder reads into this system's file names, which
// are in this process's encoding: the locale's on Linux (UTF-8 nearly
// always), UTF-8 on Windows, where zantor runs in UTF-8. The names of the
// ANSI calls are read in the encoder's code page (the one --code-page
// names, else the system's on Windows and the one of the settings or the
// locale under Wine), those of the successors' UTF-8 calls as UTF-8. A
// list made here for a Windows machine names that machine's files: its
// names stay as read.
class SystemNames {
 public:
  SystemNames(EncoderHost host, const TStringList& settings,
              const std::string& code_page_option) {
    if (host == EncoderHost::kWindows && kBuildHost != EncoderHost::kWindows)
      return;
    const std::string charset = CurrentLocaleCharset();
    int system = 0;
    if (IsUtf8Charset(charset)) {
      system = kUtf8CodePage;
    } else if (charset.size() > 2 && charset.substr(0, 2) == "CP") {
      system = StrToInt(charset.substr(2));
    } else {
      return;  // no code page of Windows: the names stay as read
    }
    int code_page = 0;
    if (code_page_option == "none") {
      code_page = system;
    } else if (!code_page_option.empty()) {
      code_page = StrToInt(code_page_option);
    } else if (host == EncoderHost::kWindows) {
      code_page = SystemAnsiCodePage();
    } else {
      const std::string setting = settings.Values(kCodePageKey);
      code_page =
          setting.empty() ? EncoderCodePageFromLocale() : StrToInt(setting);
    }
    if (code_page != system) {
      from_ansi_ = std::make_unique<CodePageConverter>(
          "CP" + std::to_string(code_page), system);
    }
    if (system != kUtf8CodePage) {
      from_utf8_ = std::make_unique<CodePageConverter>("UTF-8", system);
    }
  }

  /// The name as this system names the file; the bytes as read where they
  /// form no name of it (no file has such a name).
  std::string Name(const ScriptName& name) const {
    const CodePageConverter* converter =
        name.utf8 ? from_utf8_.get() : from_ansi_.get();
    std::string converted;
    if (converter && converter->TryConvert(name.bytes, converted))
      return converted;
    return name.bytes;
  }

 private:
  std::unique_ptr<CodePageConverter> from_ansi_;
  std::unique_ptr<CodePageConverter> from_utf8_;
};

// The outcome of one output of a listed job. A queue file's record of a
// job that has not run (or not to its end) is its state; an error is a
// failure with the encoder's message; for the rest the output tells, made
// when complete whatever its time, as --skip-complete reads it.
struct CheckedOutput {
  JobOutcome outcome;
  std::optional<QueueState> unfinished;
};

CheckedOutput CheckListedOutput(const ListedJob& job, std::string name,
                                EncoderHost host, const std::string& prefix) {
  RunJob run_job{job.number, {}, std::move(name)};
  // No Run start is known: an output of any time counts, an AVI file when
  // complete (the test of OutputComplete), any other when not empty.
  CheckedOutput checked{CheckOutput(run_job, {}, host, prefix), std::nullopt};
  if (!job.state || *job.state == QueueState::kDone) return checked;
  if (*job.state == QueueState::kError) {
    checked.outcome.state = OutputState::kFailed;
    checked.outcome.reason = job.error;
    return checked;
  }
  checked.unfinished = job.state;
  return checked;
}

}  // namespace

void AddCheck(CLI::App& app, Action& action) {
  auto paths = std::make_shared<std::vector<std::string>>();
  auto host = std::make_shared<std::string>();
  auto code_page = std::make_shared<std::string>();
  auto script_text_option = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "check",
      "print the outcome of every job of job lists (zantor's, the "
      "encoder's own queue file, or folders of make-jobs --each): each "
      "output made (complete, whenever written), incomplete or missing, "
      "and the queue's failed, waiting and unfinished jobs");
  command->add_option("lists", *paths, "job list files or folders")->required();
  AddHostOption(*command, *host);
  AddEncoderTextOptions(*command, *code_page, *script_text_option);
  command->callback([&action, paths, host, code_page, script_text_option] {
    action = [paths, host, code_page, script_text_option](Io& io) {
      const EncoderHost encoder_host = HostFor(*host);
      const TStringList settings = SettingsBesideProgram();
      const ScriptText script_text = script_text_option->empty()
                                         ? ScriptTextFor(settings)
                                         : ParseScriptText(*script_text_option);
      const SystemNames names(encoder_host, settings, *code_page);
      const std::string prefix = WinePrefix();
      size_t made = 0;
      size_t total = 0;
      for (const std::string& path : *paths) {
        for (const std::string& list : ListsOf(path)) {
          const std::vector<ListedJob> jobs =
              ReadJobList(ReadFileBytes(list), script_text);
          if (std::none_of(jobs.begin(), jobs.end(), [](const ListedJob& job) {
                return !job.outputs.empty();
              })) {
            io.err << "no job of " << list << " saves an output\n";
          }
          for (const ListedJob& job : jobs) {
            for (const ScriptName& output : job.outputs) {
              const CheckedOutput checked = CheckListedOutput(
                  job, names.Name(output), encoder_host, prefix);
              PrintOutcome(checked.outcome, io.out,
                           checked.unfinished
                               ? QueueStateName(*checked.unfinished)
                               : std::string_view());
              ++total;
              if (!checked.unfinished && checked.outcome.made()) ++made;
            }
          }
        }
      }
      io.out << made << " of " << total << " outputs made" << std::endl;
      return made == total ? kExitOk : kExitOutputMissing;
    };
  });
}

}  // namespace zantor::cli

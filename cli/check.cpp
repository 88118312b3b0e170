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

// Turns the names the encoder reads into this system's file names. Under
// Wine the ANSI ones go from the encoder's code page into UTF-8, the
// encoding of file names on a UTF-8 locale (on any other they stay as
// read). On Windows the ANSI names are what the file system takes, and a
// successor's UTF-8 ones are turned into them.
class SystemNames {
 public:
  SystemNames(EncoderHost host, const TStringList& settings) {
    if (host == EncoderHost::kWindows) {
      const std::string charset = CurrentLocaleCharset();
      if (kBuildHost == EncoderHost::kWindows && charset.size() > 2 &&
          charset.substr(2) != std::to_string(kUtf8CodePage)) {
        from_utf8_ = std::make_unique<CodePageConverter>(
            "UTF-8", StrToInt(charset.substr(2)));
      }
      return;
    }
    const std::string setting = settings.Values(kCodePageKey);
    const int code_page =
        setting.empty() ? EncoderCodePageFromLocale() : StrToInt(setting);
    if (code_page != kUtf8CodePage && IsUtf8Charset(CurrentLocaleCharset())) {
      from_ansi_ = std::make_unique<CodePageConverter>(
          "CP" + std::to_string(code_page), kUtf8CodePage);
    }
  }

  /// Raises ECodePageError for a UTF-8 name that the ANSI code page of
  /// Windows cannot hold.
  std::string Name(const ScriptName& name) const {
    const CodePageConverter* converter =
        name.utf8 ? from_utf8_.get() : from_ansi_.get();
    return converter ? converter->Convert(name.bytes) : name.bytes;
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
  CLI::App* command = app.add_subcommand(
      "check",
      "print the outcome of every job of job lists (zantor's, the "
      "encoder's own queue file, or folders of make-jobs --each): each "
      "output made (complete, whenever written), incomplete or missing, "
      "and the queue's failed, waiting and unfinished jobs");
  command->add_option("lists", *paths, "job list files or folders")->required();
  AddHostOption(*command, *host);
  command->callback([&action, paths, host] {
    action = [paths, host](Io& io) {
      const EncoderHost encoder_host = HostFor(*host);
      const TStringList settings = SettingsBesideProgram();
      const ScriptText script_text = ScriptTextFor(settings);
      const SystemNames names(encoder_host, settings);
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

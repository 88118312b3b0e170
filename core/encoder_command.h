#pragma once
// The encoder's command line, for either host that runs it: Windows itself,
// or Wine from another system. Both forms are built on every platform, so
// both can be tested anywhere; kBuildHost names the one this build uses.

#include <string>
#include <string_view>

#include "base/text.h"

namespace zantor {

/// Where the encoder, a Windows program, runs.
enum class EncoderHost {
  /// Windows: the encoder is started on the command line as it stands.
  kWindows,
  /// Wine, from a POSIX system: the command line is split there, the
  /// program path read as a POSIX path, and the encoder reaches this
  /// system's files through Wine's drive Z:.
  kWine,
};

/// The host of this build: a system with Windows paths runs the encoder
/// itself, every other one runs it under Wine.
inline constexpr EncoderHost kBuildHost =
    kPathDelim == '\\' ? EncoderHost::kWindows : EncoderHost::kWine;

/// The encoder's program file in its folder, unless the setting encoder
/// names another (one of its successors).
inline constexpr std::string_view kDefaultEncoderProgram = "VirtualDubMod.exe";

/// The command line that starts the encoder `program` (a file name) on the
/// whole job list `work_file` (a full path of this system). For
/// kDefaultEncoderProgram (letter case aside): `vdmdir`, "\" and
/// `program`, " /s" with the work file as the encoder reaches it on `host`
/// (EncoderPath), then " /c /x /r". For any other `program` (one of the
/// successors): the program, then " /x /s" and the work file in double
/// quotes: those releases skip every switch after a /s whose script
/// failed, so /x must come first to end them after a failed job, and /c
/// and /r would empty and run the user's own job queue. A program path
/// with a blank is put in double quotes, and so is VirtualDubMod's work
/// file with one (as /s"path"); without blanks nothing is quoted. An empty
/// `vdmdir` gives "\" and the program, one with a final backslash two
/// backslashes before it. A double quote in the work file's path (possible
/// only in a POSIX path) is escaped, and the backslashes before it or
/// before a closing quote are doubled, so the line splits back into the
/// same path; a program path can hold no double quote.
std::string EncoderCommandLine(
    std::string_view vdmdir, std::string_view work_file, EncoderHost host,
    std::string_view program = kDefaultEncoderProgram);

/// The command line that starts `program` on a job list that holds part of
/// a Run (one job, or the jobs after a failed one): the program as
/// EncoderCommandLine gives it, then " /x /s" and `job_file` quoted as that
/// encoder needs it (as EncoderCommandLine quotes the work file), with
/// neither /c nor /r: several encoders at once would all rewrite the
/// encoder's one queue file.
std::string PartCommandLine(std::string_view vdmdir, std::string_view job_file,
                            EncoderHost host,
                            std::string_view program = kDefaultEncoderProgram);

/// Whether `program` is VirtualDubMod, whose work file is quoted only when it
/// holds a blank and which ends after a failed script whatever the order
/// of its switches; a Windows file name, so its letter case does not count.
bool IsDefaultProgram(std::string_view program);

/// The path by which the encoder on `host` reaches `path`, an absolute path
/// of this system: on Windows the path itself; under Wine "Z:" followed by
/// the path with every "/" turned into "\".
std::string EncoderPath(std::string_view path, EncoderHost host);

}  // namespace zantor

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

/// The command line that starts the encoder `program` (a file name) on
/// `work_file` (a full path of this system): `vdmdir`, "\" and `program`,
/// " /s" with the work file as the encoder reaches it on `host`
/// (EncoderPath), then " /c /x /r". A program path with a blank is put in
/// double quotes, and so is a work file with one (as /s"path"); without
/// blanks nothing is quoted. A `program` other than kDefaultEncoderProgram
/// (letter case aside) always gets /s"path": the successors read the work
/// file only so. An empty `vdmdir` gives "\" and the program, one with a
/// final backslash two backslashes before it. A double quote in the work
/// file's path (possible only in a POSIX path) is escaped, and the
/// backslashes before it or before a closing quote are doubled, so the line
/// splits back into the same path; a program path can hold no double quote.
std::string EncoderCommandLine(
    std::string_view vdmdir, std::string_view work_file, EncoderHost host,
    std::string_view program = kDefaultEncoderProgram);

/// The path by which the encoder on `host` reaches `path`, an absolute path
/// of this system: on Windows the path itself; under Wine "Z:" followed by
/// the path with every "/" turned into "\".
std::string EncoderPath(std::string_view path, EncoderHost host);

}  // namespace zantor

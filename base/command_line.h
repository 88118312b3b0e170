#pragma once
// The Windows command-line syntax, for every platform: the encoder is a
// Windows program, started from one command line that the system (or Wine
// on its behalf) splits into the program's path and its arguments. zantor
// builds such lines (core/encoder_command.h), the POSIX launcher splits
// them again to start the program, and the stand-in encoders read them.

#include <string>
#include <string_view>
#include <vector>

namespace zantor {

/// Splits a Windows command line into its arguments as CommandLineToArgvW
/// does: the program's path ends at the next double quote when it starts
/// with one, else at the first blank, and its backslashes are plain; in the
/// other arguments 2n backslashes before a double quote give n and the
/// quote opens or closes a quoted part, 2n+1 give n and a literal quote,
/// and backslashes elsewhere are plain. Blanks are spaces and tabs. Empty
/// for an empty or all-blank line.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

/// Whether `text` holds a blank (a space or a tab), which would end an
/// unquoted program path or argument early.
bool HasBlank(std::string_view text);

/// `text` in double quotes when it holds a blank, else `text` as it is.
std::string QuotedIfBlank(std::string_view text);

/// The POSIX path of a program path written the Windows way for Wine:
/// every "\" becomes "/", and a leading "Z:" (Wine's drive for the root)
/// is dropped. Other drive letters stay as they are.
std::string PosixProgramPath(std::string_view windows_path);

}  // namespace zantor

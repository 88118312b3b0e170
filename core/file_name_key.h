#pragma once
// File names as the encoder's file system compares them. Windows file
// systems, and Wine over a POSIX one, do not tell letter case apart and read
// "/" as "\"; under Wine the drive Z: is the POSIX root. Two names whose keys
// are equal name one file.
//
// Letter case is told apart nowhere, beyond ASCII too ("Été.avi" is
// "été.avi").
//
// What it does not: resolve anything. Relative names, "." and "..",
// repeated separators, links and drives other than Wine's Z: are compared as
// written, so two keys that differ may still name one file.

#include <string>
#include <string_view>

#include "base/code_page_conversion.h"
#include "base/text.h"
#include "core/encoder_command.h"

namespace zantor {

/// `name` with its letters in one case and every "\" turned into "/",
/// both only where a character starts (a byte after a lead byte of
/// `code_page` stays as it is); on EncoderHost::kWine a leading "Z:" (or
/// "z:") before a separator is dropped, so that "Z:\a.avi" meets "/a.avi".
/// A name beyond ASCII is read as UTF-8, through `to_utf8` where that is
/// given (from the encoding of `name`), and its letters are put in one
/// case as AppendFoldedCase does; where it cannot be read so, only its
/// ASCII letters are.
std::string FileNameKey(std::string_view name, const CodePage& code_page,
                        EncoderHost host,
                        const CodePageConverter* to_utf8 = nullptr);
/// FileNameKey(name, code_page, host, to_utf8) appended to `out`.
void AppendFileNameKey(std::string& out, std::string_view name,
                       const CodePage& code_page, EncoderHost host,
                       const CodePageConverter* to_utf8 = nullptr);

}  // namespace zantor

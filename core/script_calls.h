#pragma once
// Which strings of a job's script the encoder reads as UTF-8.
//
// The encoder reads every string of its script in its ANSI code page. Its
// successors read the strings of their file calls as UTF-8 instead:
// VirtualDub.Open(name) with one argument and VirtualDub.Open(name,
// "driver", ...) (the form whose second argument is a string, which they
// write themselves), Append, OpenSequence, AppendSequence,
// audio.SetSourceExternal, ExportViaEncoderSet (its file name and its
// set's name) and every Save call (SaveAVI, SaveCompatibleAVI,
// SaveSegmentedAVI, SaveWAV, ...). The old form VirtualDub.Open(name, 0,
// 0), every other call and the comment lines ("// $input ...") stay in the
// ANSI code page.
//
// What it does not: run the script. The call is told from the line's own
// text: the name before the opening parenthesis of the innermost call
// around the string, and for Open the kind of its second argument.

#include <cstddef>
#include <string_view>

namespace zantor {

/// Whether the byte at `pos` of the script `text` stands inside a quoted
/// string that the innermost call around it reads as UTF-8 on the
/// encoder's successors (see above). False on a comment line ("//" after
/// blanks), outside a string and outside every call. Strings are read as
/// the encoder reads them: a backslash escapes the byte after it; a call
/// ends with its line.
bool ReadsUtf8(std::string_view text, size_t pos);

/// Whether the byte at `pos` of the script `text` stands on a comment line:
/// one whose first bytes after blanks are "//". The encoder reads nothing
/// there; its own lists keep the names of a job's input and output there,
/// which its job window shows.
bool IsCommentLine(std::string_view text, size_t pos);

}  // namespace zantor

#pragma once
// The template catalogue: the job templates the user can choose from.

#include <string>
#include <vector>

namespace zantor {

/// Appends to `catalogue` every file below `folder` (which ends with the
/// folder separator) whose full path contains ".job" (case-sensitive),
/// hidden files included, depth first: a sub-folder's finds stand where the
/// sub-folder came in its parent's listing, which keeps the file system's
/// order. A file directly in `folder` is listed by its bare name, one in a
/// sub-folder by its path relative to `folder`, so that `folder` followed by
/// any entry names the file. A link to a folder is neither followed nor
/// listed (so link loops end); a link to a file is listed like a file. A
/// folder that cannot be read adds nothing, silently.
void ScanTemplates(const std::string& folder,
                   std::vector<std::string>& catalogue);

}  // namespace zantor

#pragma once
// The template catalogue: the job templates the user can choose from.

#include <functional>
#include <string>

namespace zantor {

/// Calls `append` with every file below `folder` (which ends with the
/// folder separator) whose full path contains ".job" (case-sensitive),
/// hidden files included, depth first: a sub-folder's finds come where the
/// sub-folder came in its parent's listing, which keeps the file system's
/// order. A file directly in `folder` is given by its bare name, one in a
/// sub-folder by its path relative to `folder`, so that `folder` followed by
/// any entry names the file. A link to a folder is neither followed nor
/// given (so link loops end); a link to a file, even a dangling one, is
/// given like a file. A folder that cannot be read gives nothing, silently.
/// Each entry is handed over as soon as it is found, so a caller that shows
/// or prints entries need not hold the whole catalogue.
void ScanTemplates(const std::string& folder,
                   const std::function<void(const std::string&)>& append);

}  // namespace zantor

#pragma once
// Paths as a Windows program under Wine sees them, and the POSIX files they
// name: Wine maps each drive letter through its prefix's drive table
// ("dosdevices/c:" and the other letters, which are symbolic links), and
// reads a path that starts with "/" as a Unix path.

#include <optional>
#include <string>
#include <string_view>

namespace zantor {

/// The Wine prefix that `wine` uses: $WINEPREFIX, else $HOME/.wine.
std::string WinePrefix();

/// The POSIX path of `path` as a Windows program under Wine names it: a
/// drive path ("C:\dir\f", "c:/dir/f") through `prefix`'s drive table, a
/// path that starts with "/" or "\" as it is; "\" becomes "/" throughout.
/// Drive Z: is the root where the prefix has no table entry for it.
/// nullopt for any other drive that the prefix does not map.
std::optional<std::string> WinePosixPath(std::string_view path,
                                         const std::string& prefix);

}  // namespace zantor

#include "core/template_catalogue.h"

#include "base/file_io.h"
#include "base/text.h"

namespace zantor {
namespace {

// A link to a folder is listed as no folder (walking into links could loop
// for ever), but it is no template either: it opens as a folder. Only an
// entry that the listing marks as possibly one is tried: a plain file never
// opens as a folder, and trying every template would cost a failing open
// each.
bool OpensAsFolder(const FolderEntry& entry, const std::string& path) {
  return entry.may_open_as_folder &&
         ListFolder(path + kPathDelim, [](const FolderEntry&) {});
}

void Scan(const std::string& folder, const std::string& relative,
          const std::function<void(const std::string&)>& append) {
  ListFolder(folder, [&](const FolderEntry& entry) {
    if (entry.name == ".." || entry.name == ".") return;
    const std::string full_path = folder + entry.name;
    if (!entry.is_folder) {
      if (Pos(".job", full_path) > 0 && !OpensAsFolder(entry, full_path)) {
        append(relative + entry.name);
      }
      return;
    }
    Scan(full_path + kPathDelim, relative + entry.name + kPathDelim, append);
  });
}

}  // namespace

void ScanTemplates(const std::string& folder,
                   const std::function<void(const std::string&)>& append) {
  Scan(folder, "", append);
}

}  // namespace zantor

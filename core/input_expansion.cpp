#include "core/input_expansion.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "base/file_io.h"
#include "base/text.h"

namespace zantor {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

unsigned char Lower(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + 32)
                                    : byte;
}

// <0, 0 or >0 as `a` comes before, with or after `b` in the natural order,
// before the tie is broken.
int NaturalCompare(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      // Two numbers: the one of more digits (leading zeros aside) is
      // bigger, else the first digit that differs tells.
      while (i < a.size() && a[i] == '0') ++i;
      while (j < b.size() && b[j] == '0') ++j;
      size_t end_a = i;
      size_t end_b = j;
      while (end_a < a.size() && IsDigit(a[end_a])) ++end_a;
      while (end_b < b.size() && IsDigit(b[end_b])) ++end_b;
      if (end_a - i != end_b - j) return end_a - i < end_b - j ? -1 : 1;
      const int digits = a.substr(i, end_a - i).compare(b.substr(j, end_b - j));
      if (digits != 0) return digits;
      i = end_a;
      j = end_b;
      continue;
    }
    const unsigned char ca = Lower(a[i]);
    const unsigned char cb = Lower(b[j]);
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::string Join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !IsSeparator(path.back())) path += kPathDelim;
  path += name;
  return path;
}

// How many names of one folder in a row make one listing of that folder
// cheaper than a look at each name.
constexpr size_t kNamesWorthAListing = 16;

// The part of `name` up to and including its last separator; empty for a
// name without one. On Windows ExtractFilePath tells, which knows the
// double-byte characters (and cuts at a drive's ":" too).
std::string_view ParentOf(std::string_view name) {
  if (kPathDelim == '/') {
    const size_t slash = FindLastOf<'/'>(name);
    return slash == std::string_view::npos ? std::string_view()
                                           : name.substr(0, slash + 1);
  }
  return name.substr(0, ExtractFilePath(name).size());
}

// What one listing of a folder tells about the names in it: which of its
// entries may open as folders (folders and links).
class FolderishEntries {
 public:
  // Lists `parent` (as ParentOf gives it); false when it cannot be listed
  // or named alone, and nothing may be concluded then.
  bool List(std::string_view parent) {
    // "C:" alone names the current folder of a drive, which the listing
    // would not find.
    if (!parent.empty() && parent.back() == ':') return false;
    return ListFolder(std::string(parent), [this](const FolderEntry& entry) {
      if (entry.name == "." || entry.name == ".." ||
          (!entry.is_folder && !entry.is_link)) {
        return;
      }
      any_ = true;
      names_.insert(Lowered(entry.name));
      if (entry.name.size() >= lengths_.size())
        lengths_.resize(entry.name.size() + 1);
      lengths_[entry.name.size()] = true;
    });
  }

  // Whether `leaf`, a name in the listed folder, may open as a folder.
  bool MayBeFolder(std::string_view leaf) const {
    if (leaf.empty() || leaf == "." || leaf == "..") return true;
    if (!any_) return false;
    // Windows opens a folder by names no listing shows (its short name, a
    // name with final dots or blanks): any folder there may be it. A POSIX
    // name is the entry's, in any letter case on a file system that
    // ignores it.
    if (kPathDelim != '/') return true;
    // Letter case changes no length: a name as long as no entry is none of
    // them, and a long list is mostly such names.
    if (leaf.size() >= lengths_.size() || !lengths_[leaf.size()]) return false;
    return names_.count(Lowered(leaf)) > 0;
  }

 private:
  static std::string Lowered(std::string_view name) {
    std::string lowered;
    lowered.reserve(name.size());
    for (char c : name) lowered += static_cast<char>(Lower(c));
    return lowered;
  }

  bool any_ = false;
  std::unordered_set<std::string> names_;
  // The lengths of those names.
  std::vector<bool> lengths_;
};

// Which of `inputs` open as folders. A run of names in one folder is
// answered from one listing of it wherever the listing proves a name no
// folder; every other name is looked at by itself.
std::vector<bool> FoldersAmong(const PackedStrings& inputs) {
  std::vector<bool> folders(inputs.size(), false);
  std::string path;
  size_t k = 0;
  while (k < inputs.size()) {
    const std::string_view parent = ParentOf(inputs[k]);
    size_t end = k + 1;
    while (end < inputs.size() && ParentOf(inputs[end]) == parent) ++end;
    FolderishEntries entries;
    const bool listed = end - k >= kNamesWorthAListing && entries.List(parent);
    for (; k < end; ++k) {
      const std::string_view name = inputs[k];
      if (listed && !entries.MayBeFolder(name.substr(parent.size()))) continue;
      path.assign(name);
      folders[k] = FolderIdentity(path).has_value();
    }
  }
  return folders;
}

struct FolderIdHash {
  size_t operator()(const FolderId& id) const {
    return std::hash<uint64_t>()(id.index * 0x9E3779B97F4A7C15ull ^ id.volume);
  }
};

// One folder given as an input, walked. `listed` counts the folders
// listed by every walk of one expansion.
class FolderWalk {
 public:
  FolderWalk(const InputTypes& types, const WalkProgress& progress,
             size_t& listed, ExpandedInputs& out)
      : types_(types), progress_(progress), listed_(listed), out_(out) {}

  // Adds the files under `folder` (whose identity is `id`); false when
  // `folder` itself could not be listed. Folder by folder as a recursion
  // would go, with a stack of its own: a deep tree needs no deep call
  // stack.
  bool Walk(const std::string& folder, const FolderId& id) {
    std::vector<std::pair<std::string, FolderId>> pending;
    pending.emplace_back(folder, id);
    bool first = true;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, FolderId>> folders;
    while (!pending.empty() && !out_.stopped) {
      auto [path, folder_id] = std::move(pending.back());
      pending.pop_back();
      const bool listed = WalkOne(path, folder_id, files, folders);
      if (first && !listed) return false;
      first = false;
      // The sub-folders come off the stack in their order.
      for (auto sub = folders.rbegin(); sub != folders.rend(); ++sub) {
        pending.emplace_back(Join(path, sub->first), sub->second);
      }
    }
    return true;
  }

 private:
  // Lists one folder: adds its files and gives its sub-folders in order
  // in `folders`; nothing for a folder entered before. False when it
  // could not be listed.
  bool WalkOne(const std::string& folder, const FolderId& id,
               std::vector<std::string>& files,
               std::vector<std::pair<std::string, FolderId>>& folders) {
    files.clear();
    folders.clear();
    if (!entered_.insert(id).second) return true;
    std::string path;
    const bool listed = ListFolder(folder, [&](const FolderEntry& entry) {
      if (entry.hidden || entry.name == "." || entry.name == "..") return;
      path = Join(folder, entry.name);
      // A link to a folder is walked like a folder; the identities keep a
      // loop from going round more than once. What surely is no folder
      // needs no look.
      if (entry.is_folder || entry.may_open_as_folder) {
        if (std::optional<FolderId> sub = FolderIdentity(path)) {
          folders.emplace_back(entry.name, *sub);
          return;
        }
      }
      if (!entry.is_folder && types_.Matches(entry.name)) {
        files.push_back(entry.name);
      }
    });
    if (!listed) {
      out_.notes.push_back(CannotReadNote(folder));
      return false;
    }
    std::sort(files.begin(), files.end(), NaturalLess);
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
      return NaturalLess(a.first, b.first);
    });
    for (const std::string& file : files) {
      out_.files.push_back(Join(folder, file));
    }
    ++listed_;
    if (progress_ && !progress_(listed_, out_.files.size())) {
      out_.stopped = true;
    }
    return true;
  }

  const InputTypes& types_;
  const WalkProgress& progress_;
  size_t& listed_;
  ExpandedInputs& out_;
  // The folders entered so far.
  std::unordered_set<FolderId, FolderIdHash> entered_;
};

}  // namespace

InputTypes InputTypes::FromList(std::string_view list) {
  InputTypes types;
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && IsBlank(list[i])) ++i;
    size_t end = i;
    while (end < list.size() && !IsBlank(list[end])) ++end;
    std::string_view word = list.substr(i, end - i);
    while (!word.empty() && word.front() == '.') word.remove_prefix(1);
    if (!word.empty()) {
      std::string extension;
      for (char c : word) extension += static_cast<char>(Lower(c));
      types.extensions.push_back(std::move(extension));
    }
    i = end;
  }
  return types;
}

InputTypes InputTypes::FromSettings(const TStringList& settings) {
  InputTypes types = FromList(settings.Values(kInputTypesKey));
  if (types.extensions.empty()) return FromList(kDefaultInputTypes);
  return types;
}

bool InputTypes::Matches(std::string_view name) const {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = name.substr(dot + 1);
  return std::any_of(extensions.begin(), extensions.end(),
                     [extension](const std::string& known) {
                       return known.size() == extension.size() &&
                              std::equal(known.begin(), known.end(),
                                         extension.begin(), [](char k, char c) {
                                           return k ==
                                                  static_cast<char>(Lower(c));
                                         });
                     });
}

bool NaturalLess(std::string_view a, std::string_view b) {
  const int order = NaturalCompare(a, b);
  if (order != 0) return order < 0;
  return a < b;
}

std::string NoVideoFilesNote(std::string_view folder) {
  return "no video files in " + std::string(folder);
}

std::string CannotReadNote(std::string_view folder) {
  return "cannot read " + std::string(folder);
}

ExpandedInputs ExpandInputs(PackedStrings inputs, const InputTypes& types,
                            const WalkProgress& progress) {
  ExpandedInputs expanded;
  // Most lists name files only, and a long one is kept as it is.
  const std::vector<bool> folders = FoldersAmong(inputs);
  if (std::find(folders.begin(), folders.end(), true) == folders.end()) {
    expanded.files = std::move(inputs);
    return expanded;
  }
  std::string path;
  size_t listed = 0;
  for (size_t k = 0; k < inputs.size() && !expanded.stopped; ++k) {
    const std::string_view input = inputs[k];
    path.assign(input);
    const std::optional<FolderId> folder =
        folders[k] ? FolderIdentity(path) : std::nullopt;
    if (!folder) {
      expanded.files.push_back(input);
      continue;
    }
    const size_t before = expanded.files.size();
    FolderWalk walk(types, progress, listed, expanded);
    if (walk.Walk(path, *folder) && expanded.files.size() == before &&
        !expanded.stopped) {
      expanded.notes.push_back(NoVideoFilesNote(input));
    }
  }
  return expanded;
}

}  // namespace zantor

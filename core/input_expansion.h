#pragma once
// Folders among the inputs: a folder given as an input stands for the video
// files under it. The window's drop, its program arguments and zantor-cli's
// inputs all go through ExpandInputs, so a folder gives the same jobs in the
// same order wherever it is given.
//
// What it does not: look into the files. A file given by itself is taken
// whatever its extension; only the files found in a folder are filtered.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/packed_strings.h"
#include "base/string_list.h"

namespace zantor {

/// The settings key that replaces the default extensions: blank-separated,
/// without dots, letter case ignored.
inline constexpr std::string_view kInputTypesKey = "inputtypes";
/// The extensions of the files the encoder opens, as kInputTypesKey gives
/// them when the settings name none.
inline constexpr std::string_view kDefaultInputTypes =
    "avi mpg mpeg m1v m2v mpv vob ogm mkv divx avs";

/// The extensions of the files taken from a folder, in lower case.
struct InputTypes {
  std::vector<std::string> extensions;

  /// The extensions of a blank-separated list; a leading dot is dropped.
  static InputTypes FromList(std::string_view list);
  /// The setting kInputTypesKey, kDefaultInputTypes when it is missing or
  /// holds nothing but blanks.
  static InputTypes FromSettings(const TStringList& settings);

  /// Whether the file name `name` ends in "." and one of the extensions
  /// (letter case ignored for ASCII letters).
  bool Matches(std::string_view name) const;
};

/// The natural order of names: letter case ignored for ASCII letters, a run
/// of digits compared by its number ("ep2" before "ep10"); names that are
/// equal so (only case or leading zeros differ) are ordered by their bytes,
/// so that the order is total.
bool NaturalLess(std::string_view a, std::string_view b);

/// The inputs with each folder among them replaced by the files under it.
struct ExpandedInputs {
  PackedStrings files;
  /// One text per thing the caller should tell the user: "no video files
  /// in <folder>" for a given folder that adds nothing, "cannot read
  /// <folder>" for a folder under it that could not be listed.
  std::vector<std::string> notes;
  /// The walk was stopped part way (WalkProgress said so): `files` holds
  /// what was found until then.
  bool stopped = false;
};

/// Told after each folder a walk lists: how many folders it has listed and
/// how many files it has found so far. Returns false to stop the walk. It
/// is called on the thread that walks.
using WalkProgress = std::function<bool(size_t folders, size_t files)>;

/// The text of a note for a given folder without files of `types`.
std::string NoVideoFilesNote(std::string_view folder);
/// The text of a note for a folder that could not be listed.
std::string CannotReadNote(std::string_view folder);

/// Expands `inputs` in their order: a name that opens as a folder (links
/// followed) is replaced by the files of `types` under it, recursively,
/// folder by folder: in each folder its files in natural order, then its
/// sub-folders in natural order, each with everything under it. Hidden
/// entries are skipped, and no folder is entered twice, so a link loop is
/// walked once. Every other name is kept as it is, whatever it names. A
/// found file's name is its folder's as given, the system's separator
/// (unless the folder's name ends with one) and the entry's name. Inputs
/// without a folder come back as they are, not copied. The time a walk
/// takes grows with the entries it lists, however many folders there are.
/// `progress`, where given, follows the walk and may stop it; inputs after
/// the one being walked are then left out too.
ExpandedInputs ExpandInputs(PackedStrings inputs, const InputTypes& types,
                            const WalkProgress& progress = nullptr);

}  // namespace zantor

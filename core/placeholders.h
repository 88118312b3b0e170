#pragma once
// Placeholder filling: the five placeholders of a job template, the
// replacement that fills one of them, and a template prepared to be filled
// once per job.
//
// A job is filled placeholder by placeholder, in the order of
// kPlaceholders, each step replacing every occurrence of its placeholder
// in the template's own text. A value, once inserted, is never searched
// again, and no placeholder is formed across a value's edge: a file named
// "%cnt%.mpg" reaches the encoder by its own name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/text.h"

namespace zantor {

inline constexpr std::string_view kOpenFile1 = "%openfile1%";
inline constexpr std::string_view kSaveFile1 = "%savefile1%";
inline constexpr std::string_view kOpenFile2 = "%openfile2%";
inline constexpr std::string_view kSaveFile2 = "%savefile2%";
inline constexpr std::string_view kCnt = "%cnt%";

/// The five placeholders of a job template, in the order a job is filled.
inline constexpr std::array<std::string_view, 5> kPlaceholders = {
    kOpenFile1, kSaveFile1, kOpenFile2, kSaveFile2, kCnt};

/// One job's values, one for each entry of kPlaceholders, in its order.
using PlaceholderValues = std::array<std::string_view, kPlaceholders.size()>;

/// How the encoder reads a value where it stands in the script: in its
/// ANSI code page, as UTF-8 (the strings of the file calls of the
/// encoder's successors, see script_calls.h), or on a comment line, which
/// the encoder only shows (its code page, "?" for what that cannot hold).
enum class ValueForm : uint8_t { kAnsi = 0, kUtf8 = 1, kComment = 2 };
inline constexpr size_t kValueForms = 3;

/// One job's values in each form, indexed by ValueForm.
using JobValues = std::array<PlaceholderValues, kValueForms>;

/// Replaces every occurrence of `placeholder` that `text` holds by `value`,
/// leftmost first. The inserted values are not searched again, so a value
/// that holds the placeholder, or forms it with the text around it, stays
/// as inserted. An empty placeholder or text has no occurrence; an
/// occurrence never starts on the second byte of a double-byte character
/// of `code_page`.
void ReplaceAll(std::string& text, std::string_view placeholder,
                std::string_view value,
                const CodePage& code_page = CodePage::System());

/// A job template, ready to be filled with the values of one job after
/// another. It is split at its placeholders once: a job is the template's
/// pieces with the values spliced in between.
class JobTemplate {
 public:
  /// Prepares `text`, in which `code_page` tells where characters begin.
  /// A placeholder on a comment line (IsCommentLine) takes the value's
  /// comment form; with `utf8_calls`, one inside a string of a call that
  /// reads UTF-8 (ReadsUtf8) takes its UTF-8 form; every other one the
  /// ANSI form.
  JobTemplate(std::string text, const CodePage& code_page,
              bool utf8_calls = false);
  // The pieces point into the template's own text.
  JobTemplate(const JobTemplate&) = delete;
  JobTemplate& operator=(const JobTemplate&) = delete;

  /// Whether any placeholder of the template takes a value in `form`.
  bool Uses(ValueForm form) const {
    for (bool used : uses_[static_cast<size_t>(form)])
      if (used) return true;
    return false;
  }
  /// Whether the placeholder kPlaceholders[`index`] takes its value in
  /// `form` anywhere in the template.
  bool Uses(ValueForm form, size_t index) const {
    return uses_[static_cast<size_t>(form)][index];
  }

  /// Hands `sink` (called with std::string_view) the job filled with
  /// `values`, in pieces. Only the forms that Uses names are read. An
  /// empty template yields no bytes.
  template <typename Sink>
  void Fill(const JobValues& values, Sink&& sink) const;

 private:
  // A placeholder's place: which one, and the form its value takes there.
  struct Slot {
    size_t index;
    ValueForm form;
  };
  // A piece of the split template: a run of the template's own bytes, or
  // a slot.
  using Piece = std::variant<std::string_view, Slot>;

  std::string text_;
  std::vector<Piece> pieces_;
  std::array<std::array<bool, kPlaceholders.size()>, kValueForms> uses_{};
};

template <typename Sink>
void JobTemplate::Fill(const JobValues& values, Sink&& sink) const {
  for (const Piece& piece : pieces_) {
    if (const auto* literal = std::get_if<std::string_view>(&piece)) {
      sink(*literal);
    } else {
      const Slot& slot = std::get<Slot>(piece);
      sink(values[static_cast<size_t>(slot.form)][slot.index]);
    }
  }
}

}  // namespace zantor

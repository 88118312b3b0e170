#pragma once
// Placeholder filling: the five placeholders of a job template, the
// replacement that fills one of them, and a template prepared to be filled
// once per job.
//
// Filling a job means replacing each placeholder in turn, in the order of
// kPlaceholders, with ReplaceAll. JobTemplate gives the same bytes, most of
// the time without searching the text again for every job.

#include <array>
#include <cstddef>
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

/// Replaces every occurrence of `placeholder` in `text` by `value`, always
/// taking the leftmost occurrence next and searching again, so that an
/// occurrence that a value forms with the text around it, or with another
/// inserted value, is replaced too. Where those steps would not end (a value
/// that holds its own placeholder, or values that keep forming new
/// occurrences), an occurrence made only of bytes that this call inserted
/// is left alone instead, which makes every call end. An empty placeholder
/// or text has no occurrence.
void ReplaceAll(std::string& text, std::string_view placeholder,
                std::string_view value,
                const CodePage& code_page = CodePage::System());

/// A job template, ready to be filled with the values of one job after
/// another. It is split at its placeholders once, so that a job is mostly
/// the template's pieces with the values spliced in between; for the jobs
/// where that could differ from ReplaceAll, the template is filled with
/// ReplaceAll instead.
class JobTemplate {
 public:
  /// Prepares `text`. `code_page` tells where characters begin, here and in
  /// every Fill; it is kept by reference and must outlive the template.
  JobTemplate(std::string text, const CodePage& code_page);

  /// Hands `sink` (called with std::string_view) the job filled with
  /// `values`, in one piece or more: the bytes that ReplaceAll gives for
  /// each placeholder in turn. An empty template yields no bytes.
  template <typename Sink>
  void Fill(const PlaceholderValues& values, Sink&& sink);

 private:
  // A piece of the split template: literal bytes, or the index in
  // kPlaceholders of the placeholder whose value goes there.
  using Piece = std::variant<std::string, size_t>;

  // The one decision where the split applies: whether splicing `values`
  // into the pieces gives what ReplaceAll gives.
  bool CanSplice(const PlaceholderValues& values) const;
  const std::string& FillByReplacing(const PlaceholderValues& values);
  bool SlotsAreIsolated() const;
  bool LiteralsToPercent(size_t i, int step, size_t& count) const;

  std::string text_;
  const CodePage* code_page_;
  // Whether the code page has double-byte characters at all; without them
  // every value ends on a character boundary.
  bool has_lead_bytes_;
  // Whether the split is of use at all: no value without a "%" could form
  // a placeholder together with the template's bytes.
  bool slots_isolated_ = false;
  std::vector<Piece> pieces_;
  // The job filled by ReplaceAll, kept to reuse its memory.
  std::string replaced_;
};

template <typename Sink>
void JobTemplate::Fill(const PlaceholderValues& values, Sink&& sink) {
  if (!CanSplice(values)) {
    sink(std::string_view(FillByReplacing(values)));
    return;
  }
  for (const Piece& piece : pieces_) {
    if (const auto* literal = std::get_if<std::string>(&piece)) {
      sink(std::string_view(*literal));
    } else {
      sink(values[std::get<size_t>(piece)]);
    }
  }
}

}  // namespace zantor

#include "core/placeholders.h"

#include <utility>

#include "core/script_calls.h"

namespace zantor {

void ReplaceAll(std::string& text, std::string_view placeholder,
                std::string_view value, const CodePage& code_page) {
  if (placeholder.empty() || text.empty()) return;
  size_t hit = FindAtBoundary(text, placeholder, 0, code_page);
  if (hit == std::string::npos) return;
  std::string out;
  out.reserve(text.size() + 4 * value.size());
  size_t from = 0;
  while (hit != std::string::npos) {
    out.append(text, from, hit - from);
    out.append(value);
    from = hit + placeholder.size();
    hit = FindAtBoundary(text, placeholder, from, code_page);
  }
  out.append(text, from, std::string::npos);
  text.swap(out);
}

// Splits the text at the placeholders, pass by pass as a job is filled:
// each pass searches only the template's own bytes that earlier passes
// left, each run of them on its own, so that no placeholder is formed
// across a slot. Every run starts on a character boundary of the text: it
// starts the text or follows a placeholder, which is ASCII.
JobTemplate::JobTemplate(std::string text, const CodePage& code_page,
                         bool utf8_calls)
    : text_(std::move(text)) {
  const std::string_view whole = text_;
  if (!whole.empty()) pieces_.emplace_back(whole);
  for (size_t index = 0; index < kPlaceholders.size(); ++index) {
    const std::string_view placeholder = kPlaceholders[index];
    std::vector<Piece> next;
    next.reserve(pieces_.size());
    for (const Piece& piece : pieces_) {
      const auto* literal = std::get_if<std::string_view>(&piece);
      if (!literal) {
        next.push_back(piece);
        continue;
      }
      size_t from = 0;
      while (true) {
        const size_t hit =
            FindAtBoundary(*literal, placeholder, from, code_page);
        if (hit == std::string_view::npos) break;
        if (hit > from) next.emplace_back(literal->substr(from, hit - from));
        const size_t at =
            static_cast<size_t>(literal->data() - whole.data()) + hit;
        const ValueForm form = IsCommentLine(whole, at) ? ValueForm::kComment
                               : utf8_calls && ReadsUtf8(whole, at)
                                   ? ValueForm::kUtf8
                                   : ValueForm::kAnsi;
        next.emplace_back(Slot{index, form});
        uses_[static_cast<size_t>(form)][index] = true;
        from = hit + placeholder.size();
      }
      if (from < literal->size()) next.emplace_back(literal->substr(from));
    }
    pieces_ = std::move(next);
  }
}

}  // namespace zantor

#include "core/placeholders.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace zantor {
namespace {

bool HasLeadBytes(const CodePage& code_page) {
  for (int b = 0x80; b < 0x100; ++b) {
    if (code_page.IsLeadByte(static_cast<unsigned char>(b))) return true;
  }
  return false;
}

// Whether replacing `placeholder` by `value` can make an occurrence that was
// not in the text before: the value holds the placeholder, or its start or
// end can complete a placeholder with the bytes around it, or it can stand
// inside one (an empty value always can), or it leaves a double-byte
// character open.
bool MayFormOccurrence(std::string_view placeholder, std::string_view value,
                       const CodePage& code_page) {
  const size_t p = placeholder.size();
  const size_t v = value.size();
  if (value.find(placeholder) != std::string_view::npos) return true;
  for (size_t k = 1; k < p && k <= v; ++k) {
    if (value.substr(v - k) == placeholder.substr(0, k)) return true;
    if (value.substr(0, k) == placeholder.substr(p - k)) return true;
  }
  if (v + 2 <= p) {
    for (size_t at = 1; at + v < p; ++at) {
      if (placeholder.substr(at, v) == value) return true;
    }
  }
  return !code_page.IsComplete(value) || !code_page.IsComplete(placeholder);
}

// The leftmost boundary-aligned occurrence at or after `from` that holds at
// least one byte this call did not insert; npos when there is none.
size_t FindReplaceable(const std::string& text, std::string_view placeholder,
                       const std::vector<bool>& inserted, size_t from,
                       const CodePage& code_page) {
  while (true) {
    size_t hit = FindAtBoundary(text, placeholder, from, code_page);
    if (hit == std::string::npos) return hit;
    for (size_t i = hit; i < hit + placeholder.size(); ++i) {
      if (!inserted[i]) return hit;
    }
    from = hit + code_page.CharLength(text, hit);
  }
}

// The last character boundary at or before `pos`.
size_t BoundaryAtOrBefore(const std::string& text, size_t pos,
                          const CodePage& code_page, bool has_lead_bytes) {
  if (!has_lead_bytes) return pos;
  size_t i = 0;
  while (true) {
    size_t next = i + code_page.CharLength(text, i);
    if (next > pos) return i;
    i = next;
  }
}

// How much work the plain leftmost-first steps may do (the bytes of text
// they rewrite, summed over all steps) before they count as running away.
// Real templates stay far below it.
constexpr size_t kPlainStepsBudget = size_t{1} << 24;

// The plain steps: replace the leftmost occurrence, search again. Nothing
// before a replacement changes, so the next search starts at most a
// placeholder's length before it. Returns false, leaving `text` unchanged,
// when the steps run past the budget, as they can for values that keep
// forming new occurrences.
bool ReplaceLeftmostFirst(std::string& text, std::string_view placeholder,
                          std::string_view value, const CodePage& code_page) {
  const bool has_lead_bytes = HasLeadBytes(code_page);
  std::string work = text;
  size_t spent = 0;
  size_t from = 0;
  while (true) {
    size_t hit = FindAtBoundary(work, placeholder, from, code_page);
    if (hit == std::string::npos) break;
    spent += work.size();
    if (spent > kPlainStepsBudget) return false;
    work.replace(hit, placeholder.size(), value);
    size_t low = hit >= placeholder.size() ? hit - placeholder.size() + 1 : 0;
    from = BoundaryAtOrBefore(work, low, code_page, has_lead_bytes);
  }
  text.swap(work);
  return true;
}

// The same steps, except that an occurrence made only of bytes that this
// call inserted is left alone. Every replacement then uses up at least one
// byte of the original text, so the steps end.
void ReplaceAllTracked(std::string& text, std::string_view placeholder,
                       std::string_view value, const CodePage& code_page) {
  const bool has_lead_bytes = HasLeadBytes(code_page);
  std::vector<bool> inserted(text.size(), false);
  size_t from = 0;
  while (true) {
    size_t hit = FindReplaceable(text, placeholder, inserted, from, code_page);
    if (hit == std::string::npos) return;
    text.replace(hit, placeholder.size(), value);
    auto at = inserted.begin() + static_cast<std::ptrdiff_t>(hit);
    at = inserted.erase(at,
                        at + static_cast<std::ptrdiff_t>(placeholder.size()));
    inserted.insert(at, value.size(), true);
    size_t low = hit >= placeholder.size() ? hit - placeholder.size() + 1 : 0;
    from = BoundaryAtOrBefore(text, low, code_page, has_lead_bytes);
  }
}

// Replaces the occurrences that are in `text` now, in one pass: enough when
// no replacement can form a new one.
void ReplaceInOnePass(std::string& text, std::string_view placeholder,
                      std::string_view value, const CodePage& code_page) {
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

// The most bytes between the two "%" of a placeholder ("openfile1").
constexpr size_t LongestInside() {
  size_t longest = 0;
  for (std::string_view placeholder : kPlaceholders) {
    longest = std::max(longest, placeholder.size() - 2);
  }
  return longest;
}

}  // namespace

void ReplaceAll(std::string& text, std::string_view placeholder,
                std::string_view value, const CodePage& code_page) {
  if (placeholder.empty() || text.empty()) return;
  if (!MayFormOccurrence(placeholder, value, code_page)) {
    ReplaceInOnePass(text, placeholder, value, code_page);
    return;
  }
  // A value that holds its own placeholder would be found again without
  // end; other values follow the plain steps unless those run away.
  if (value.find(placeholder) == std::string_view::npos &&
      ReplaceLeftmostFirst(text, placeholder, value, code_page)) {
    return;
  }
  ReplaceAllTracked(text, placeholder, value, code_page);
}

// Splits the text at the placeholders, pass by pass as a job is filled.
// After every pass each slot must be isolated: a value spliced in there
// must not be able to form a placeholder with the literal bytes around it,
// which needs a "%" on each side of the slot with few enough bytes between
// them to be a placeholder's inside. Where one is not, the split is of no
// use and is dropped.
JobTemplate::JobTemplate(std::string text, const CodePage& code_page)
    : text_(std::move(text)),
      code_page_(&code_page),
      has_lead_bytes_(HasLeadBytes(code_page)) {
  if (!text_.empty()) pieces_.emplace_back(text_);
  for (size_t slot = 0; slot < kPlaceholders.size(); ++slot) {
    std::vector<Piece> next;
    for (Piece& piece : pieces_) {
      if (!std::holds_alternative<std::string>(piece)) {
        next.push_back(std::move(piece));
        continue;
      }
      const std::string& literal = std::get<std::string>(piece);
      size_t from = 0;
      while (true) {
        size_t hit =
            FindAtBoundary(literal, kPlaceholders[slot], from, code_page);
        if (hit == std::string::npos) break;
        if (hit > from) next.emplace_back(literal.substr(from, hit - from));
        next.emplace_back(slot);
        from = hit + kPlaceholders[slot].size();
      }
      if (from < literal.size()) next.emplace_back(literal.substr(from));
    }
    pieces_ = std::move(next);
    if (!SlotsAreIsolated()) {
      pieces_.clear();
      return;
    }
  }
  slots_isolated_ = true;
}

// Splicing gives the bytes that ReplaceAll gives when no value can form or
// hold a placeholder: the template's slots are isolated, and no value holds
// a "%" or leaves a double-byte character open (which would swallow the
// byte after it).
bool JobTemplate::CanSplice(const PlaceholderValues& values) const {
  if (!slots_isolated_) return false;
  for (std::string_view value : values) {
    if (value.find('%') != std::string_view::npos ||
        (has_lead_bytes_ && !code_page_->IsComplete(value))) {
      return false;
    }
  }
  return true;
}

const std::string& JobTemplate::FillByReplacing(
    const PlaceholderValues& values) {
  replaced_ = text_;
  for (size_t slot = 0; slot < kPlaceholders.size(); ++slot) {
    ReplaceAll(replaced_, kPlaceholders[slot], values[slot], *code_page_);
  }
  return replaced_;
}

bool JobTemplate::SlotsAreIsolated() const {
  for (size_t i = 0; i < pieces_.size(); ++i) {
    if (std::holds_alternative<std::string>(pieces_[i])) continue;
    size_t before = 0, after = 0;
    bool left = LiteralsToPercent(i, -1, before);
    bool right = LiteralsToPercent(i, +1, after);
    if (left && right && before + after <= LongestInside()) return false;
  }
  return true;
}

// Walks from slot `i` in `step` direction over literal bytes (skipping
// slots) to the nearest "%"; counts the bytes passed.
bool JobTemplate::LiteralsToPercent(size_t i, int step, size_t& count) const {
  for (std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) + step;
       j >= 0 && j < static_cast<std::ptrdiff_t>(pieces_.size()); j += step) {
    const auto* literal =
        std::get_if<std::string>(&pieces_[static_cast<size_t>(j)]);
    if (!literal) continue;
    size_t at = step < 0 ? literal->rfind('%') : literal->find('%');
    if (at != std::string::npos) {
      count += step < 0 ? literal->size() - at - 1 : at;
      return true;
    }
    count += literal->size();
    if (count > LongestInside()) return false;
  }
  return false;
}

}  // namespace zantor

#include "core/job_list.h"

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "base/errors.h"
#include "base/file_io.h"
#include "base/string_list.h"

namespace zantor {
namespace {

constexpr std::string_view kDoubleBackslashes = "s/\\\\/\\\\\\\\/g";

// The placeholders in the order the generator fills them.
constexpr std::array<std::string_view, 5> kPlaceholders = {
    kOpenFile1, kSaveFile1, kOpenFile2, kSaveFile2, kCnt};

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

std::string Printable(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\0')
      out += "\\0";
    else
      out += c;
  }
  return out;
}

void RefuseLineBreaks(std::string_view what, std::string_view value) {
  if (value.find_first_of(std::string_view("\r\n\0", 3)) ==
      std::string_view::npos)
    return;
  throw EValueError(
      std::string(what) + " \"" + Printable(value) +
      "\" holds a line break or a NUL byte, which cannot stand in a job list");
}

// A slot of a compiled template: which placeholder's value goes there.
using Piece = std::variant<std::string, int>;

// The template split into literal bytes and placeholder slots, valid when no
// value can form or hold a placeholder (see Compile).
class CompiledTemplate {
 public:
  // Splits `text` at the placeholders, pass by pass as the generator fills
  // them. Yields nothing when a value could, together with literal bytes,
  // form a placeholder: that needs a "%" on each side of a slot with few
  // enough bytes between them to be a placeholder's inside.
  static std::optional<CompiledTemplate> Compile(const std::string& text,
                                                 const CodePage& code_page) {
    CompiledTemplate compiled;
    if (!text.empty()) compiled.pieces_.emplace_back(text);
    for (size_t slot = 0; slot < kPlaceholders.size(); ++slot) {
      std::vector<Piece> next;
      for (Piece& piece : compiled.pieces_) {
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
          next.emplace_back(static_cast<int>(slot));
          from = hit + kPlaceholders[slot].size();
        }
        if (from < literal.size()) next.emplace_back(literal.substr(from));
      }
      compiled.pieces_ = std::move(next);
      if (!compiled.SlotsAreIsolated()) return std::nullopt;
    }
    return compiled;
  }

  template <typename Sink>
  void Emit(const std::array<std::string_view, 5>& values, Sink&& sink) const {
    for (const Piece& piece : pieces_) {
      if (const auto* literal = std::get_if<std::string>(&piece)) {
        sink(std::string_view(*literal));
      } else {
        sink(values[static_cast<size_t>(std::get<int>(piece))]);
      }
    }
  }

 private:
  static constexpr size_t kLongestInside = 9;  // "openfile1" between the "%"

  bool SlotsAreIsolated() const {
    for (size_t i = 0; i < pieces_.size(); ++i) {
      if (std::holds_alternative<std::string>(pieces_[i])) continue;
      size_t before = 0, after = 0;
      bool left = LiteralsToPercent(i, -1, before);
      bool right = LiteralsToPercent(i, +1, after);
      if (left && right && before + after <= kLongestInside) return false;
    }
    return true;
  }

  // Walks from slot `i` in `step` direction over literal bytes (skipping
  // slots) to the nearest "%"; counts the bytes passed.
  bool LiteralsToPercent(size_t i, int step, size_t& count) const {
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
      if (count > kLongestInside) return false;
    }
    return false;
  }

  std::vector<Piece> pieces_;
};

// Every value of one job, in placeholder order.
struct JobValues {
  std::string input;
  std::string output_name;
  std::string input_doubled;
  std::string output_doubled;
  std::string counter;

  std::array<std::string_view, 5> Views() const {
    return {input, output_name, input_doubled, output_doubled, counter};
  }
};

// Doubles every backslash, then escapes double quotes: the form a path takes
// inside the encoder's quoted script strings.
std::string ScriptString(const std::string& path, TBRegExp& regexp) {
  std::string text = path;
  regexp.Subst(kDoubleBackslashes, text);
  if (text.find('"') == std::string::npos) return text;
  std::string escaped;
  escaped.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '"') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

void ReplaceAll(std::string& text, std::string_view placeholder,
                std::string_view value, const CodePage& code_page) {
  if (placeholder.empty() || text.empty()) return;
  if (MayFormOccurrence(placeholder, value, code_page)) {
    // A value that holds its own placeholder would be found again without
    // end; other values follow the plain steps unless those run away.
    if (value.find(placeholder) == std::string_view::npos &&
        ReplaceLeftmostFirst(text, placeholder, value, code_page)) {
      return;
    }
    ReplaceAllTracked(text, placeholder, value, code_page);
    return;
  }
  // No occurrence can appear that was not there before: one pass does it.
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

void MakeJobList(const std::string& destination, const std::string& job_dir,
                 const JobListInputs& inputs, TBRegExp& regexp,
                 const CodePage& code_page) {
  TStringList template_lines;
  template_lines.LoadFromFile(job_dir + inputs.template_name);
  const std::string template_text = template_lines.Text();

  const int64_t start = StrToInt(inputs.start_number);

  RefuseLineBreaks("The output folder", inputs.output_dir);
  RefuseLineBreaks("The prefix", inputs.prefix);
  for (const std::string& input : inputs.input_paths) {
    RefuseLineBreaks("The input file name", input);
  }

  const std::optional<CompiledTemplate> compiled =
      CompiledTemplate::Compile(template_text, code_page);
  const std::string folder_and_prefix =
      inputs.output_dir + "\\" + inputs.prefix;

  AtomicFileWriter writer(destination);
  const int64_t count = static_cast<int64_t>(inputs.input_paths.size());
  writer.Write("// $numjobs ");
  writer.Write(IntToStr(start + count - 1));
  writer.Write("\r\n");

  JobValues values;
  std::string job;
  int64_t counter = start;
  for (const std::string& input : inputs.input_paths) {
    values.input = input;
    values.counter = IntToStr(counter);
    values.output_name = folder_and_prefix;
    values.output_name += inputs.sequence ? values.counter + ".avi"
                                          : ExtractFileName(input, code_page);
    values.input_doubled = ScriptString(values.input, regexp);
    values.output_doubled = ScriptString(values.output_name, regexp);

    bool inert = compiled.has_value();
    for (std::string_view value : values.Views()) {
      if (!inert) break;
      inert = value.find('%') == std::string_view::npos &&
              code_page.IsComplete(value);
    }
    if (inert) {
      compiled->Emit(values.Views(),
                     [&](std::string_view bytes) { writer.Write(bytes); });
    } else {
      job = template_text;
      const auto views = values.Views();
      for (size_t slot = 0; slot < kPlaceholders.size(); ++slot) {
        ReplaceAll(job, kPlaceholders[slot], views[slot], code_page);
      }
      writer.Write(job);
    }
    writer.Write("\r\n");
    ++counter;
  }
  writer.Write("// $done\r\n");
  writer.Commit();
}

}  // namespace zantor

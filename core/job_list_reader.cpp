/*
 * Turns the text of a job list into ListedJob records. ReadJobList cuts the text into lines, scans
 * them once to learn whether "$job" comments mark the jobs, then walks them again, attaching each
 * state, error message and saved name to the job pushed last. Lines and labels are views into the
 * caller's text, while decoded names and messages are copied, so the result outlives the text. A
 * line that fits no known form is passed over without an error.
 */
#include "core/job_list_reader.h"

#include <algorithm>
#include <utility>

#include "core/script_calls.h"

namespace zantor {
namespace {

// No name here occurs inside another, so a call in a line is found under one entry only.
constexpr std::string_view kSaveCalls[] = {"SaveAVI", "SaveCompatibleAVI",
                                           "SaveWAV", "ExportViaEncoderSet"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  return line;
}

// The value after the comment keyword `key` ("$state") of `line`, or
// nullopt when the line is no such comment.
std::optional<std::string_view> CommentValue(std::string_view line,
                                             std::string_view key) {
  line = TrimLeft(line);
  if (line.substr(0, 2) != "//") return std::nullopt;
  line = TrimLeft(line.substr(2));
  if (line.substr(0, key.size()) != key) return std::nullopt;
  line.remove_prefix(key.size());
  // The key must end the line or be followed by a blank, so "$job" does not match "$jobs". A key
  // with nothing after it gives an empty view, which callers must tell from nullopt.
  if (!line.empty() && !IsBlank(line.front())) return std::nullopt;
  return TrimLeft(line);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The number that ends `label`, or nullopt.
std::optional<int64_t> TrailingNumber(std::string_view label) {
  // The label still has its quotes, so the closing one goes first to leave the digits at the end.
  while (!label.empty() && (label.back() == '"' || IsBlank(label.back()))) {
    label.remove_suffix(1);
  }
  size_t begin = label.size();
  // At most 18 digits are taken, counted from the end, so the sum below cannot overflow an
  // int64_t; a longer run keeps its last 18.
  while (begin > 0 && label[begin - 1] >= '0' && label[begin - 1] <= '9' &&
         label.size() - begin < 18) {
    --begin;
  }
  if (begin == label.size()) return std::nullopt;
  int64_t number = 0;
  for (char c : label.substr(begin)) number = number * 10 + (c - '0');
  if (begin > 0 && label[begin - 1] == '-') number = -number;
  return number;
}

// The positions in `line` just after the opening quote of the first
// argument of each save call.
std::vector<size_t> SaveNames(std::string_view line) {
  std::vector<size_t> names;
  for (std::string_view call : kSaveCalls) {
    for (size_t at = line.find(call); at != std::string_view::npos;
         at = line.find(call, at + 1)) {
      // A whole name: "SaveAVI" is not the end of "XSaveAVI".
      const bool starts =
          at == 0 || line[at - 1] == '.' || IsBlank(line[at - 1]);
      size_t pos = at + call.size();
      while (pos < line.size() && IsBlank(line[pos])) ++pos;
      if (!starts || pos >= line.size() || line[pos] != '(') continue;
      ++pos;
      while (pos < line.size() && IsBlank(line[pos])) ++pos;
      if (pos < line.size() && line[pos] == '"') names.push_back(pos + 1);
    }
  }
  // The search went call by call, so the positions are grouped by name; sorting puts them back in
  // the order of the line.
  std::sort(names.begin(), names.end());
  return names;
}

// Whether `line` opens its input with the successors' Open(name, "", 0),
// the form only they write (the encoder itself reads Open(name) too, in its
// ANSI code page).
bool OpensWithUtf8(std::string_view line) {
  const size_t at = line.find("Open");
  if (at == std::string_view::npos) return false;
  const size_t quote = line.find('"', at);
  if (quote == std::string_view::npos || !ReadsUtf8(line, quote + 1))
    return false;
  size_t end = quote + 1;
  // A backslash and the character after it are skipped together, so an escaped quote does not end
  // the name. This can carry the index past the end of the line; the size comparisons below then
  // give false.
  while (end < line.size() && line[end] != '"')
    end += line[end] == '\\' ? 2 : 1;
  ++end;
  while (end < line.size() && IsBlank(line[end])) ++end;
  return end < line.size() && line[end] == ',';
}

// The lines of `text` as the encoder's text-mode reading gives them.
std::vector<std::string_view> Lines(std::string_view text) {
  if (const size_t end = text.find('\x1a'); end != std::string_view::npos) {
    text = text.substr(0, end);
  }
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // A last line without a line feed is kept, while a text that ends with one gives no extra
    // empty line.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::string_view QueueStateName(QueueState state) {
  switch (state) {
    case QueueState::kWaiting:
      return "waiting";
    case QueueState::kInProgress:
      return "in progress";
    case QueueState::kDone:
      return "done";
    case QueueState::kPostponed:
      return "postponed";
    case QueueState::kAborted:
      return "aborted";
    case QueueState::kError:
      break;
  }
  return "error";
}

std::string DecodeScriptString(std::string_view text) {
  std::string bytes;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '"') break;
    if (c != '\\' || k + 1 >= text.size()) {
      bytes += c;
      continue;
    }
    const char escaped = text[++k];
    switch (escaped) {
      case 'a':
        bytes += '\a';
        break;
      case 'b':
        bytes += '\b';
        break;
      case 'f':
        bytes += '\f';
        break;
      case 'n':
        bytes += '\n';
        break;
      case 'r':
        bytes += '\r';
        break;
      case 't':
        bytes += '\t';
        break;
      case 'v':
        bytes += '\v';
        break;
      case 'x': {
        const int high = k + 1 < text.size() ? HexDigit(text[k + 1]) : -1;
        const int low = k + 2 < text.size() ? HexDigit(text[k + 2]) : -1;
        // Without two hex digits only the x is taken and what follows is read as ordinary text:
        // \x4g gives x4g, while \x41 gives 4 * 16 + 1 = 65, the letter A.
        if (high < 0 || low < 0) {
          bytes += 'x';
          break;
        }
        bytes += static_cast<char>(high * 16 + low);
        k += 2;
        break;
      }
      default:
        bytes += escaped;
    }
  }
  return bytes;
}

std::vector<ListedJob> ReadJobList(std::string_view text,
                                   ScriptText script_text) {
  const std::vector<std::string_view> lines = Lines(text);
  // Needed before the main loop because it decides whether lines ahead of the first "$job" count.
  bool marked = false;
  for (std::string_view line : lines) {
    if (CommentValue(line, "$job")) marked = true;
  }
  // zantor's own lists open with "// $numjobs" and carry the template's
  // "// $state" untouched: /s never writes back. The encoder's queue file
  // opens with its own head and records what became of each job.
  const bool records_states =
      !lines.empty() && !CommentValue(lines.front(), "$numjobs");
  std::vector<ListedJob> jobs;
  bool in_job = !marked;
  bool utf8_open = false;
  for (std::string_view line : lines) {
    if (std::optional<std::string_view> label = CommentValue(line, "$job")) {
      in_job = true;
      utf8_open = false;
      ListedJob job;
      job.number = TrailingNumber(*label).value_or(
          static_cast<int64_t>(jobs.size()) + 1);
      jobs.push_back(std::move(job));
      continue;
    }
    if (!in_job) continue;
    if (CommentValue(line, "$endjob")) {
      in_job = !marked;
      continue;
    }
    if (std::optional<std::string_view> state = CommentValue(line, "$state")) {
      // The range test keeps the cast within the values of QueueState; only the first character is
      // looked at.
      if (records_states && !jobs.empty() && !state->empty() &&
          (*state)[0] >= '0' && (*state)[0] <= '5') {
        jobs.back().state = static_cast<QueueState>((*state)[0] - '0');
      }
      continue;
    }
    if (std::optional<std::string_view> error = CommentValue(line, "$error")) {
      if (!jobs.empty() && !error->empty() && error->front() == '"') {
        jobs.back().error = DecodeScriptString(error->substr(1));
      }
      continue;
    }
    // A save call that is commented out must not be listed as an output.
    if (TrimLeft(line).substr(0, 2) == "//") continue;
    // Holds for the save calls from this line on, so the Open must come before them. The next
    // "$job" resets it; in an unmarked list nothing does.
    if (OpensWithUtf8(line)) utf8_open = true;
    for (size_t name : SaveNames(line)) {
      // In a marked list in_job becomes true only where a job is pushed, so jobs.back() exists. An
      // unmarked list gets its job here, one for each save call.
      if (!marked) {
        ListedJob job;
        job.number = static_cast<int64_t>(jobs.size()) + 1;
        jobs.push_back(std::move(job));
      }
      jobs.back().outputs.push_back(
          ScriptName{DecodeScriptString(line.substr(name)),
                     script_text == ScriptText::kUtf8 || utf8_open});
    }
  }
  return jobs;
}

}  // namespace zantor

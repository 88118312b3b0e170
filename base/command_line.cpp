/*
 * Splits a Windows command line into arguments and offers small helpers for quoting and for
 * turning program paths into POSIX form. SplitCommandLine reads the program path by simple rules
 * of its own, then walks the rest once, byte by byte, tracking open quotes and the backslashes
 * just passed.
 */
#include "base/command_line.h"

namespace zantor {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n && IsBlank(line[i])) ++i;
  if (i == n) return args;

  std::string program;
  if (line[i] == '"') {
    for (++i; i < n && line[i] != '"'; ++i) program += line[i];
    // Text directly after the closing quote starts the first argument: "a"b gives a and b.
    if (i < n) ++i;
  } else {
    for (; i < n && !IsBlank(line[i]); ++i) program += line[i];
  }
  args.push_back(std::move(program));

  while (i < n && IsBlank(line[i])) ++i;
  if (i == n) return args;

  std::string arg;
  size_t backslashes = 0;  // directly before the current byte
  int quotes = 0;          // 1 inside a quoted part
  while (i < n) {
    char c = line[i];
    if (IsBlank(c) && quotes == 0) {
      args.push_back(std::move(arg));
      arg.clear();
      backslashes = 0;
      while (i < n && IsBlank(line[i])) ++i;
      if (i == n) return args;
      continue;
    }
    if (c == '\\') {
      arg += c;
      ++backslashes;
      ++i;
      continue;
    }
    if (c != '"') {
      arg += c;
      backslashes = 0;
      ++i;
      continue;
    }
    // The backslashes are already in arg, so the surplus is cut off again: four before a quote
    // leave two, three leave one and a literal quote.
    if (backslashes % 2 == 0) {
      arg.resize(arg.size() - backslashes / 2);
      ++quotes;
    } else {
      arg.resize(arg.size() - backslashes / 2 - 1);
      arg += '"';
    }
    backslashes = 0;
    // Runs of quotes: every third one is a literal quote, as the C runtime
    // of Windows reads them.
    for (++i; i < n && line[i] == '"'; ++i) {
      // In "a""b" the second quote raises the count to 2 and the third to 3, which adds a literal
      // quote and leaves b unquoted.
      if (++quotes == 3) {
        arg += '"';
        quotes = 0;
      }
    }
    if (quotes == 2) quotes = 0;
  }
  // Also reached with a quote still open, and keeps an empty argument written as "".
  args.push_back(std::move(arg));
  return args;
}

std::string PosixProgramPath(std::string_view windows_path) {
  std::string path(windows_path);
  if (path.size() >= 3 && (path[0] == 'Z' || path[0] == 'z') &&
      path[1] == ':' && (path[2] == '\\' || path[2] == '/')) {
    path.erase(0, 2);
  }
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

bool HasBlank(std::string_view text) {
  return text.find_first_of(" \t") != std::string_view::npos;
}

std::string QuotedIfBlank(std::string_view text) {
  if (!HasBlank(text)) return std::string(text);
  return "\"" + std::string(text) + "\"";
}

}  // namespace zantor

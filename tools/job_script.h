#pragma once
// How the stand-in encoders read their command line and a job list: the
// job list after "/s", and each job's name, the file its script opens and
// the file its save call writes.

#include <string>
#include <vector>

namespace zantor::tools {

struct Job {
  std::string name;
  std::string input;
  std::string output;
  /// Whether the script opens the input with VirtualDub.Open(name, "", 0),
  /// the form whose second argument is a string, or with Open(name) alone:
  /// the encoder's successors read that name as UTF-8, and the old form's
  /// (a number second) in the ANSI code page.
  bool input_in_string_form = false;
};

// The string literal that follows `call` in `line` ("" when there is
// none), its escapes undone: the script doubles every backslash.
inline std::string LiteralAfter(const std::string& line,
                                const std::string& call) {
  size_t at = line.find(call);
  if (at == std::string::npos) return "";
  size_t i = at + call.size();
  if (i >= line.size() || line[i] != '"') return "";
  std::string value;
  for (++i; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  return value;
}

// Whether the argument after the string literal that follows `call` in
// `line` is a string too, or there is none.
inline bool SecondArgumentIsString(const std::string& line,
                                   const std::string& call) {
  size_t at = line.find(call);
  if (at == std::string::npos) return false;
  size_t i = at + call.size();
  if (i >= line.size() || line[i] != '"') return false;
  for (++i; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\') ++i;
  }
  for (++i; i < line.size() && line[i] == ' '; ++i) {
  }
  if (i < line.size() && line[i] == ')') return true;
  if (i >= line.size() || line[i] != ',') return false;
  for (++i; i < line.size() && line[i] == ' '; ++i) {
  }
  return i < line.size() && line[i] == '"';
}

// The text between the first pair of double quotes of `line`.
inline std::string Quoted(const std::string& line) {
  size_t open = line.find('"');
  size_t close = open == std::string::npos ? open : line.find('"', open + 1);
  if (close == std::string::npos) return "";
  return line.substr(open + 1, close - open - 1);
}

// Every job of a job list's text; a job without a "// $job" label is named
// by its place.
inline std::vector<Job> ReadJobs(const std::string& text) {
  std::vector<Job> jobs;
  Job current;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("// $job ", 0) == 0) {
      current = Job{Quoted(line), "", ""};
    } else if (line.find("VirtualDub.Open(") != std::string::npos) {
      current.input = LiteralAfter(line, "VirtualDub.Open(");
      current.input_in_string_form =
          SecondArgumentIsString(line, "VirtualDub.Open(");
    } else if (line.find("VirtualDub.SaveAVI(") != std::string::npos) {
      current.output = LiteralAfter(line, "VirtualDub.SaveAVI(");
      if (current.name.empty())
        current.name = "Job " + std::to_string(jobs.size() + 1);
      jobs.push_back(current);
      current = Job{};
    }
  }
  return jobs;
}

// The place among `args`, a command line's arguments as SplitCommandLine
// gives them (the program first), of the first switch `letter` (lower
// case; "/x", or "/s" with its value glued on), or args.size() when there
// is none.
inline size_t SwitchAt(const std::vector<std::string>& args, char letter) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() >= 2 && arg[0] == '/' &&
        (arg[1] == letter || arg[1] == letter - 'a' + 'A')) {
      return i;
    }
  }
  return args.size();
}

// The job list named after "/s" among `args`: glued to the switch or as
// the next argument; empty when there is none.
inline std::string JobListArgument(const std::vector<std::string>& args) {
  const size_t at = SwitchAt(args, 's');
  if (at == args.size()) return "";
  if (args[at].size() > 2) return args[at].substr(2);
  return at + 1 < args.size() ? args[at + 1] : "";
}

}  // namespace zantor::tools

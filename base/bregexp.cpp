/*
 * Applies a substitution command to a text: the command is split, its pattern compiled by PCRE2,
 * and the result built by pcre2_substitute. Subst asks Impl::Get for the compiled command, which
 * comes from a cache keyed by the command's whole text or else from Parse and pcre2_compile. The
 * result grows in a separate buffer and replaces the text only after success, so an error or a
 * missing match leaves the text alone. Cache, match data and buffer are shared by all calls on one
 * object, so two threads must not use it at once.
 */
#include "base/bregexp.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <map>

namespace zantor {
namespace {

// Bounds that keep any command from running away with the program: a
// backtracking pattern over a long text gives an error instead of a hang.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 100'000;
// PCRE2 takes this limit in KiB, so the product is 64 MiB.
constexpr size_t kHeapLimitKiB = 64 * 1024;
constexpr size_t kCacheSize = 32;

std::string EngineMessage(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  // A negative result means that PCRE2 has no text for the code or that the buffer is too short;
  // otherwise n is the length without the final zero.
  if (n < 0) return "PCRE2 error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer),
                     static_cast<size_t>(n));
}

// The pattern still has its backslashes, while the replacement has lost its own. The options go to
// pcre2_compile; global matters only when substituting.
struct ParsedCommand {
  std::string pattern;
  std::string replacement;
  bool global = false;
  uint32_t options = 0;
};

[[noreturn]] void Reject(std::string_view command, const std::string& why) {
  throw EBRegExpError("invalid substitution command \"" + std::string(command) +
                      "\": " + why);
}

ParsedCommand Parse(std::string_view command) {
  if (command.size() < 2 || command[0] != 's')
    Reject(command, "it must begin with s");
  const char delimiter = command[1];
  if (delimiter == '\\' || delimiter == ' ' || delimiter == '\0' ||
      (delimiter >= '0' && delimiter <= '9') ||
      (delimiter >= 'a' && delimiter <= 'z') ||
      (delimiter >= 'A' && delimiter <= 'Z')) {
    Reject(command, "bad delimiter");
  }
  ParsedCommand parsed;
  size_t i = 2;
  // The pattern keeps its escapes: PCRE2 reads "\x" itself, and an escaped
  // delimiter stands for the delimiter character.
  for (;; ++i) {
    if (i >= command.size()) Reject(command, "pattern not terminated");
    char c = command[i];
    if (c == delimiter) break;
    // Both bytes are taken together, so an escaped delimiter does not end the pattern: "s/a\/b/c/"
    // gives the pattern "a\/b". A backslash as the very last byte has no partner and ends in the
    // "not terminated" error.
    if (c == '\\' && i + 1 < command.size()) {
      parsed.pattern += c;
      parsed.pattern += command[++i];
      continue;
    }
    parsed.pattern += c;
  }
  ++i;
  for (;; ++i) {
    if (i >= command.size()) Reject(command, "replacement not terminated");
    char c = command[i];
    if (c == delimiter) break;
    if (c == '\\' && i + 1 < command.size()) {
      // Only the byte after the backslash is kept, so "\/" gives "/" and "\n" gives the letter n,
      // not a line break.
      parsed.replacement += command[++i];
      continue;
    }
    parsed.replacement += c;
  }
  for (++i; i < command.size(); ++i) {
    switch (command[i]) {
      case 'g':
        parsed.global = true;
        break;
      case 'i':
        parsed.options |= PCRE2_CASELESS;
        break;
      case 'm':
        parsed.options |= PCRE2_MULTILINE;
        break;
      case 's':
        parsed.options |= PCRE2_DOTALL;
        break;
      case 'x':
        parsed.options |= PCRE2_EXTENDED;
        break;
      default:
        Reject(command, std::string("unknown flag '") + command[i] + "'");
    }
  }
  return parsed;
}

}  // namespace

struct TBRegExp::Impl {
  struct Compiled {
    ParsedCommand command;
    pcre2_code* code = nullptr;
  };

  Impl() {
    compile_context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(compile_context, PCRE2_NEWLINE_LF);
    match_context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(match_context, kMatchLimit);
    pcre2_set_depth_limit(match_context, kDepthLimit);
    pcre2_set_heap_limit(match_context, kHeapLimitKiB);
    match_data = pcre2_match_data_create(32, nullptr);
  }
  ~Impl() {
    for (auto& [key, compiled] : cache) pcre2_code_free(compiled.code);
    pcre2_match_data_free(match_data);
    pcre2_match_context_free(match_context);
    pcre2_compile_context_free(compile_context);
  }

  const Compiled& Get(std::string_view command) {
    auto found = cache.find(command);
    if (found != cache.end()) return found->second;
    Compiled compiled;
    compiled.command = Parse(command);
    int error = 0;
    PCRE2_SIZE offset = 0;
    compiled.code = pcre2_compile(
        reinterpret_cast<PCRE2_SPTR>(compiled.command.pattern.data()),
        compiled.command.pattern.size(), compiled.command.options, &error,
        &offset, compile_context);
    if (!compiled.code) {
      throw EBRegExpError("invalid pattern in \"" + std::string(command) +
                          "\" at offset " + std::to_string(offset) + ": " +
                          EngineMessage(error));
    }
    // A full cache is emptied whole: the 33rd distinct command leaves only itself. This comes
    // after compiling, so a rejected command evicts nothing, but it ends the life of references
    // that Get returned earlier.
    if (cache.size() >= kCacheSize) {
      for (auto& [key, old] : cache) pcre2_code_free(old.code);
      cache.clear();
    }
    return cache.emplace(std::string(command), std::move(compiled))
        .first->second;
  }

  pcre2_compile_context* compile_context = nullptr;
  pcre2_match_context* match_context = nullptr;
  pcre2_match_data* match_data = nullptr;
  // The transparent std::less<> lets Get search by string_view without building a string.
  std::map<std::string, Compiled, std::less<>> cache;
  std::string output;
};

TBRegExp::TBRegExp() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr can delete Impl only where the type is complete.
TBRegExp::~TBRegExp() = default;

bool TBRegExp::Subst(std::string_view command, std::string& text) {
  // Looked up before the test for an empty text, so a malformed command raises an error even then.
  const Impl::Compiled& compiled = impl_->Get(command);
  if (text.empty()) return false;
  uint32_t options =
      PCRE2_SUBSTITUTE_LITERAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
  if (compiled.command.global) options |= PCRE2_SUBSTITUTE_GLOBAL;
  std::string& out = impl_->output;
  if (out.size() < text.size() + 64) out.resize(text.size() + 64);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Holds the capacity going in and the result's length, without the final zero, coming out.
    PCRE2_SIZE out_length = out.size();
    int count = pcre2_substitute(
        compiled.code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
        0, options, impl_->match_data, impl_->match_context,
        reinterpret_cast<PCRE2_SPTR>(compiled.command.replacement.data()),
        compiled.command.replacement.size(),
        reinterpret_cast<PCRE2_UCHAR*>(out.data()), &out_length);
    // For a 100-byte text the buffer has at least 164 bytes. If the result needs 300, out_length
    // comes back as 301, counting the final zero, and the second attempt fits.
    if (count == PCRE2_ERROR_NOMEMORY && attempt == 0) {
      out.resize(out_length);
      continue;
    }
    if (count < 0) {
      throw EBRegExpError("substitution \"" + std::string(command) +
                          "\" failed: " + EngineMessage(count));
    }
    if (count == 0) return false;
    text.assign(out.data(), out_length);
    return true;
  }
  throw EBRegExpError("substitution \"" + std::string(command) +
                      "\" failed: output buffer");
}

}  // namespace zantor

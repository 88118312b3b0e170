#pragma once
// The encoder's code page when it runs under Wine: Wine gives Windows
// programs an ANSI code page derived from the locale, and the encoder reads
// its job list in that code page, not in the locale's own encoding (UTF-8
// nearly always). Values on their way into a job list are converted here.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/text.h"

namespace zantor {

/// Code page 65001: UTF-8, which Windows gives the languages it writes in
/// Unicode only. Text for it needs no conversion.
inline constexpr int kUtf8CodePage = 65001;

/// The ANSI code page that Wine gives Windows programs for a locale name as
/// the C library reports it ("ja_JP.UTF-8", "sr_RS@latin", "C"): decided by
/// the language (and, for Chinese, Serbian, Azeri and Uzbek, the territory
/// or script; the character set never counts); kUtf8CodePage for the
/// languages that Windows writes in Unicode only; 1252 for "C", "POSIX",
/// an empty name and every name that Wine does not know.
int AnsiCodePageForLocale(std::string_view locale_name);

/// The ANSI code page that Wine gives the programs it starts from this
/// process's environment: that of the character-type locale (LC_ALL, else
/// LC_CTYPE, else LANG, where the C library could load it); where that is
/// the plain C locale, that of LC_ALL as it is written.
int EncoderCodePageFromLocale();

/// The name of the running process's character-type locale and its
/// character set, as the C library has set them from the environment
/// (LC_ALL, else LC_CTYPE, else LANG); UTF-8 stands for the plain C
/// locale's ASCII, as names on disk are UTF-8 there as well.
std::string CurrentLocaleName();
std::string CurrentLocaleCharset();

/// Whether `charset`, a name as CurrentLocaleCharset gives it, is UTF-8
/// ("CP65001" included: a Windows process whose code page is UTF-8).
bool IsUtf8Charset(std::string_view charset);

/// The ANSI code page of the system itself, as the programs that do not ask
/// for another one read their text: on Windows the system locale's (a
/// process of zantor's own reads and writes UTF-8 instead); elsewhere the
/// one Wine derives from the locale (EncoderCodePageFromLocale).
int SystemAnsiCodePage();

/// The text of a file a user writes (the settings, a list of input
/// names) as this process reads text. On Windows zantor reads UTF-8, while
/// such a file may have been saved in the system's ANSI code page (by an
/// older zantor, or an editor of old): bytes that are no valid UTF-8 are
/// read in that code page there. Elsewhere, and for valid UTF-8, the bytes
/// as they are.
std::string UserFileText(std::string bytes);
/// UserFileText where it changes the bytes; nullopt where they stand as
/// they are (always on systems other than Windows).
std::optional<std::string> ChangedUserFileText(std::string_view bytes);

/// Whether every byte of `text` is ASCII: such text reads the same in the
/// locale's character set and in every Windows code page.
inline bool IsAscii(std::string_view text) {
  // Eight bytes at a time: every input name passes here.
  using namespace text_words;
  const char* at = text.data();
  size_t size = text.size();
  uint64_t high = 0;
  for (; size >= 8; at += 8, size -= 8) high |= Word(at);
  for (; size > 0; ++at, --size) high |= static_cast<unsigned char>(*at);
  return (high & kHighs) == 0;
}

/// A character that has no place in the target code page.
class ECodePageError : public Exception {
 public:
  using Exception::Exception;
};

/// Converts values from a character set (the locale's) into a Windows code
/// page.
class CodePageConverter {
 public:
  /// Raises Exception when the system cannot convert between the two.
  CodePageConverter(std::string_view from_charset, int to_code_page);
  ~CodePageConverter();
  CodePageConverter(const CodePageConverter&) = delete;
  CodePageConverter& operator=(const CodePageConverter&) = delete;

  /// `text` in the target code page, ASCII as it is. A character counts as
  /// converted only where it becomes one character of the code page that
  /// the code page's table reads back as that very character (no "best
  /// fit", no letter written as a letter and a combining mark). Raises
  /// ECodePageError naming `text` and the code page when a character has
  /// no such place in the code page, or when bytes of `text` form no
  /// character of the source character set (such a name is no name the
  /// encoder can be given). Safe to call from several threads at once.
  std::string Convert(std::string_view text) const;
  /// `text` in the target code page as Convert gives it, except that a
  /// character that has no place there becomes one "?", as Windows writes
  /// such a character in its code page, and so does each byte that forms
  /// no character. Never raises for that.
  std::string ConvertMarked(std::string_view text) const;
  /// Convert into `out` (replaced); false, with `out` undefined, where
  /// Convert would raise.
  bool TryConvert(std::string_view text, std::string& out) const;
  /// Whether every byte of `text` belongs to a character of the source
  /// character set.
  bool IsValidText(std::string_view text) const;

  int code_page() const { return code_page_; }

 private:
  struct Impl;
  int code_page_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zantor

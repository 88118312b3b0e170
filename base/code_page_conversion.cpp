#include "base/code_page_conversion.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace zantor {
namespace {

struct LanguageCodePage {
  std::string_view language;
  int code_page;
};

// The languages whose Windows locales have an ANSI code page other than
// 1252: 65001 stands for the languages that Windows writes in Unicode only.
// Every other language gets 1252, as do the names that Wine does not know.
constexpr LanguageCodePage kLanguageCodePages[] = {
    {"ja", 932},   {"ko", 949},   {"th", 874},   {"cs", 1250},  {"hu", 1250},
    {"pl", 1250},  {"ro", 1250},  {"hr", 1250},  {"sk", 1250},  {"sl", 1250},
    {"sq", 1250},  {"ru", 1251},  {"uk", 1251},  {"be", 1251},  {"bg", 1251},
    {"mk", 1251},  {"ky", 1251},  {"tt", 1251},  {"mn", 1251},  {"tg", 1251},
    {"ba", 1251},  {"sah", 1251}, {"el", 1253},  {"tr", 1254},  {"he", 1255},
    {"ar", 1256},  {"fa", 1256},  {"ur", 1256},  {"ug", 1256},  {"et", 1257},
    {"lv", 1257},  {"lt", 1257},  {"vi", 1258},  {"am", 65001}, {"as", 65001},
    {"bn", 65001}, {"gu", 65001}, {"hi", 65001}, {"hy", 65001}, {"ka", 65001},
    {"kk", 65001}, {"km", 65001}, {"kn", 65001}, {"lo", 65001}, {"ml", 65001},
    {"mr", 65001}, {"mt", 65001}, {"ne", 65001}, {"or", 65001}, {"pa", 65001},
    {"ps", 65001}, {"si", 65001}, {"ta", 65001}, {"te", 65001},
};

// Languages that Windows writes in two scripts: the code page of each, and
// the script a bare language name stands for. With a territory but no
// script ("sr_RS") the name is one Wine does not know.
struct ScriptCodePages {
  std::string_view language;
  int latin;
  int cyrillic;
  int bare;
};

constexpr ScriptCodePages kScriptCodePages[] = {
    {"sr", 1250, 1251, 1250},
    {"az", 1254, 1251, 1254},
    {"uz", 1254, 1251, 1254},
};

constexpr int kWesternCodePage = 1252;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool IsUtf8Charset(std::string_view charset) {
  return charset == "UTF-8" || charset == "utf-8" || charset == "UTF8" ||
         charset == "utf8" || charset == "CP65001";
}

int AnsiCodePageForLocale(std::string_view locale_name) {
  // language[_territory][.charset][@modifier]; the charset never counts.
  const size_t language_end = locale_name.find_first_of("_.@");
  const std::string language = Lower(locale_name.substr(0, language_end));
  std::string territory;
  if (language_end != std::string_view::npos &&
      locale_name[language_end] == '_') {
    const std::string_view rest = locale_name.substr(language_end + 1);
    territory = Lower(rest.substr(0, rest.find_first_of(".@")));
  }
  const size_t at = locale_name.find('@');
  // Only these two modifiers name a script; Wine drops every other one.
  const std::string_view modifier =
      at == std::string_view::npos ? "" : locale_name.substr(at + 1);
  const bool latin = modifier == "latin";
  const bool cyrillic = modifier == "cyrillic";

  if (language == "zh") {
    return territory == "tw" || territory == "hk" || territory == "mo" ? 950
                                                                       : 936;
  }
  for (const ScriptCodePages& entry : kScriptCodePages) {
    if (entry.language != language) continue;
    if (latin) return entry.latin;
    if (cyrillic) return entry.cyrillic;
    return territory.empty() ? entry.bare : kWesternCodePage;
  }
  // A script for a language written in one script only: a name Wine does
  // not know.
  if (latin || cyrillic) return kWesternCodePage;
  const auto* found =
      std::find_if(std::begin(kLanguageCodePages), std::end(kLanguageCodePages),
                   [&](const LanguageCodePage& entry) {
                     return entry.language == language;
                   });
  return found == std::end(kLanguageCodePages) ? kWesternCodePage
                                               : found->code_page;
}

int EncoderCodePageFromLocale() {
  std::string name = CurrentLocaleName();
  // Where the character-type locale is the plain C one, Wine still takes
  // LC_ALL as it is written, whether or not that locale is installed.
  if (name == "C" || name == "POSIX") {
    const char* all = std::getenv("LC_ALL");
    if (all && *all) name = all;
  }
  return AnsiCodePageForLocale(name);
}

std::string UserFileText(std::string bytes) {
  std::optional<std::string> text = ChangedUserFileText(bytes);
  return text ? std::move(*text) : std::move(bytes);
}

std::string CodePageConverter::Convert(std::string_view text) const {
  std::string out;
  if (!TryConvert(text, out)) {
    if (!IsValidText(text)) {
      throw ECodePageError("\"" + std::string(text) +
                           "\" is not valid text in the system's encoding");
    }
    throw ECodePageError("\"" + std::string(text) +
                         "\" cannot be written in the encoder's code page " +
                         std::to_string(code_page_));
  }
  return out;
}

}  // namespace zantor

#ifdef _WIN32
#include "base/win32/code_page_conversion.inc"
#else
#include "base/posix/code_page_conversion.inc"
#endif

// The encoder's code page under Wine: which code page a locale gives, and
// how values on their way into a job list are converted to it.

#include "base/code_page_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace zantor {
namespace {

TEST(AnsiCodePageForLocaleTest, FollowsTheLanguageOfTheLocale) {
  struct Case {
    const char* locale;
    int code_page;
  } cases[] = {
      // As Wine 8 answers GetACP() for these locales.
      {"ja_JP.UTF-8", 932},
      {"ja_JP.eucJP", 932},
      {"ja", 932},
      {"JA_jp.UTF-8", 932},
      {"zh_CN.UTF-8", 936},
      {"zh_SG.UTF-8", 936},
      {"zh", 936},
      {"zh_TW.UTF-8", 950},
      {"zh_HK.UTF-8", 950},
      {"ko_KR.EUC-KR", 949},
      {"th_TH.TIS-620", 874},
      {"cs_CZ.UTF-8", 1250},
      {"pl_PL.ISO-8859-2", 1250},
      {"sr_RS.UTF-8@latin", 1250},
      {"sr", 1250},
      {"sr_RS@cyrillic", 1251},
      {"sr_RS.UTF-8", 1252},
      {"ru_RU.KOI8-R", 1251},
      {"uk_UA.UTF-8", 1251},
      {"tt_RU@iqtelif", 1251},
      {"uz_UZ@cyrillic", 1251},
      {"uz_UZ", 1252},
      {"az_AZ", 1252},
      {"az_AZ@latin", 1254},
      {"be_BY@latin", 1252},
      {"bs_BA", 1252},
      {"en_US.UTF-8", 1252},
      {"de_DE@euro", 1252},
      {"ca_ES@valencia", 1252},
      {"el_GR.UTF-8", 1253},
      {"tr_TR.UTF-8", 1254},
      {"he_IL.UTF-8", 1255},
      {"yi_US", 1252},
      {"ar_EG.UTF-8", 1256},
      {"fa_IR.UTF-8", 1256},
      {"ug_CN", 1256},
      {"et_EE.UTF-8", 1257},
      {"lt_LT.UTF-8", 1257},
      {"vi_VN.UTF-8", 1258},
      {"hi_IN.UTF-8", 65001},
      {"ka_GE.UTF-8", 65001},
      {"kk_KZ.UTF-8", 65001},
      {"ps_AF", 65001},
      {"xx_YY.UTF-8", 1252},
      {"C", 1252},
      {"POSIX", 1252},
      {"C.UTF-8", 1252},
      {"", 1252},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiCodePageForLocale(c.locale), c.code_page) << c.locale;
  }
}

// A name in UTF-8 and what it becomes in a code page.
struct ConversionCase {
  const char* what;
  int code_page;
  std::string utf8;
  std::string expected;
};

TEST(CodePageConverterTest, ConvertsEachCharacterToOneOfTheCodePage) {
  const ConversionCase cases[] = {
      {"ASCII stays", 1252, "D:\\cap\\a b.mpg", "D:\\cap\\a b.mpg"},
      {"Latin-1 letter", 1252, "/home/me/caf\xC3\xA9.mpg",
       "/home/me/caf\xE9.mpg"},
      {"kanji and a circled digit", 932,
       "/v/\xE5\x8B\x95\xE7\x94\xBB \xE2\x91\xA0.mpg",
       "/v/\x93\xae\x89\xe6 \x87\x40.mpg"},
      {"a second byte that is a backslash", 932, "D:\\\xE8\xA1\xA8\\a.avi",
       "D:\\\x95\x5C\\a.avi"},
      {"UTF-8 for a Unicode-only language", 65001, "\xE0\xA4\xB9.mpg",
       "\xE0\xA4\xB9.mpg"},
      // Letters the code page has whole, and a letter and a combining mark
      // given as two characters, each one byte.
      {"Vietnamese: a Latin-1 letter", 1258, "caf\xC3\xA9.avi", "caf\xE9.avi"},
      {"Vietnamese: a letter of its own", 1258, "\xC3\xAA.avi", "\xEA.avi"},
      {"Vietnamese: letter and mark as given", 1258, "e\xCC\x81.avi",
       "e\xEC.avi"},
      {"Hebrew: letter and point as given", 1255, "\xD7\xA9\xD7\x81.avi",
       "\xF9\xD1.avi"},
      {"Cyrillic", 1251, "\xD0\xB2\xD0\xB8\xD0\xB4\xD0\xB5\xD0\xBE",
       "\xE2\xE8\xE4\xE5\xEE"},
  };
  for (const ConversionCase& c : cases) {
    CodePageConverter converter("UTF-8", c.code_page);
    EXPECT_EQ(converter.Convert(c.utf8), c.expected) << c.what;
  }
}

// make-jobs converts on two threads with one converter: each conversion
// must stay whole however the threads meet, also where both meet a
// character neither has converted before (動 in both names).
TEST(CodePageConverterTest, TwoThreadsConvertingAtOnceGetTheirOwnResults) {
  const CodePageConverter converter("UTF-8", 932);
  const std::string utf8[2] = {"D:\\\xE8\xA1\xA8\\\xE5\x8B\x95.mpg",
                               "/v/\xE5\x8B\x95\xE2\x91\xA0\xE7\x94\xBB.avi"};
  const std::string expected[2] = {"D:\\\x95\x5C\\\x93\xae.mpg",
                                   "/v/\x93\xae\x87\x40\x89\xe6.avi"};
  int wrong[2] = {0, 0};
  auto convert = [&](int k) {
    for (int i = 0; i < 20000; ++i) {
      if (converter.Convert(utf8[k]) != expected[k]) ++wrong[k];
    }
  };
  std::thread other(convert, 1);
  convert(0);
  other.join();
  EXPECT_EQ(wrong[0], 0);
  EXPECT_EQ(wrong[1], 0);
}

TEST(CodePageConverterTest, CharacterOutsideTheCodePageIsRefusedByName) {
  struct Case {
    int code_page;
    std::string utf8;
  } cases[] = {
      {1252, "/home/me/\xE5\x8B\x95\xE7\x94\xBB.mpg"},  // Japanese in Western
      {932, "/home/me/\xD0\xB8\xCC\x81.mpg"},           // a combining accent
      {1251, "caf\xC3\xA9"},                            // é in Cyrillic
      {932,
       "/v/\xC2\xA5"
       "100.mpg"},  // the yen sign, whose best fit is "\"
      // Written as a letter and a combining mark, which the encoder reads
      // as two characters: another name.
      {1258, "/v/\xE1\xBA\xBF.avi"},          // U+1EBF, e circumflex acute
      {1258, "/v/caf\xC3\xA9 \xE1\xBB\x87"},  // U+1EC7 after a plain name
      {1255, "/v/\xEF\xAC\xAA.avi"},          // U+FB2A, shin with shin dot
  };
  for (const Case& c : cases) {
    CodePageConverter converter("UTF-8", c.code_page);
    try {
      converter.Convert(c.utf8);
      ADD_FAILURE() << c.utf8 << " was converted to " << c.code_page;
    } catch (const ECodePageError& error) {
      EXPECT_EQ(std::string(error.what()),
                "\"" + c.utf8 +
                    "\" cannot be written in the encoder's code page " +
                    std::to_string(c.code_page));
    }
  }
}

#ifndef _WIN32
// The same from a source character set other than UTF-8 (the locale's),
// which converts a whole name at once before it looks at each character.
// Windows' programs here run in UTF-8, so only the C library's converter
// reads another source character set.
TEST(CodePageConverterTest, WholeNamesAreHeldToOneCharacterForEachToo) {
  const CodePageConverter converter("VISCII", 1258);
  EXPECT_EQ(converter.Convert("caf\xE9.avi"), "caf\xE9.avi");
  EXPECT_THROW(converter.Convert("/v/\xAA.avi"), ECodePageError);  // U+1EBF
}
#endif

// Bytes that form no character of the source character set are no name:
// Wine would read them as another.
TEST(CodePageConverterTest, BytesThatAreNoTextAreRefusedByName) {
  const ConversionCase cases[] = {
      {"another encoding's name", 1252, "/old/\x93\xae\x89\xe6.mpg", ""},
      {"an invalid byte between characters", 1252, "\xC3\xA9\xFF\xC3\xA9", ""},
      {"a sequence cut at the end", 932, "a\xE5\x8B", ""},
      {"UTF-8 for a Unicode-only language", 65001, "\xE0\xA4\xB9\xFF.mpg", ""},
  };
  for (const ConversionCase& c : cases) {
    const CodePageConverter converter("UTF-8", c.code_page);
    std::string out;
    EXPECT_FALSE(converter.TryConvert(c.utf8, out)) << c.what;
    EXPECT_FALSE(converter.IsValidText(c.utf8)) << c.what;
    try {
      converter.Convert(c.utf8);
      ADD_FAILURE() << c.what << ": converted";
    } catch (const ECodePageError& error) {
      EXPECT_EQ(std::string(error.what()),
                "\"" + c.utf8 + "\" is not valid text in the system's encoding")
          << c.what;
    }
  }
}

// The encoder writes a name its code page cannot hold with "?" for each
// character it lacks; the rest of the name stays as Convert gives it.
TEST(CodePageConverterTest, MarkedConversionPutsOneQuestionMarkPerCharacter) {
  const ConversionCase cases[] = {
      {"Polish in Western", 1252, "\xC5\x81\xC3\xB3\x64\xC5\xBA.avi",
       "?\xF3"
       "d?.avi"},
      {"Japanese in Western", 1252, "\xE5\x8B\x95\xE7\x94\xBB ep1.avi",
       "?? ep1.avi"},
      {"Japanese in Japanese", 932, "\xE5\x8B\x95\xE7\x94\xBB ep1.avi",
       "\x93\xae\x89\xe6 ep1.avi"},
      {"Polish in Japanese", 932, "\xC5\x81\xC3\xB3\x64\xC5\xBA.avi",
       "??d?.avi"},
      {"beyond the Basic Multilingual Plane", 1252, "\xF0\x9F\x8E\xAC clip.avi",
       "? clip.avi"},
      {"the yen sign's best fit is no way out", 932,
       "\xC2\xA5"
       "1.avi",
       "?1.avi"},
      {"a byte that is no UTF-8", 1252, "\xFF\xC5\x81", "??"},
      {"a letter written as two", 1258, "\xE1\xBA\xBF.avi", "?.avi"},
  };
  for (const ConversionCase& c : cases) {
    CodePageConverter converter("UTF-8", c.code_page);
    EXPECT_EQ(converter.ConvertMarked(c.utf8), c.expected) << c.what;
    std::string out;
    EXPECT_EQ(converter.TryConvert(c.utf8, out),
              c.expected.find('?') == std::string::npos)
        << c.what;
  }
}

TEST(CodePageConverterTest, UnknownCodePageIsAnError) {
  EXPECT_THROW(CodePageConverter("UTF-8", 12345), Exception);
}

}  // namespace
}  // namespace zantor

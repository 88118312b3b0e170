#include "core/placeholders.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zantor {
namespace {

TEST(ReplaceAllTest, TakesTheLeftmostOccurrenceAgainAndAlwaysEnds) {
  const struct {
    std::string text, placeholder, value, expected;
  } cases[] = {
      {"a%cnt%b%cnt%", "%cnt%", "7", "a7b7"},
      {"%cnt%", "%cnt%", "", ""},
      {"", "%cnt%", "x", ""},
      {"abc", "", "x", "abc"},
      // An occurrence that the value forms with the text around it is
      // replaced, as the leftmost-first steps do.
      {"%c%cnt%nt%", "%cnt%", "", ""},
      {"%cnt%cnt%", "%cnt%", "5%", "55%"},
      {"%open%cnt%ile1%", "%cnt%", "f", "%openfile1%"},
      // A value holding its own placeholder ends; what it brought stays.
      {"x%cnt%y", "%cnt%", "<%cnt%>", "x<%cnt%>y"},
      {"%cnt%%cnt%", "%cnt%", "%cnt%%cnt%", "%cnt%%cnt%%cnt%%cnt%"},
      // An occurrence formed by two inserted values is replaced too.
      {"%openfile1%%openfile1%", "%openfile1%", "le1%%openfi",
       "le1%le1%%openfi%openfi"},
      // Where the plain steps would grow without end, occurrences made only
      // of inserted bytes are left alone.
      {"aab", "ab", "bbaa", "bbaabaa"},
      {"%%openfile1%", "%openfile1%", "openfile1%%openfile1",
       "openfile1%%openfile1%openfile1"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    ReplaceAll(text, c.placeholder, c.value, CodePage::SingleByte());
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.value;
  }
}

TEST(ReplaceAllTest, NeverMatchesOnASecondByte) {
  std::string text =
      "\x83%cnt%";  // 0x83 0x25 is no character pair in Shift-JIS
  ReplaceAll(text, "%cnt%", "1", CodePage::Cp932());
  EXPECT_EQ(text, "\x83%cnt%") << "0x83 leads, so the % is its second byte";
  text = "\x83\x40%cnt%";
  ReplaceAll(text, "%cnt%", "1", CodePage::Cp932());
  EXPECT_EQ(text,
            "\x83\x40"
            "1");
}

// The plain leftmost-first steps; false when they run on too long.
bool NaiveReplaceAll(std::string& text, const std::string& p,
                     const std::string& v) {
  for (int step = 0; step < 2000; ++step) {
    size_t hit = text.find(p);
    if (p.empty() || hit == std::string::npos) return true;
    text.replace(hit, p.size(), v);
  }
  return false;
}

TEST(ReplaceAllTest, AgreesWithThePlainStepsOnRandomTexts) {
  std::mt19937 random(12345);
  const std::string alphabet = "%cnta";
  auto random_text = [&](size_t max) {
    std::string s;
    size_t n = random() % (max + 1);
    for (size_t i = 0; i < n; ++i) {
      if (random() % 4 == 0)
        s += "%cnt%";
      else
        s += alphabet[random() % alphabet.size()];
    }
    return s;
  };
  int compared = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text = random_text(12);
    std::string value = random_text(4);
    std::string expected = text;
    if (!NaiveReplaceAll(expected, "%cnt%", value)) continue;
    std::string actual = text;
    ReplaceAll(actual, "%cnt%", value, CodePage::SingleByte());
    ASSERT_EQ(actual, expected) << "text " << text << " value " << value;
    ++compared;
  }
  EXPECT_GT(compared, 10000);
}

// The job as filling each placeholder in turn with ReplaceAll makes it.
std::string FilledByReplaceAll(std::string text,
                               const PlaceholderValues& values,
                               const CodePage& code_page) {
  for (size_t slot = 0; slot < kPlaceholders.size(); ++slot) {
    ReplaceAll(text, kPlaceholders[slot], values[slot], code_page);
  }
  return text;
}

std::string Filled(JobTemplate& job_template, const PlaceholderValues& values) {
  std::string job;
  job_template.Fill(values, [&job](std::string_view bytes) { job += bytes; });
  return job;
}

// Values in kPlaceholders order: %openfile1%, %savefile1%, %openfile2%,
// %savefile2%, %cnt%.
TEST(JobTemplateTest, FillsAsReplaceAllDoesWhereSplicingWouldDiffer) {
  const struct {
    const char* what;
    std::string text;
    PlaceholderValues values;
    const CodePage* code_page;
    std::string expected;
  } cases[] = {
      {"values spliced between the template's bytes",
       "in=%openfile1% n=%cnt%",
       {"a.avi", "", "", "", "3"},
       &CodePage::SingleByte(),
       "in=a.avi n=3"},
      {"every placeholder, some twice",
       "%cnt%:%openfile1%|%savefile1%|%openfile2%|%savefile2%|%cnt%",
       {"i", "o", "ii", "oo", "5"},
       &CodePage::SingleByte(),
       "5:i|o|ii|oo|5"},
      {"an empty template",
       "",
       {"a", "b", "c", "d", "1"},
       &CodePage::SingleByte(),
       ""},
      {"a value forms a later placeholder with the template's bytes",
       "%%openfile1%nt%",
       {"c", "", "", "", "7"},
       &CodePage::SingleByte(),
       "7"},
      {"the template's bytes form a placeholder around a value",
       "%c%openfile1%t%",
       {"n", "", "", "", "7"},
       &CodePage::SingleByte(),
       "7"},
      {"a value brings in a later placeholder",
       "<%openfile1%>",
       {"%cnt%", "", "", "", "7"},
       &CodePage::SingleByte(),
       "<7>"},
      {"two values form a later placeholder",
       "%openfile1%%savefile1%",
       {"%cn", "t%", "", "", "7"},
       &CodePage::SingleByte(),
       "7"},
      {"a value that leaves a double-byte character open hides the next "
       "placeholder",
       "%openfile1%%cnt%",
       {"\x83", "", "", "", "7"},
       &CodePage::Cp932(),
       "\x83%cnt%"},
      {"a placeholder behind a lead byte is none",
       "\x83%cnt%|%cnt%",
       {"", "", "", "", "7"},
       &CodePage::Cp932(),
       "\x83%cnt%|7"},
  };
  for (const auto& c : cases) {
    JobTemplate job_template(c.text, *c.code_page);
    EXPECT_EQ(Filled(job_template, c.values), c.expected) << c.what;
  }
}

// One template fills job after job; what one job needed must not leak into
// the next.
TEST(JobTemplateTest, JobsOneAfterAnotherAreFilledAfresh) {
  JobTemplate job_template("a%openfile1%b%cnt%", CodePage::SingleByte());
  EXPECT_EQ(Filled(job_template, {"%cnt%", "", "", "", "1"}), "a1b1");
  EXPECT_EQ(Filled(job_template, {"x", "", "", "", "2"}), "axb2");
  EXPECT_EQ(Filled(job_template, {"%savefile1%", "y", "", "", "3"}), "ayb3");
  EXPECT_EQ(Filled(job_template, {"z", "", "", "", "4"}), "azb4");
}

TEST(JobTemplateTest, AgreesWithReplaceAllOnRandomTemplatesAndValues) {
  std::mt19937 random(2024);
  const std::vector<std::string> template_pieces = {
      "%openfile1%", "%savefile1%", "%openfile2%", "%savefile2%", "%cnt%",
      "%",           "%c",          "nt%",         "open",        "file1",
      "a",           "\\",          "\x83",        "\x95\x5C",    "\r\n"};
  const std::vector<std::string> value_pieces = {
      "a", "\\", "c", "nt", "%", "%c", "t%", "file1%", "\x83", "\x95\x5C"};
  auto random_text = [&](const std::vector<std::string>& pieces, size_t max) {
    std::string text;
    for (size_t n = random() % (max + 1); n > 0; --n) {
      text += pieces[random() % pieces.size()];
    }
    return text;
  };
  for (const CodePage* code_page :
       {&CodePage::SingleByte(), &CodePage::Cp932()}) {
    for (int round = 0; round < 3000; ++round) {
      const std::string text = random_text(template_pieces, 10);
      std::array<std::string, kPlaceholders.size()> owned;
      for (std::string& value : owned) value = random_text(value_pieces, 3);
      const PlaceholderValues values = {owned[0], owned[1], owned[2], owned[3],
                                        owned[4]};
      JobTemplate job_template(text, *code_page);
      ASSERT_EQ(Filled(job_template, values),
                FilledByReplaceAll(text, values, *code_page))
          << "template " << text << " value " << owned[0] << " " << owned[1]
          << " " << owned[2] << " " << owned[3] << " " << owned[4];
    }
  }
}

}  // namespace
}  // namespace zantor

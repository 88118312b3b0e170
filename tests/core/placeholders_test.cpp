/*
 * Checks how placeholders such as %cnt% are replaced by values, first with ReplaceAll on a single
 * string, then with JobTemplate, which is built once from a text and a code page and can be filled
 * for many jobs. The rule under test throughout is that inserted bytes are never searched again,
 * whatever they form with their neighbours. The tables give worked cases, two tests cover scripts
 * that mix encodings, and the last compares JobTemplate with the step-by-step model on random
 * input.
 */
#include "core/placeholders.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/placeholder_model.h"

namespace zantor {
namespace {

using testing::FilledByMarkedSteps;

TEST(ReplaceAllTest, ReplacesWhatTheTextHoldsNeverWhatItInserts) {
  // The search goes on behind the match in the old text. In "%cnt%cnt%" the first five bytes match
  // and "cnt%" is left, which has lost its opening %, so "5%" gives "5%cnt%". In the last case two
  // copies of "le1%%openfi" meet and spell %openfile1% across the seam, which must stay. An empty
  // placeholder changes nothing.
  const struct {
    std::string text, placeholder, value, expected;
  } cases[] = {
      {"a%cnt%b%cnt%", "%cnt%", "7", "a7b7"},
      {"%cnt%", "%cnt%", "", ""},
      {"", "%cnt%", "x", ""},
      {"abc", "", "x", "abc"},
      // What a value forms with the text around it stays as inserted.
      {"%c%cnt%nt%", "%cnt%", "", "%cnt%"},
      {"%cnt%cnt%", "%cnt%", "5%", "5%cnt%"},
      // A value holding its own placeholder is inserted as it is.
      {"x%cnt%y", "%cnt%", "<%cnt%>", "x<%cnt%>y"},
      {"%cnt%%cnt%", "%cnt%", "%cnt%%cnt%", "%cnt%%cnt%%cnt%%cnt%"},
      {"%openfile1%%openfile1%", "%openfile1%", "le1%%openfi",
       "le1%%openfile1%%openfi"},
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
  // The literal is split because a hex escape takes every hex digit that follows: "\x831" would be
  // read as one escape.
  EXPECT_EQ(text,
            "\x83"
            "1")
      << "no double-byte code page has % as a second byte";
  text = "\x83\x40%cnt%";
  ReplaceAll(text, "%cnt%", "1", CodePage::Cp932());
  EXPECT_EQ(text,
            "\x83\x40"
            "1");
}

std::string FilledInForms(const JobTemplate& job_template,
                          const JobValues& values) {
  std::string job;
  // Fill hands over its result in pieces, in order; appending them at once means no view is kept
  // after the call.
  job_template.Fill(values, [&job](std::string_view bytes) { job += bytes; });
  return job;
}

std::string Filled(const JobTemplate& job_template,
                   const PlaceholderValues& values) {
  // The sets stand in the order ANSI, UTF-8, comment. The UTF-8 set is empty, so a template that
  // wrongly took that form would lose its values and fail the comparison.
  return FilledInForms(job_template, JobValues{values, {}, values});
}

// Values in kPlaceholders order: %openfile1%, %savefile1%, %openfile2%,
// %savefile2%, %cnt%.
TEST(JobTemplateTest, EachPlaceholderOfTheTemplateTakesItsValueOnce) {
  // When two placeholders share a %, the order of kPlaceholders decides, not the position in the
  // text. In "%cnt%openfile1%" the step for %openfile1% comes first and takes the shared %,
  // leaving "%cnt" and giving "%cntX". In "%%openfile1%nt%" the first % stands alone, and the
  // value "c" makes "%cnt%", which is not replaced by 7.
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
      {"a value never forms a placeholder with the template's bytes",
       "%%openfile1%nt%",
       {"c", "", "", "", "7"},
       &CodePage::SingleByte(),
       "%cnt%"},
      {"nor do the template's bytes around a value",
       "%c%openfile1%t%",
       {"n", "", "", "", "7"},
       &CodePage::SingleByte(),
       "%cnt%"},
      {"a value's placeholder stays as inserted",
       "<%openfile1%>",
       {"%cnt%", "", "", "", "7"},
       &CodePage::SingleByte(),
       "<%cnt%>"},
      {"two values never form a placeholder",
       "%openfile1%%savefile1%",
       {"%cn", "t%", "", "", "7"},
       &CodePage::SingleByte(),
       "%cnt%"},
      {"an earlier step takes its placeholder first",
       "%cnt%openfile1%",
       {"X", "", "", "", "7"},
       &CodePage::SingleByte(),
       "%cntX"},
      {"a placeholder behind a value that leaves a double-byte character "
       "open is the template's own",
       "%openfile1%%cnt%",
       {"\x83", "", "", "", "7"},
       &CodePage::Cp932(),
       "\x83"
       "7"},
      {"a placeholder behind a lead byte is one: % is never a second byte",
       "\x83%cnt%|%cnt%",
       {"", "", "", "", "7"},
       &CodePage::Cp932(),
       "\x83"
       "7|7"},
      {"a placeholder whose % follows a whole double-byte character",
       "\x83\x40%cnt%",
       {"", "", "", "", "7"},
       &CodePage::Cp932(),
       "\x83\x40"
       "7"},
  };
  for (const auto& c : cases) {
    const JobTemplate job_template(c.text, *c.code_page);
    EXPECT_EQ(Filled(job_template, c.values), c.expected) << c.what;
  }
}

TEST(JobTemplateTest, JobsOneAfterAnotherAreFilledAfresh) {
  const JobTemplate job_template("a%openfile1%b%cnt%", CodePage::SingleByte());
  // The first job's value spells a placeholder. If filling changed the stored template, the second
  // job would show it.
  EXPECT_EQ(Filled(job_template, {"%cnt%", "", "", "", "1"}), "a%cnt%b1");
  EXPECT_EQ(Filled(job_template, {"x", "", "", "", "2"}), "axb2");
}

// With the successors' calls told apart, a placeholder in a string of a
// UTF-8 call takes the UTF-8 value, one on a comment line the comment
// value, and every other one the ANSI value.
// A successor's template saved in UTF-8, read where the encoder's code
// page is Shift-JIS: the UTF-8 bytes before a placeholder (動 is E5 8B 95,
// whose 95 leads in Shift-JIS) hide none.
TEST(JobTemplateTest, BytesOfAnotherEncodingHideNoPlaceholder) {
  const std::string text =
      "VirtualDub.SaveAVI(\"D:\\\\\xE5\x8B\x95%cnt%.avi\");\r\n"
      "// \xE5\x8B\x95%savefile1%\r\n";
  // Read as Shift-JIS, 0x95 opens a character, but the % after it cannot be a second byte, so
  // %cnt% is still found. The three sets are alike, so this test depends on finding the
  // placeholders and not on the form chosen.
  const JobTemplate job_template(text, CodePage::Cp932(), true);
  const PlaceholderValues values = {"in", "out", "in2", "out2", "7"};
  EXPECT_EQ(FilledInForms(job_template, JobValues{values, values, values}),
            "VirtualDub.SaveAVI(\"D:\\\\\xE5\x8B\x95"
            "7.avi\");\r\n"
            "// \xE5\x8B\x95out\r\n");
}

TEST(JobTemplateTest, ThePlaceInTheScriptChoosesTheForm) {
  const std::string text =
      "// $input \"%openfile1%\"\r\n"
      "VirtualDub.Open(\"%openfile2%\",\"\",0);\r\n"
      "VirtualDub.Open(\"%openfile2%\",0,0);\r\n"
      "VirtualDub.Open(\"%openfile2%\");\r\n"
      "VirtualDub.SaveAVI(\"%savefile2%\"); // %cnt%\r\n";
  // The suffixes show which set a value came from. %cnt% is 7 in all three, so the output does not
  // tell which form the trailing comment takes.
  const JobValues values = {
      PlaceholderValues{"in-a", "out-a", "in2-a", "out2-a", "7"},
      PlaceholderValues{"in-u", "out-u", "in2-u", "out2-u", "7"},
      PlaceholderValues{"in-c", "out-c", "in2-c", "out2-c", "7"}};
  const JobTemplate successor(text, CodePage::SingleByte(), true);
  EXPECT_TRUE(successor.Uses(ValueForm::kAnsi));
  EXPECT_TRUE(successor.Uses(ValueForm::kUtf8));
  // The second argument is a place in kPlaceholders: 0 is %openfile1%, which stands on the comment
  // line alone, so it is used as a comment value and not as an ANSI one.
  EXPECT_TRUE(successor.Uses(ValueForm::kComment, 0));
  EXPECT_FALSE(successor.Uses(ValueForm::kComment, 1));
  EXPECT_FALSE(successor.Uses(ValueForm::kAnsi, 0));
  EXPECT_EQ(FilledInForms(successor, values),
            "// $input \"in-c\"\r\n"
            "VirtualDub.Open(\"in2-u\",\"\",0);\r\n"
            "VirtualDub.Open(\"in2-a\",0,0);\r\n"
            "VirtualDub.Open(\"in2-u\");\r\n"
            "VirtualDub.SaveAVI(\"out2-u\"); // 7\r\n");
  // With the flag off, strings in calls take the ANSI value whatever their arguments, while the
  // comment line keeps its own form.
  const JobTemplate encoder(text, CodePage::SingleByte(), false);
  EXPECT_FALSE(encoder.Uses(ValueForm::kUtf8));
  EXPECT_EQ(FilledInForms(encoder, values),
            "// $input \"in-c\"\r\n"
            "VirtualDub.Open(\"in2-a\",\"\",0);\r\n"
            "VirtualDub.Open(\"in2-a\",0,0);\r\n"
            "VirtualDub.Open(\"in2-a\");\r\n"
            "VirtualDub.SaveAVI(\"out2-a\"); // 7\r\n");
}

TEST(JobTemplateTest, AgreesWithTheStepsOnRandomTemplatesAndValues) {
  std::mt19937 random(2024);
  // Fragments let placeholders arise by chance: "%c" and "nt%" join to %cnt%. "\x83" is a lone
  // lead byte, and "\x95\x5C" is a whole character whose second byte is a backslash.
  const std::vector<std::string> template_pieces = {
      "%openfile1%", "%savefile1%", "%openfile2%", "%savefile2%", "%cnt%",
      "%",           "%c",          "nt%",         "open",        "file1",
      "a",           "\\",          "\x83",        "\x95\x5C",    "\r\n"};
  const std::vector<std::string> value_pieces = {
      "a", "\\", "c", "nt", "%", "%c", "t%", "file1%", "\x83", "\x95\x5C"};
  auto random_text = [&](const std::vector<std::string>& pieces, size_t max) {
    std::string text;
    // The count runs from 0 to max inclusive, so empty templates and empty values occur too.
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
      const JobTemplate job_template(text, *code_page);
      // The fixed seed repeats the same inputs on every run, and the message prints the template
      // and values of the first mismatch, at which the test stops.
      ASSERT_EQ(Filled(job_template, values),
                FilledByMarkedSteps(text, values, *code_page))
          << "template " << text << " value " << owned[0] << " " << owned[1]
          << " " << owned[2] << " " << owned[3] << " " << owned[4];
    }
  }
}

}  // namespace
}  // namespace zantor

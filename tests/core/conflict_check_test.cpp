// The checks that keep a job from writing over another job's output or over
// an input: output names compared as the encoder's file system compares
// them.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <optional>
#include <string>
#include <vector>

#include "base/code_page_conversion.h"
#include "base/errors.h"
#include "core/command_rules.h"

namespace zantor {
namespace {

// Feeds ConflictCheck lists of jobs and compares its answer, a message or nullopt, with the
// expected one. Inputs builds each list; from it the check derives one output name per job, made
// of the output folder, a backslash, the prefix and either the input's file name or a number with
// ".avi". Two jobs with one output are reported before an output that names an input. The
// EncoderText argument settles which bytes are compared and how they form characters, and the host
// settles whether "Z:" stands for the POSIX root.
JobListInputs Inputs(bool sequence, const std::string& output_dir,
                     const std::string& prefix,
                     const std::vector<std::string>& input_paths,
                     const std::string& start_number = "1") {
  JobListInputs inputs;
  inputs.template_name = "t.job";
  inputs.sequence = sequence;
  inputs.output_dir = output_dir;
  inputs.prefix = prefix;
  inputs.input_paths = PackedStrings(input_paths.begin(), input_paths.end());
  inputs.start_number = start_number;
  return inputs;
}

// Readable values for the sequence flag. With prefix "ep" and input "D:\cap\a.mpg", numbered
// naming gives "ep1.avi" and input naming gives "epa.mpg", which keeps the input's extension.
// Numbered outputs therefore cannot collide with one another, but they can still hit an input.
constexpr bool kNumbered = true;
constexpr bool kInputNames = false;

TEST(ConflictCheckTest, NamesTheFirstJobThatWritesOverAnOutputOrAnInput) {
  struct Case {
    const char* what;
    JobListInputs inputs;
    // A reference, not a copy: the loop below recognises the Shift-JIS cases by comparing this
    // object's address with that of cp932.
    const CodePage& code_page;
    EncoderHost host;
    // The whole message is compared, so a case also fixes which job is named and that its output
    // is spelled as given, not in the folded form used for comparing. nullopt means that no
    // conflict was found.
    std::optional<std::string> failed;
  };
  const CodePage& single = CodePage::SingleByte();
  const CodePage& cp932 = CodePage::Cp932();
  const EncoderHost windows = EncoderHost::kWindows;
  const EncoderHost wine = EncoderHost::kWine;
  // The expected texts follow job order. For inputs 1\x, 1\y, 2\y, 2\x the third job is the first
  // to repeat an output, so "epy.mpg" is named although x collides too. Same outputs win over
  // replaced inputs: with cap\a, x\b, y\b written to cap, the first job already replaces its own
  // input, yet the third job's "b.mpg" is reported. Counting from 5, the second job writes
  // "ep6.avi", which is the first job's input.
  const Case cases[] = {
      {"one name from two folders",
       Inputs(kInputNames, "E:\\out", "ep",
              {"D:\\cap1\\a.mpg", "D:\\cap2\\a.mpg"}),
       single, windows, "same output twice: E:\\out\\epa.mpg"},
      {"different names",
       Inputs(kInputNames, "E:\\out", "ep",
              {"D:\\cap\\a.mpg", "D:\\cap\\b.mpg"}),
       single, windows, std::nullopt},
      {"names that differ only in letter case; the later job is named",
       Inputs(kInputNames, "E:\\out", "ep",
              {"D:\\cap1\\A.MPG", "D:\\cap2\\a.Mpg"}),
       single, windows, "same output twice: E:\\out\\epa.Mpg"},
      {"letter case differs under Wine too",
       Inputs(kInputNames, "/out", "", {"/cap1/Take.mpg", "/cap2/take.mpg"}),
       single, wine, "same output twice: /out\\take.mpg"},
      {"the same input twice, input names",
       Inputs(kInputNames, "E:\\out", "ep",
              {"D:\\cap\\a.mpg", "D:\\cap\\a.mpg"}),
       single, windows, "same output twice: E:\\out\\epa.mpg"},
      {"the same input twice, numbered names",
       Inputs(kNumbered, "E:\\out", "ep", {"D:\\cap\\a.mpg", "D:\\cap\\a.mpg"}),
       single, windows, std::nullopt},
      {"the first of several collisions in job order",
       Inputs(kInputNames, "E:\\out", "ep",
              {"D:\\1\\x.mpg", "D:\\1\\y.mpg", "D:\\2\\y.mpg", "D:\\2\\x.mpg"}),
       single, windows, "same output twice: E:\\out\\epy.mpg"},
      {"the output folder is the inputs' folder, no prefix",
       Inputs(kInputNames, "D:\\cap", "", {"D:\\cap\\a.mpg"}), single, windows,
       "output would replace input: D:\\cap\\a.mpg"},
      {"a prefix keeps the output apart from the input",
       Inputs(kInputNames, "D:\\cap", "ep", {"D:\\cap\\a.mpg"}), single,
       windows, std::nullopt},
      {"an output is another job's input, in other letter case",
       Inputs(kInputNames, "d:\\CAP", "ep",
              {"D:\\new\\Z.mpg", "D:\\cap\\EPz.mpg"}),
       single, windows, "output would replace input: d:\\CAP\\epZ.mpg"},
      {"the first of several outputs over inputs",
       Inputs(kInputNames, "D:\\cap", "",
              {"D:\\x\\z.mpg", "D:\\cap\\b.mpg", "D:\\cap\\a.mpg"}),
       single, windows, "output would replace input: D:\\cap\\b.mpg"},
      {"two outputs over one another come before one over an input",
       Inputs(kInputNames, "D:\\cap", "",
              {"D:\\cap\\a.mpg", "D:\\x\\b.mpg", "D:\\y\\b.mpg"}),
       single, windows, "same output twice: D:\\cap\\b.mpg"},
      {"a numbered output over an input, counted from the start number",
       Inputs(kNumbered, "D:\\cap", "ep",
              {"D:\\cap\\ep6.avi", "D:\\cap\\x.mpg"}, "5"),
       single, windows, "output would replace input: D:\\cap\\ep6.avi"},
      {"numbered outputs below the start number",
       Inputs(kNumbered, "D:\\cap", "ep",
              {"D:\\cap\\ep1.avi", "D:\\cap\\x.mpg"}, "5"),
       single, windows, std::nullopt},
      {"\"/\" and \"\\\" are one separator",
       Inputs(kInputNames, "D:\\cap", "", {"D:/cap/a.mpg"}), single, windows,
       "output would replace input: D:\\cap\\a.mpg"},
      {"under Wine Z: is the root",
       Inputs(kInputNames, "Z:\\home\\me", "", {"/home/me/a.mpg"}), single,
       wine, "output would replace input: Z:\\home\\me\\a.mpg"},
      {"under Wine z: in lower case too",
       Inputs(kInputNames, "z:\\out", "", {"/out/a.mpg"}), single, wine,
       "output would replace input: z:\\out\\a.mpg"},
      {"on Windows Z: is a drive like any other",
       Inputs(kInputNames, "Z:\\home\\me", "", {"/home/me/a.mpg"}), single,
       windows, std::nullopt},
      {"under Wine Z: without a separator is no root",
       Inputs(kInputNames, "out", "", {"Z:out\\a.mpg"}), single, wine,
       std::nullopt},
      // 0x83 0x41 and 0x83 0x61 are two katakana; folded as ASCII they
      // would be one.
      {"a Shift-JIS second byte that is a letter",
       Inputs(kInputNames, "E:\\out", "",
              {"D:\\1\\\x83\x41.mpg", "D:\\2\\\x83\x61.mpg"}),
       cp932, windows, std::nullopt},
      {"the same bytes as single bytes are letters",
       Inputs(kInputNames, "E:\\out", "",
              {"D:\\1\\\x83\x41.mpg", "D:\\2\\\x83\x61.mpg"}),
       single, windows, "same output twice: E:\\out\\\x83\x61.mpg"},
      // E:\表\a.mpg: 0x95 0x5C is one character, not 0x95 and a separator.
      {"a Shift-JIS second byte that is a backslash",
       Inputs(kInputNames, "E:\\\x95\x5C", "", {"E:\\\x95/\\a.mpg"}), cp932,
       windows, std::nullopt},
      {"the same bytes as single bytes hold a separator",
       Inputs(kInputNames, "E:\\\x95\x5C", "", {"E:\\\x95/\\a.mpg"}), single,
       windows, "output would replace input: E:\\\x95\x5C\\a.mpg"},
      {"a Shift-JIS name over the same name in its folder",
       Inputs(kInputNames, "E:\\\x95\x5C", "", {"e:\\\x95\x5C\\A.mpg"}), cp932,
       windows, "output would replace input: E:\\\x95\x5C\\A.mpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef _WIN32
    // Names as given are text of the system's code page here, and their
    // letters are read in it: bytes beyond ASCII mean what a case says of
    // them only where that code page is the case's.
    if (!IsAscii(c.inputs) && (&c.code_page == &cp932) != (GetACP() == 932)) {
      // On a system with code page 1252 this leaves out the Shift-JIS cases with bytes beyond
      // ASCII and keeps the single-byte ones; with 932 it is the other way round. Cases written
      // wholly in ASCII run on every system.
      continue;
    }
#endif
    EXPECT_EQ(
        ConflictCheck(c.inputs, EncoderText::AsGiven(c.code_page), c.host),
        c.failed);
  }
}

// A long list fills the check's tables: a name is found past the slots
// that others took first, and only an equal name is one.
TEST(ConflictCheckTest, FindsTheOneCollisionInALongList) {
  std::vector<std::string> names;
  for (int i = 0; i < 20000; ++i) {
    // Every name is different, so the list alone has no conflict, and whatever a case below
    // reports must come from the one name it appends.
    names.push_back("D:\\cap\\take " + std::to_string(i) + ".mpg");
  }
  struct Case {
    const char* what;
    JobListInputs inputs;
    std::optional<std::string> failed;
  };
  // Copies the list before appending, so each case starts from the same 20000 names and no case
  // sees the name added for another.
  auto with_last = [&names](const std::string& last) {
    std::vector<std::string> list = names;
    list.push_back(last);
    return list;
  };
  // In the second case the appended job lies on another drive, but its output goes to the common
  // folder and meets that of job 1 once letter case is folded. In the third, numbering starts at
  // 1, so job 12345 writes "take 12345.avi" and meets the appended input. The other inputs end in
  // ".mpg" and cannot match an ".avi" output.
  const Case cases[] = {
      {"no two names alike", Inputs(kInputNames, "E:\\out", "", names),
       std::nullopt},
      {"the last name repeats the first in other letter case",
       Inputs(kInputNames, "E:\\out", "", with_last("F:\\TAKE 0.MPG")),
       "same output twice: E:\\out\\TAKE 0.MPG"},
      {"an output half way down is the last input",
       Inputs(kNumbered, "D:\\cap", "take ",
              with_last("D:\\CAP\\Take 12345.AVI")),
       "output would replace input: D:\\cap\\take 12345.avi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(
        ConflictCheck(c.inputs, EncoderText::AsGiven(CodePage::SingleByte()),
                      EncoderHost::kWindows),
        c.failed);
  }
}

// Names are compared as the encoder reads them, in its code page, and the
// text names the output as the user gave it.
TEST(ConflictCheckTest, ComparesNamesInTheEncodersCodePage) {
  // The names below are UTF-8 bytes, and the conversion reads names in the locale's encoding.
  // Under another locale they would be other characters, so the expected results would not apply.
  if (CurrentLocaleCharset() != "UTF-8") GTEST_SKIP() << "values not in UTF-8";
  const EncoderText shift_jis = EncoderText::ConvertedTo(932);
  struct Case {
    const char* what;
    std::vector<std::string> inputs;
    std::optional<std::string> failed;
  };
  // The first pair ends in 0x41 and 0x61 once converted, which are "A" and "a" in ASCII; folding
  // single bytes would report a false conflict. In the second case the message holds the UTF-8
  // bytes of the name, not the 0x95 0x5C it is compared as.
  const Case cases[] = {
      // 0x83 0x41 and 0x83 0x61 once converted.
      {"two characters whose second bytes differ in letter case",
       {"/1/\xE3\x82\xA2.mpg", "/2/\xE3\x83\x82.mpg"},
       std::nullopt},
      {"one name, given in the locale's encoding",
       {"/1/\xE8\xA1\xA8.mpg", "/2/\xE8\xA1\xA8.mpg"},
       "same output twice: E:\\out\\\xE8\xA1\xA8.mpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ConflictCheck(Inputs(kInputNames, "E:\\out", "", c.inputs),
                            shift_jis, EncoderHost::kWine),
              c.failed);
  }
}

// Windows' file systems, and Wine's, tell no letter case apart beyond
// ASCII either: the names compared are those each form writes.
TEST(ConflictCheckTest, LetterCaseBeyondAsciiNamesOneFile) {
  if (CurrentLocaleCharset() != "UTF-8") GTEST_SKIP() << "values not in UTF-8";
  // The first letters are C3 89 and C3 A9 in UTF-8, and C9 and E9 in code page 1252, so folding
  // only A to Z would miss the match in either form. A hex escape takes in all hex digits after
  // it; the "t" is none, so these escapes end where they should. Keep that in mind when changing
  // the names.
  const std::string ete_upper = "\xC3\x89t\xC3\xA9.avi";           // Été.avi
  const std::string ete_lower = "\xC3\xA9t\xC3\xA9.avi";           // été.avi
  // This pair needs a code page with Cyrillic letters, hence 1251 in its case: there the first
  // letters are C2 and E2. Code page 1252 has neither, so converting to it would raise instead of
  // comparing.
  const std::string video_upper = "\xD0\x92\xD0\xB8\xD0\xB4.avi";  // Вид
  const std::string video_lower = "\xD0\xB2\xD0\xB8\xD0\xB4.avi";  // вид
  struct Case {
    const char* what;
    EncoderText text;
    std::vector<std::string> inputs;
    std::optional<std::string> failed;
  };
  // One pair of names goes through three forms, converted to 1252, written as UTF-8 and taken as
  // given, and must collide in each. The message names the second job, so it ends in the
  // lower-case spelling. The last case guards against folding too much: the grave and the acute e
  // are different letters, not two cases of one, and must stay two files.
  const Case cases[] = {
      {"in code page 1252",
       EncoderText::ConvertedTo(1252),
       {"/1/" + ete_upper, "/2/" + ete_lower},
       "same output twice: E:\\out\\" + ete_lower},
      {"in UTF-8, as the successors write",
       EncoderText::ConvertedTo(1252, ScriptText::kUtf8),
       {"/1/" + ete_upper, "/2/" + ete_lower},
       "same output twice: E:\\out\\" + ete_lower},
      {"as given",
       EncoderText::AsGiven(CodePage::SingleByte()),
       {"/1/" + ete_upper, "/2/" + ete_lower},
       "same output twice: E:\\out\\" + ete_lower},
      {"Cyrillic in code page 1251",
       EncoderText::ConvertedTo(1251),
       {"/1/" + video_upper, "/2/" + video_lower},
       "same output twice: E:\\out\\" + video_lower},
      {"letters that differ",
       EncoderText::ConvertedTo(1252),
       {"/1/" + ete_upper, "/2/\xC3\xA8t\xC3\xA9.avi"},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ConflictCheck(Inputs(kInputNames, "E:\\out", "", c.inputs),
                            c.text, EncoderHost::kWine),
              c.failed);
  }
}

TEST(ConflictCheckTest, RaisesWhatTheJobListWouldRaise) {
  const EncoderText as_given = EncoderText::AsGiven(CodePage::SingleByte());
  // Numbered names are counted from the start number, so "1x" has to be converted before there is
  // any output to compare, and the failure reaches the caller as an exception instead of a
  // conflict message.
  EXPECT_THROW(ConflictCheck(Inputs(kNumbered, "E:\\out", "", {"a.mpg"}, "1x"),
                             as_given, EncoderHost::kWindows),
               EConvertError);
  // Input names do not need the start number, so the generator refuses it.
  EXPECT_EQ(ConflictCheck(Inputs(kInputNames, "E:\\out", "", {"a.mpg"}, "1x"),
                          as_given, EncoderHost::kWindows),
            std::nullopt);
  // Returns instead of skipping because the expectations above need no particular locale and have
  // already run; a skip would mark the whole test as skipped.
  if (CurrentLocaleCharset() != "UTF-8") return;
  // One job cannot collide with another, and its output "1.avi" is plain ASCII, yet the check
  // raises: the input's name is converted as well, and code page 1252 has no such character. A
  // caller must be ready for this exception even with a single input.
  EXPECT_THROW(
      ConflictCheck(Inputs(kNumbered, "/out", "", {"/v/\xE5\x8B\x95.mpg"}),
                    EncoderText::ConvertedTo(1252), EncoderHost::kWine),
      ECodePageError);
  // WAVE DASH comes back from code page 932 as FULLWIDTH TILDE: no name is
  // written as another, so no two names collide by conversion.
  EXPECT_THROW(
      ConflictCheck(Inputs(kInputNames, "E:\\out", "",
                           {"/1/a\xE3\x80\x9C.mpg", "/2/a\xEF\xBD\x9E.mpg"}),
                    EncoderText::ConvertedTo(932), EncoderHost::kWine),
      ECodePageError);
}

}  // namespace
}  // namespace zantor

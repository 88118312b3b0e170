/*
 * Checks the job list writer by running it on small templates in a temporary folder and comparing
 * the bytes it writes with lists spelled out in the tests or stored as fixtures. Cases that should
 * succeed with plain code pages go through a helper that stores the template, runs MakeJobList and
 * reads the result back. Tests of refusals and of converted text call MakeJobList themselves,
 * because they need their own template name, text conversion or an old destination in place
 * beforehand. In those tests the template name must be set by hand. The failure tests also check
 * that the old destination survives.
 */
#include "core/job_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/string_list.h"
#include "core/encoder_text.h"
#include "core/placeholders.h"
#include "tests/support/encoder_template.h"
#include "tests/support/temp_dir.h"
#ifndef _WIN32
#include "tests/support/file_size_limit.h"
#endif

namespace zantor {
namespace {

using testing::Exists;
using testing::Fixture;
using testing::FolderNames;
using testing::ReadBytes;
using testing::WriteBytes;

const std::vector<std::string> kTwoInputs = {"D:\\cap\\a.mpg",
                                             "D:\\cap\\b.mpg"};

// Templates live in the sub-folder job and the list is written beside it as out.jobs. A clean run
// therefore leaves exactly those two names in the temporary folder, which the failure tests use to
// detect leftover temporary files.
class JobListTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    // The final slash matters: the tests append file names straight to job_dir, and the expected
    // error messages are built the same way.
    job_dir = dir / "job/";
    std::filesystem::create_directory(job_dir);
  }

  // Writes `template_bytes` as the template t.job and returns the job list
  // made from it.
  std::string Make(const std::string& template_bytes, JobListInputs inputs,
                   const CodePage& code_page = CodePage::SingleByte()) {
    WriteBytes(job_dir + "t.job", template_bytes);
    // `inputs` is a copy, so setting the name here leaves the caller's const table row untouched.
    // Rows passed to this helper can leave template_name unset.
    inputs.template_name = "t.job";
    MakeJobList(dir / "out.jobs", job_dir, inputs, regexp, code_page);
    return ReadBytes(dir / "out.jobs");
  }

  // The defaults number outputs from 1 in E:\out with the prefix ep, so a call with paths alone
  // names its first output E:\out\ep1.avi. template_name stays unset; a test that calls
  // MakeJobList directly has to fill it in.
  static JobListInputs Inputs(std::vector<std::string> paths,
                              std::string start = "1", bool sequence = true,
                              std::string folder = "E:\\out",
                              std::string prefix = "ep") {
    JobListInputs inputs;
    inputs.input_paths = PackedStrings(paths.begin(), paths.end());
    inputs.start_number = std::move(start);
    inputs.sequence = sequence;
    inputs.output_dir = std::move(folder);
    inputs.prefix = std::move(prefix);
    return inputs;
  }

  std::string job_dir;
  // GoogleTest builds a new fixture object for each test, so this is shared by the cases inside
  // one test but not between tests. The looping tests thus also run MakeJobList repeatedly with an
  // already used regexp.
  TBRegExp regexp;
};

// One template and one pair of inputs, run twice: numbered from 1, then named after the inputs
// with the counter starting at 5. The expected bytes are in fixtures, so a change to kTwoInputs or
// to the helper's default folder or prefix can make them differ.
TEST_F(JobListTest, WorkedExamplesByteForByte) {
  const std::string two_lines = ReadBytes(Fixture("job_list/two_lines.job"));
  EXPECT_EQ(Make(two_lines, Inputs(kTwoInputs, "1", true)),
            ReadBytes(Fixture("job_list/numbered.jobs")));
  EXPECT_EQ(Make(two_lines, Inputs(kTwoInputs, "5", false)),
            ReadBytes(Fixture("job_list/named.jobs")));
}

// One row of a table for Make: the template's bytes, the inputs and the whole expected file,
// header and end mark included.
struct EdgeCase {
  const char* what;
  // A std::string rather than a char pointer, so that a template can hold a NUL byte.
  std::string template_bytes;
  JobListInputs inputs;
  std::string expected;
};

// The header holds the last job's number, start + inputs - 1, not a count: start 5 without inputs
// gives 4, and start -2 with three inputs gives 0. Each job is the template's text with its line
// breaks turned into CR LF, a final break added where the last line lacks one, and then an empty
// line. So "a\nb\rc" becomes three CR LF lines plus an empty one.
TEST_F(JobListTest, Edges) {
  const EdgeCase cases[] = {
      {"no inputs", "x\r\n", Inputs({}), "// $numjobs 0\r\n// $done\r\n"},
      {"no inputs, start 5", "x\r\n", Inputs({}, "5"),
       "// $numjobs 4\r\n// $done\r\n"},
      {"empty template", "", Inputs({"a", "b"}),
       "// $numjobs 2\r\n\r\n\r\n// $done\r\n"},
      {"last template line empty", "a\r\n\r\n", Inputs({"x", "y"}),
       "// $numjobs 2\r\na\r\n\r\n\r\na\r\n\r\n\r\n// $done\r\n"},
      {"LF and CR breaks and no final break", "a\nb\rc", Inputs({"x"}),
       "// $numjobs 1\r\na\r\nb\r\nc\r\n\r\n// $done\r\n"},
      {"NUL ends the template", std::string("a\r\n\0b\r\n", 7), Inputs({"x"}),
       "// $numjobs 1\r\na\r\n\r\n// $done\r\n"},
      {"negative start", "%cnt%", Inputs({"x", "y", "z"}, "-2"),
       "// $numjobs 0\r\n-2\r\n\r\n-1\r\n\r\n0\r\n\r\n// $done\r\n"},
      {"blanks before the start number", "%cnt%", Inputs({"x"}, "  7"),
       "// $numjobs 7\r\n7\r\n\r\n// $done\r\n"},
      {"hexadecimal start number", "%cnt%", Inputs({"x"}, "$10"),
       "// $numjobs 16\r\n16\r\n\r\n// $done\r\n"},
      {"no placeholder", "same\r\n", Inputs({"x", "y"}),
       "// $numjobs 2\r\nsame\r\n\r\nsame\r\n\r\n// $done\r\n"},
      {"placeholders repeated, other case untouched",
       "%cnt%%cnt% %CNT% %cnt\r\n%cnt%", Inputs({"x"}, "3"),
       "// $numjobs 3\r\n33 %CNT% %cnt\r\n3\r\n\r\n// $done\r\n"},
      {"folder with a final backslash", "%savefile1% %savefile2%",
       Inputs({"x"}, "3", true, "E:\\out\\"),
       "// $numjobs 3\r\nE:\\out\\\\ep3.avi E:\\\\out\\\\\\\\ep3.avi\r\n\r\n// "
       "$done\r\n"},
      {"blank output folder and empty prefix", "%savefile1%",
       Inputs({"x"}, "1", true, " ", ""),
       "// $numjobs 1\r\n \\1.avi\r\n\r\n// $done\r\n"},
      {"names from inputs keep the extension", "%savefile1%",
       Inputs({"D:\\cap\\clip.mpg"}, "1", false, "E:\\out", "x_"),
       "// $numjobs 1\r\nE:\\out\\x_clip.mpg\r\n\r\n// $done\r\n"},
      {"POSIX input path", "%openfile2%|%savefile1%",
       Inputs({"/home/u/clip.mpg"}, "1", false, "/out"),
       "// $numjobs 1\r\n/home/u/clip.mpg|/out\\epclip.mpg\r\n\r\n// "
       "$done\r\n"},
      {"double quotes are escaped inside script strings",
       "%openfile1%|%openfile2%|%savefile2%",
       Inputs({"/m/say \"hi\".avi"}, "1", false, "/o\"ut"),
       "// $numjobs 1\r\n/m/say \"hi\".avi|/m/say "
       "\\\"hi\\\".avi|/o\\\"ut\\\\epsay \\\"hi\\\".avi\r\n\r\n// $done\r\n"},
  };
  for (const EdgeCase& c : cases) {
    EXPECT_EQ(Make(c.template_bytes, c.inputs), c.expected) << c.what;
  }
}

// In Shift-JIS the second byte of this character has the same value as a backslash. The second
// input ends in that byte, so a search by bytes would find an empty file name there, while
// stepping by characters finds the whole character after D:\cap\.
TEST_F(JobListTest, ShiftJisPathsWhoseSecondByteIsABackslash) {
  const std::string hyo = "\x95\x5C";  // "表"
  // Names are taken from the inputs rather than numbered, so that a wrong split between folder and
  // file name would show up in the output path.
  JobListInputs inputs =
      Inputs({"D:\\" + hyo + "\\a.avi", "D:\\cap\\" + hyo}, "1", false);
  const std::string out =
      Make("%openfile1%|%savefile1%|%openfile2%", inputs, CodePage::Cp932());
  // The file name is taken after the last real backslash, never inside a
  // character; doubling works on bytes, as the encoder's script strings do.
  EXPECT_EQ(out,
            "// $numjobs 2\r\n"
            "D:\\" +
                hyo +
                "\\a.avi|E:\\out\\epa.avi|D:\\\\\x95\\\\\\\\a.avi\r\n\r\n"
                "D:\\cap\\" +
                hyo + "|E:\\out\\ep" + hyo +
                "|D:\\\\cap\\\\\x95\\\\\r\n\r\n"
                "// $done\r\n");
}

// The token stands for the input's folder without its final backslash, and the usual joining
// backslash follows. D:\cap\a.mpg gives D:\cap, then D:\cap\ep1.avi. For C:\a.mpg the folder is
// C:, which still ends up as C:\ep1.avi, but for /a.mpg the root slash is kept, giving /\ep1.avi.
// An input without a folder contributes nothing, so the path begins with the joining backslash.
TEST_F(JobListTest, InputDirPutsEachOutputInItsInputsFolder) {
  const std::string hyo = "\x95\x5C";  // "表", its second byte a backslash
  struct Case {
    const char* what;
    std::string folder;
    std::string input;
    bool sequence;
    std::string output;
  };
  const Case cases[] = {
      {"beside the input", "%inputdir%", "D:\\cap\\a.mpg", true,
       "D:\\cap\\ep1.avi"},
      {"a sub-folder there", "%inputdir%\\enc", "D:\\cap\\a.mpg", false,
       "D:\\cap\\enc\\epa.mpg"},
      {"twice, and text around it", "X%inputdir%-%inputdir%", "D:\\c\\a.mpg",
       true, "XD:\\c-D:\\c\\ep1.avi"},
      {"a POSIX input", "%inputdir%\\enc", "/home/me/v/a.mpg", true,
       "/home/me/v\\enc\\ep1.avi"},
      {"an input in a drive's root", "%inputdir%", "C:\\a.mpg", true,
       "C:\\ep1.avi"},
      {"an input in the POSIX root", "%inputdir%", "/a.mpg", true,
       "/\\ep1.avi"},
      {"an input without a folder", "%inputdir%", "a.mpg", true, "\\ep1.avi"},
      {"a folder ending in a double-byte character", "%inputdir%",
       "D:\\" + hyo + "\\a.mpg", true, "D:\\" + hyo + "\\ep1.avi"},
      {"letter case counts", "%INPUTDIR%", "D:\\cap\\a.mpg", true,
       "%INPUTDIR%\\ep1.avi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const JobListInputs inputs = Inputs({c.input}, "1", c.sequence, c.folder);
    // The name is checked both from OutputName directly and as it arrives in a written list, so
    // the two routes must agree. The number 1 passed here has to match the start number given to
    // Inputs above.
    EXPECT_EQ(OutputName(inputs, c.input, 1, CodePage::Cp932()), c.output);
    EXPECT_EQ(Make("%savefile1%", inputs, CodePage::Cp932()),
              "// $numjobs 1\r\n" + c.output + "\r\n\r\n// $done\r\n");
  }
}

// The header for three inputs is 2147483647 + 3 - 1 = 2147483649, so the counter and the header
// both need more than 32 bits.
TEST_F(JobListTest, CounterGoesOnPastTheLargest32BitNumber) {
  EXPECT_EQ(Make("%cnt% %savefile1%", Inputs({"a", "b", "c"}, "2147483647")),
            "// $numjobs 2147483649\r\n"
            "2147483647 E:\\out\\ep2147483647.avi\r\n\r\n"
            "2147483648 E:\\out\\ep2147483648.avi\r\n\r\n"
            "2147483649 E:\\out\\ep2147483649.avi\r\n\r\n"
            "// $done\r\n");
  // The lower end as well: without inputs the header is start - 1, one below the smallest 32-bit
  // number.
  EXPECT_EQ(Make("x", Inputs({}, "-2147483648")),
            "// $numjobs -2147483649\r\n// $done\r\n");
}

// A value is inserted once: a "%" is a legal character of a file name,
// and a placeholder's token in a name must reach the encoder as it is.
TEST_F(JobListTest, ValuesHoldingPlaceholderTokensReachTheListAsTheyAre) {
  const std::string every = "%openfile1%|%savefile1%|%openfile2%|%cnt%";
  // The row whose values would form a token shows why a finished job must not be scanned again.
  // With input n, "%c%openfile1%t%" turns into "%cnt%", which has to stay as it is; replacing
  // %cnt% in a later pass over the result would turn it into 1.
  const EdgeCase cases[] = {
      {"%cnt% in an input, numbered", every, Inputs({"C:\\in\\%cnt%.mpg"}, "7"),
       "// $numjobs 7\r\nC:\\in\\%cnt%.mpg|E:\\out\\ep7.avi|"
       "C:\\\\in\\\\%cnt%.mpg|7\r\n\r\n// $done\r\n"},
      {"%cnt% in an input, names from inputs", "%savefile1%|%cnt%",
       Inputs({"C:\\in\\%cnt%.mpg"}, "7", false),
       "// $numjobs 7\r\nE:\\out\\ep%cnt%.mpg|7\r\n\r\n// $done\r\n"},
      {"%savefile2% in an input", every,
       Inputs({"C:\\in\\%savefile2% x.mpg"}, "7"),
       "// $numjobs 7\r\nC:\\in\\%savefile2% x.mpg|E:\\out\\ep7.avi|"
       "C:\\\\in\\\\%savefile2% x.mpg|7\r\n\r\n// $done\r\n"},
      {"an input holding its own placeholders", every,
       Inputs({"D:\\%openfile1%%openfile2%.avi"}, "1", false, "E:\\out",
              "%savefile1%"),
       "// $numjobs 1\r\nD:\\%openfile1%%openfile2%.avi|"
       "E:\\out\\%savefile1%%openfile1%%openfile2%.avi|"
       "D:\\\\%openfile1%%openfile2%.avi|1\r\n\r\n// $done\r\n"},
      {"%cnt% in the folder and the prefix", "%savefile1%|%savefile2%",
       Inputs({"a"}, "7", true, "C:\\100%cnt%", "%cnt%"),
       "// $numjobs 7\r\nC:\\100%cnt%\\%cnt%7.avi|"
       "C:\\\\100%cnt%\\\\%cnt%7.avi\r\n\r\n// $done\r\n"},
      {"%openfile1% in the prefix, names from inputs", "%savefile1%",
       Inputs({"D:\\a.mpg"}, "1", false, "E:\\out", "%openfile1%"),
       "// $numjobs 1\r\nE:\\out\\%openfile1%a.mpg\r\n\r\n// $done\r\n"},
      {"a % alone and tokens side by side", "%openfile1%%cnt%",
       Inputs({"%%cnt%%cnt%%"}, "3"),
       "// $numjobs 3\r\n%%cnt%%cnt%%3\r\n\r\n// $done\r\n"},
      {"values that would form a token with the template's text",
       "%c%openfile1%t% %%savefile1%nt%", Inputs({"n"}, "1", true, "c", ""),
       "// $numjobs 1\r\n%cnt% %c\\1.avint%\r\n\r\n// $done\r\n"},
      {"the end of a value and the start of the next", "%openfile1%%cnt%",
       Inputs({"a%"}, "1"), "// $numjobs 1\r\na%1\r\n\r\n// $done\r\n"},
  };
  for (const EdgeCase& c : cases) {
    EXPECT_EQ(Make(c.template_bytes, c.inputs), c.expected) << c.what;
  }
}

#ifndef _WIN32  // values in the locale's UTF-8, converted as under Wine
// For the encoder's successors a name reaches each call in the form that
// call reads: UTF-8 in the strings of Open(name, "", 0) and the Save
// calls, the ANSI code page in the old Open form and the comment lines.
TEST_F(JobListTest, SuccessorsReadTheirFileCallsInUtf8) {
  const std::string successor_template =
      "// $input \"%openfile1%\"\r\n"
      "VirtualDub.Open(\"%openfile2%\",\"\",0);\r\n"
      "VirtualDub.SaveAVI(\"%savefile2%\");\r\n";
  // The second argument is 0 instead of an empty string, so the Open string is read in the code
  // page while SaveAVI still takes UTF-8. One list then holds the same name in two encodings: \xE9
  // in Open and \xC3\xA9 in SaveAVI.
  const std::string old_form_template =
      "VirtualDub.Open(\"%openfile2%\",0,0);\r\n"
      "VirtualDub.SaveAVI(\"%savefile2%\");\r\n";
  // The output shown on a comment line, for an input of plain ASCII: each
  // form has its own output folder.
  const std::string output_comment_template =
      "// $output \"%savefile1%\"\r\n"
      "VirtualDub.Open(\"%openfile2%\",\"\",0);\r\n"
      "VirtualDub.SaveAVI(\"%savefile2%\");\r\n";
  const std::string cafe_utf8 = "caf\xC3\xA9";
  const std::string hyo_utf8 = "\xE8\xA1\xA8";  // 表, 0x95 0x5C in Shift-JIS
  // Code page 1252 has the ó (0xF3) but neither the first nor the last letter, so a comment line
  // shows "?", 0xF3, "d", "?". The d is written as \x64 because a plain d would be taken as a
  // further digit of the hex escape before it; the expected texts split their literals after \xF3
  // for the same reason.
  const std::string lodz_utf8 = "\xC5\x81\xC3\xB3\x64\xC5\xBA";  // Łódź
  struct Case {
    const char* what;
    // A reference, and one row binds it to the temporary returned by substr. Brace initialisation
    // of the aggregate keeps that temporary alive as long as the array; giving Case a constructor
    // that takes the text by reference would end its life too early.
    const std::string& template_text;
    int code_page;
    ScriptText script_text;
    std::string name;  // the input's name, in UTF-8
    // The job's text alone; the loop adds the header, the empty line after the job and the end
    // mark.
    std::string expected;
    // Kept last, so that rows for the usual folder can leave it out.
    std::string folder = "E:\\out";  // the output folder, in UTF-8
  } cases[] = {
      {"successor, ASCII name, Western output folder at 1252",
       output_comment_template, 1252, ScriptText::kUtf8, "ep1",
       "// $output \"E:\\caf\xE9\\x_ep1.mpg\"\r\n"
       "VirtualDub.Open(\"D:\\\\ep1.mpg\",\"\",0);\r\n"
       "VirtualDub.SaveAVI(\"E:\\\\" +
           cafe_utf8 + "\\\\x_ep1.mpg\");\r\n",
       "E:\\" + cafe_utf8},
      {"successor, ASCII name, output folder 1252 cannot hold",
       output_comment_template, 1252, ScriptText::kUtf8, "ep1",
       "// $output \"E:\\?\xF3"
       "d?\\x_ep1.mpg\"\r\n"
       "VirtualDub.Open(\"D:\\\\ep1.mpg\",\"\",0);\r\n"
       "VirtualDub.SaveAVI(\"E:\\\\" +
           lodz_utf8 + "\\\\x_ep1.mpg\");\r\n",
       "E:\\" + lodz_utf8},
      {"successor, Western name at 1252", successor_template, 1252,
       ScriptText::kUtf8, cafe_utf8,
       "// $input \"D:\\caf\xE9.mpg\"\r\n"
       "VirtualDub.Open(\"D:\\\\" +
           cafe_utf8 +
           ".mpg\",\"\",0);\r\n"
           "VirtualDub.SaveAVI(\"E:\\\\out\\\\x_" +
           cafe_utf8 + ".mpg\");\r\n"},
      {"successor, old Open form at 1252", old_form_template, 1252,
       ScriptText::kUtf8, cafe_utf8,
       "VirtualDub.Open(\"D:\\\\caf\xE9.mpg\",0,0);\r\n"
       "VirtualDub.SaveAVI(\"E:\\\\out\\\\x_" +
           cafe_utf8 + ".mpg\");\r\n"},
      {"successor, Japanese name at 932", successor_template, 932,
       ScriptText::kUtf8, hyo_utf8,
       "// $input \"D:\\\x95\x5C.mpg\"\r\n"
       "VirtualDub.Open(\"D:\\\\" +
           hyo_utf8 +
           ".mpg\",\"\",0);\r\n"
           "VirtualDub.SaveAVI(\"E:\\\\out\\\\x_" +
           hyo_utf8 + ".mpg\");\r\n"},
      {"successor, Japanese name at 1252 where only UTF-8 calls take it",
       old_form_template.substr(old_form_template.find("VirtualDub.Save")),
       1252, ScriptText::kUtf8, hyo_utf8,
       "VirtualDub.SaveAVI(\"E:\\\\out\\\\x_" + hyo_utf8 + ".mpg\");\r\n"},
      {"successor, Japanese name at 1252: the comment line shows \"?\"",
       successor_template, 1252, ScriptText::kUtf8, hyo_utf8 + " ep1",
       "// $input \"D:\\? ep1.mpg\"\r\n"
       "VirtualDub.Open(\"D:\\\\" +
           hyo_utf8 +
           " ep1.mpg\",\"\",0);\r\n"
           "VirtualDub.SaveAVI(\"E:\\\\out\\\\x_" +
           hyo_utf8 + " ep1.mpg\");\r\n"},
      {"the encoder itself: the ANSI code page everywhere", successor_template,
       932, ScriptText::kAnsi, hyo_utf8,
       "// $input \"D:\\\x95\x5C.mpg\"\r\n"
       "VirtualDub.Open(\"D:\\\\\x95\x5C\x5C.mpg\",\"\",0);\r\n"
       "VirtualDub.SaveAVI(\"E:\\\\out\\\\x_\x95\x5C\x5C.mpg\");\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(job_dir + "t.job", c.template_text);
    // With numbering off, the output is x_ plus the input's file name, so the name under test
    // reaches the Save call as well as the Open call.
    JobListInputs inputs =
        Inputs({"D:\\" + c.name + ".mpg"}, "1", false, c.folder, "x_");
    inputs.template_name = "t.job";
    MakeJobList(dir / "out.jobs", job_dir, inputs, regexp,
                EncoderText::ConvertedTo(c.code_page, c.script_text));
    EXPECT_EQ(ReadBytes(dir / "out.jobs"),
              "// $numjobs 1\r\n" + c.expected + "\r\n// $done\r\n");
  }
}

// Where the encoder reads a name in its code page and that cannot hold it,
// the list is refused, naming the file; on a comment line alone the name
// is shown with "?" and refused nowhere.
TEST_F(JobListTest, ANameTheCodePageCannotHoldIsRefusedOutsideCommentLines) {
  const std::string lodz = "\xC5\x81\xC3\xB3\x64\xC5\xBA";  // Łódź
  WriteBytes(job_dir + "t.job", testing::kEncoderTemplate);
  // Here the name stands on a comment line alone, the one place where a "?" may replace a
  // character. The other template is the one expected to be refused.
  WriteBytes(job_dir + "c.job", "// $input \"%openfile1%\"\r\n");
  for (const char* template_name : {"t.job", "c.job"}) {
    SCOPED_TRACE(template_name);
    WriteBytes(dir / "out.jobs", "old");
    JobListInputs inputs = Inputs({"D:\\" + lodz + ".avi"});
    inputs.template_name = template_name;
    const EncoderText western = EncoderText::ConvertedTo(1252);
    // template_name is a char pointer, so it is wrapped in a std::string to compare the text; a
    // bare == would compare addresses.
    if (std::string(template_name) == "c.job") {
      MakeJobList(dir / "out.jobs", job_dir, inputs, regexp, western);
      EXPECT_EQ(ReadBytes(dir / "out.jobs"),
                "// $numjobs 1\r\n// $input \"D:\\?\xF3"
                "d?.avi\"\r\n\r\n"
                "// $done\r\n");
      continue;
    }
    try {
      MakeJobList(dir / "out.jobs", job_dir, inputs, regexp, western);
      // ADD_FAILURE lets the test go on, unlike FAIL, so the destination is still checked below
      // and the next template still runs.
      ADD_FAILURE() << "no error";
    } catch (const ECodePageError& error) {
      EXPECT_EQ(std::string(error.what()),
                "\"D:\\" + lodz +
                    ".avi\" cannot be written in the encoder's code page 1252");
    }
    // The refusal has to come before the destination is replaced, so the bytes stored at the start
    // of the loop must still be there.
    EXPECT_EQ(ReadBytes(dir / "out.jobs"), "old");
  }
}

TEST_F(JobListTest, NamesASuccessorCannotReadAreRefused) {
  // The template holds a Save call alone, so the name is needed in UTF-8 and the limits of code
  // page 1252 play no part in these refusals.
  WriteBytes(job_dir + "t.job", "VirtualDub.SaveAVI(\"%savefile2%\");\r\n");
  // Above U+FFFF, so UTF-8 needs four bytes for it. The other row has the opposite problem: a lone
  // 0xE9 followed by a dot is not a complete UTF-8 sequence.
  const std::string emoji = "\xF0\x9F\x8E\xAC";  // U+1F3AC
  const struct {
    const char* what;
    std::string name;
    std::string message;
  } cases[] = {
      {"beyond the Basic Multilingual Plane", "D:\\" + emoji + ".mpg",
       "\"D:\\" + emoji +
           ".mpg\" holds a character beyond the Basic Multilingual Plane, "
           "which the encoder's UTF-8 reader cannot read"},
      {"not valid in the locale's UTF-8", "D:\\caf\xE9.mpg",
       "\"D:\\caf\xE9.mpg\" is not valid text in the system's encoding"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / "out.jobs", "old");
    // Naming after the input puts the refused characters into the output path, the one value this
    // template asks for. The expected messages nevertheless quote the input path and not the
    // output made from it.
    JobListInputs inputs = Inputs({c.name}, "1", false);
    inputs.template_name = "t.job";
    try {
      MakeJobList(dir / "out.jobs", job_dir, inputs, regexp,
                  EncoderText::ConvertedTo(1252, ScriptText::kUtf8));
      ADD_FAILURE() << "no error";
    } catch (const ECodePageError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << error.what();
    }
    EXPECT_EQ(ReadBytes(dir / "out.jobs"), "old");
  }
}
#endif

// Failures before the save leave an existing destination as it was and name
// what failed.
TEST_F(JobListTest, FailuresBeforeWritingKeepTheDestination) {
  WriteBytes(job_dir + "t.job", "%openfile1%\r\n");
  struct FailCase {
    const char* what;
    JobListInputs inputs;
    std::string message_part;
  };
  JobListInputs missing_template = Inputs({"a"});
  missing_template.template_name = "gone.job";
  // Its template_name is left unset on purpose: the path in the expected message is then job_dir
  // with nothing after it.
  JobListInputs no_template = Inputs({"a"});
  // A blank after the number is refused, although blanks before it are accepted, as the start "
  // 7" in Edges shows.
  JobListInputs bad_start = Inputs({"a"}, "1 ");
  bad_start.template_name = "t.job";
  // The line break is in the second input, so checking just the first one would not be enough to
  // pass.
  JobListInputs line_break = Inputs({"a", "b\nc"});
  line_break.template_name = "t.job";
  // The explicit length 3 keeps the NUL and the q after it; a plain literal would give the
  // harmless prefix p.
  JobListInputs nul_prefix =
      Inputs({"a"}, "1", true, "E:\\out", std::string("p\0q", 3));
  nul_prefix.template_name = "t.job";
  JobListInputs cr_folder = Inputs({"a"}, "1", true, "E:\\o\rut");
  cr_folder.template_name = "t.job";
  JobListInputs ctrl_z_input = Inputs({"a", "b\x1A.mpg"});
  ctrl_z_input.template_name = "t.job";
  JobListInputs ctrl_z_prefix = Inputs({"a"}, "1", true, "E:\\out", "p\x1A");
  ctrl_z_prefix.template_name = "t.job";
  // Parts of messages, not whole ones. Control bytes are expected in visible form: a line feed as
  // \n, NUL as \0, a carriage return as \r and 0x1A as ^Z.
  const FailCase cases[] = {
      {"missing template", missing_template, "\"" + job_dir + "gone.job\""},
      {"no template chosen", no_template, "\"" + job_dir + "\""},
      {"start number with a blank after it", bad_start,
       "'1 ' is not a valid integer value"},
      {"line break in an input", line_break, "\"b\\nc\""},
      {"NUL in the prefix", nul_prefix, "\"p\\0q\""},
      {"CR in the folder", cr_folder, "\"E:\\o\\rut\""},
      {"Ctrl-Z in an input", ctrl_z_input,
       "The input file name \"b^Z.mpg\" holds the byte Ctrl-Z (0x1A), which "
       "ends a job list for the encoder"},
      {"Ctrl-Z in the prefix", ctrl_z_prefix, "The prefix \"p^Z\""},
  };
  for (const FailCase& c : cases) {
    WriteBytes(dir / "out.jobs", "old");
    try {
      MakeJobList(dir / "out.jobs", job_dir, c.inputs, regexp,
                  CodePage::SingleByte());
      ADD_FAILURE() << c.what << ": no error";
    } catch (const Exception& error) {
      EXPECT_NE(std::string(error.what()).find(c.message_part),
                std::string::npos)
          << c.what << ": " << error.what();
    }
    EXPECT_EQ(ReadBytes(dir / "out.jobs"), "old") << c.what;
    // Besides the old bytes, the folder's contents are compared, so a temporary file left beside
    // the destination would fail the case.
    EXPECT_EQ(FolderNames(dir.path()),
              (std::vector<std::string>{"job", "out.jobs"}))
        << c.what;
  }
}

TEST_F(JobListTest, DestinationInAMissingFolderNamesIt) {
  WriteBytes(job_dir + "t.job", "x");
  JobListInputs inputs = Inputs({"a"});
  inputs.template_name = "t.job";
  // The folder none is not created by the test. The message has to contain this full path, so that
  // the user can tell which destination failed.
  const std::string destination = dir / "none/out.jobs";
  try {
    MakeJobList(destination, job_dir, inputs, regexp);
    FAIL() << "wrote into a missing folder";
  } catch (const EFCreateError& error) {
    EXPECT_NE(std::string(error.what()).find(destination), std::string::npos);
  }
}

#ifndef _WIN32  // POSIX only: fork and setrlimit
// A disk that fills up half way (here a file-size limit) leaves the old job
// list exactly as it was and no temporary file behind.
TEST_F(JobListTest, WriteFailureHalfWayKeepsTheOldList) {
  // Each job takes 1000 filler bytes, the 8 of D:\a.avi and two CR LF pairs, 1012 in all. With 500
  // inputs that is over 506000 bytes, well past the limit of 200000, so writing fails after part
  // of the list is out. A shorter template or fewer inputs could let the run succeed.
  WriteBytes(job_dir + "t.job", std::string(1000, 'x') + "%openfile1%\r\n");
  WriteBytes(dir / "out.jobs", "old list");
  JobListInputs inputs = Inputs(std::vector<std::string>(500, "D:\\a.avi"));
  inputs.template_name = "t.job";
  // The work runs in a forked child, whose memory changes do not come back to the parent, so the
  // outcome is passed on as an exit status. The files are on disk and can be checked by the parent
  // afterwards.
  const int status = testing::ExitStatusUnderFileSizeLimit(200000, [&] {
    try {
      MakeJobList(dir / "out.jobs", job_dir, inputs, regexp);
    } catch (const EInOutError&) {
      // A value of its own for the expected write error, distinct from the 0 returned when the
      // list was written without one.
      return 42;
    }
    return 0;
  });
  EXPECT_EQ(status, 42) << "the write must fail with a write error";
  EXPECT_EQ(ReadBytes(dir / "out.jobs"), "old list");
  EXPECT_EQ(FolderNames(dir.path()),
            (std::vector<std::string>{"job", "out.jobs"}));
}
#endif

}  // namespace
}  // namespace zantor

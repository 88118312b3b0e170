// A long job list, byte for byte against one built the plain way: many
// times the writer's buffer, and inputs whose folders change from one job
// to the next, so that every value's script form is made afresh as often
// as it is reused.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/bregexp.h"
#include "base/text.h"
#include "core/job_list.h"
#include "core/placeholders.h"
#include "tests/support/temp_dir.h"

namespace zantor {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

constexpr char kTemplate[] =
    "// $job \"Job %cnt%\"\r\n"
    "// $input \"%openfile1%\"\r\n"
    "// $output \"%savefile1%\"\r\n"
    "VirtualDub.Open(\"%openfile2%\",0,0);\r\n"
    "VirtualDub.SaveAVI(\"%savefile2%\");\r\n"
    "// $endjob\r\n";

// Backslashes doubled by the substitution, then double quotes escaped.
std::string ScriptForm(std::string path, TBRegExp& regexp) {
  regexp.Subst("s/\\\\/\\\\\\\\/g", path);
  std::string form;
  for (char c : path) {
    if (c == '"') form += '\\';
    form += c;
  }
  return form;
}

// Where `a` and `b` first differ; npos when they are equal.
size_t FirstDifference(const std::string& a, const std::string& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return i;
  }
  return a.size() == b.size() ? std::string::npos : common;
}

// The job list as the plain steps make it: every job the template's text
// with each placeholder replaced in turn.
std::string PlainJobList(const JobListInputs& inputs, const CodePage& cp,
                         TBRegExp& regexp) {
  const int64_t start = StrToInt(inputs.start_number);
  std::string list =
      "// $numjobs " +
      IntToStr(start + static_cast<int64_t>(inputs.input_paths.size()) - 1) +
      "\r\n";
  int64_t number = start;
  for (std::string_view given : inputs.input_paths) {
    const std::string input(given);
    const std::string output = OutputName(inputs, input, number, cp);
    std::string job = kTemplate;
    ReplaceAll(job, kOpenFile1, input, cp);
    ReplaceAll(job, kSaveFile1, output, cp);
    ReplaceAll(job, kOpenFile2, ScriptForm(input, regexp), cp);
    ReplaceAll(job, kSaveFile2, ScriptForm(output, regexp), cp);
    ReplaceAll(job, kCnt, IntToStr(number), cp);
    list += job + "\r\n";
    ++number;
  }
  return list + "// $done\r\n";
}

TEST(LongJobListTest, EqualsThePlainStepsWhereFoldersComeAndGo) {
  testing::TempDir dir;
  WriteBytes(dir / "t.job", kTemplate);
  // Folders in runs and alone; a double quote, Shift-JIS characters whose
  // second byte is 0x5C, and a name with no folder at all.
  const std::vector<std::string> folders = {"D:\\capture\\",
                                            "D:\\capture\\",
                                            "D:\\capture\\",
                                            "E:\\say \"hi\"\\",
                                            "D:\\\x95\x5c\\",
                                            "D:\\capture\\",
                                            "",
                                            "\\\\server\\share\\",
                                            "D:\\\x95\x5c\\\x95\x5c\\"};
  const std::vector<std::string> names = {"a.mpg", "b \"c\".mpg",
                                          "\x95\x5c.mpg", "d"};
  JobListInputs inputs;
  inputs.template_name = "t.job";
  inputs.start_number = "98";
  inputs.prefix = "\x95\x5c-";
  for (size_t k = 0; k < 24000; ++k) {
    inputs.input_paths.push_back(folders[k % folders.size()] +
                                 names[k % names.size()] + std::to_string(k));
  }
  TBRegExp regexp;
  for (const char* output_dir : {"F:\\out", "F:\\\"q\"\\\x95\x5c"}) {
    for (bool sequence : {true, false}) {
      SCOPED_TRACE(std::string(output_dir) + (sequence ? " numbered" : ""));
      inputs.output_dir = output_dir;
      inputs.sequence = sequence;
      MakeJobList(dir / "out.jobs", dir.path(), inputs, regexp,
                  CodePage::Cp932());
      const std::string expected =
          PlainJobList(inputs, CodePage::Cp932(), regexp);
      ASSERT_GT(expected.size(), size_t{4} << 20) << "shorter than meant";
      const std::string written = ReadBytes(dir / "out.jobs");
      const size_t differ = FirstDifference(written, expected);
      EXPECT_EQ(differ, std::string::npos)
          << "written: " << written.substr(differ == 0 ? 0 : differ - 40, 80)
          << "\nplain:   "
          << expected.substr(differ == 0 ? 0 : differ - 40, 80);
    }
  }
}

}  // namespace
}  // namespace zantor

#include "core/job_list_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zantor {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(DecodeScriptStringTest, DecodesTheEscapesTheEncoderReads) {
  struct Case {
    std::string text;  // after the opening quote
    std::string bytes;
  };
  const Case cases[] = {
      {"D:\\\\cap\\\\a.avi\");", "D:\\cap\\a.avi"},
      {"say \\\"hi\\\"\"", "say \"hi\""},
      {"\\a\\b\\f\\n\\r\\t\\v\"", "\a\b\f\n\r\t\v"},
      {"\\x41\\x4a\\xe9\"", "AJ\xe9"},
      // \x takes exactly two hex digits; with fewer it is a plain x.
      {"\\x4\"", "x4"},
      {"\\x4g\"", "x4g"},
      {"\\x414\"", "A4"},
      // Any other escaped byte stands for itself, a Shift-JIS second byte
      // 0x5C among them.
      {"\\q\\\x95\\\\\"", "q\x95\\"},
      // Bytes from 0x80 up pass through as they are.
      {"caf\xc3\xa9\"", "caf\xc3\xa9"},
      // A string left open runs to the end of the text.
      {"open\\", "open\\"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeScriptString(c.text), c.bytes) << c.text;
  }
}

TEST(ReadJobListTest, ReadsTheJobsOfAQueueFile) {
  const std::string text =
      "// VirtualDub job list (Sylia script format)\r\n// $numjobs 3\r\n"
      "//\r\n// $job \"Job 7\"\r\n// $state 2\r\n// $script\r\n"
      "VirtualDub.Open(\"a\",0,0);\r\n"
      "VirtualDub.SaveWAV(\"C:\\\\w.wav\");\r\n"
      "VirtualDub.SaveAVI(\"C:\\\\a.avi\");\r\n// $endjob\r\n"
      "VirtualDub.SaveAVI(\"C:\\\\between.avi\");\r\n"
      "// $job \"capture\"\r\n// $state 5\r\n"
      "// $error \"Cannot \\\"open\\\"\\n it\"\r\n"
      "VirtualDub.Open(\"b\",\"\",0);\r\n"
      "  VirtualDub . SaveCompatibleAVI ( \"C:\\\\b.avi\" );\r\n"
      "// VirtualDub.SaveAVI(\"C:\\\\comment.avi\");\r\n// $endjob\r\n"
      "// $job \"Job -2\"\n// $state 0\nVirtualDub.SaveAVI(\"c.avi\");\n"
      "// $endjob\n\x1a// $job \"Job 9\"\n";
  const std::vector<ListedJob> jobs = ReadJobList(text, ScriptText::kAnsi);
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0].number, 7);
  EXPECT_EQ(jobs[0].state, QueueState::kDone);
  ASSERT_EQ(jobs[0].outputs.size(), 2u);
  EXPECT_EQ(jobs[0].outputs[0].bytes, "C:\\w.wav");
  EXPECT_EQ(jobs[0].outputs[1].bytes, "C:\\a.avi");
  EXPECT_FALSE(jobs[0].outputs[1].utf8);
  // A label without a number: the job's place.
  EXPECT_EQ(jobs[1].number, 2);
  EXPECT_EQ(jobs[1].state, QueueState::kError);
  EXPECT_EQ(jobs[1].error, "Cannot \"open\"\n it");
  ASSERT_EQ(jobs[1].outputs.size(), 1u);
  EXPECT_EQ(jobs[1].outputs[0].bytes, "C:\\b.avi");
  EXPECT_TRUE(jobs[1].outputs[0].utf8);
  EXPECT_EQ(jobs[2].number, -2);
  EXPECT_EQ(jobs[2].state, QueueState::kWaiting);
}

TEST(ReadJobListTest, AListWithoutJobMarksHoldsOneJobASaveCall) {
  const std::vector<ListedJob> jobs = ReadJobList(
      "// $numjobs 2\r\nVirtualDub.SaveAVI(\"1.avi\");\r\n\r\n"
      "VirtualDub.SaveAVI(\"2.avi\");\r\n// $done\r\n",
      ScriptText::kUtf8);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].number, 1);
  EXPECT_EQ(jobs[1].number, 2);
  EXPECT_EQ(jobs[1].outputs[0].bytes, "2.avi");
  EXPECT_TRUE(jobs[1].outputs[0].utf8);
  EXPECT_FALSE(jobs[1].state);
  EXPECT_THAT(ReadJobList("// $numjobs 0\r\n// $done\r\n", ScriptText::kAnsi),
              IsEmpty());
}

// The successors' lists open with Open(name, "", 0) and read the names of
// their file calls as UTF-8; the encoder itself also reads Open(name), in
// its ANSI code page.
TEST(ReadJobListTest, TheOpenCallTellsHowTheOutputsAreRead) {
  const struct {
    const char* open;
    bool utf8;
  } cases[] = {
      {"VirtualDub.Open(\"a.mpg\",\"\",0);", true},
      {"VirtualDub.Open(\"a.mpg\", \"\", 0, \"x\");", true},
      {"VirtualDub.Open(\"a.mpg\",0,0);", false},
      {"VirtualDub.Open(\"a.mpg\");", false},
  };
  for (const auto& c : cases) {
    const std::vector<ListedJob> jobs = ReadJobList(
        std::string("// $numjobs 1\r\n") + c.open +
            "\r\nVirtualDub.ExportViaEncoderSet(\"1.mkv\", \"set\");\r\n"
            "VirtualDub.SaveAVI(\"1.avi\");\r\n\r\n// $done\r\n",
        ScriptText::kAnsi);
    ASSERT_EQ(jobs.size(), 2u) << c.open;
    EXPECT_EQ(jobs[0].outputs[0].bytes, "1.mkv");
    EXPECT_EQ(jobs[0].outputs[0].utf8, c.utf8) << c.open;
    EXPECT_EQ(jobs[1].outputs[0].bytes, "1.avi");
    EXPECT_EQ(jobs[1].outputs[0].utf8, c.utf8) << c.open;
  }
}

TEST(ReadJobListTest, ZantorsOwnListsRecordNoState) {
  const std::vector<ListedJob> jobs = ReadJobList(
      "// $numjobs 1\r\n// $job \"Job 1\"\r\n// $state 0\r\n"
      "VirtualDub.SaveAVI(\"1.avi\");\r\n// $endjob\r\n\r\n// $done\r\n",
      ScriptText::kAnsi);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_FALSE(jobs[0].state);
}

}  // namespace
}  // namespace zantor

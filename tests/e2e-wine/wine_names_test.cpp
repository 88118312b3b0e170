// File names beyond ASCII with the encoder under Wine: the job list holds
// them in the code page Wine gives the encoder, so the encoder opens the
// dropped files and writes outputs named after them. A name the code page
// cannot hold is refused before anything is written. The test script runs
// these tests once per locale; each case runs where its code page is the
// encoder's.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/code_page_conversion.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/run_program.h"
#include "tools/avi_writer.h"

namespace zantor::e2e {
namespace {

using ::testing::HasSubstr;
using testing::ProgramResult;
using testing::ReadBytes;
using testing::WriteBytes;

class WineNamesTest : public BatchRunFolder {
 protected:
  void SetUp() override {
    BatchRunFolder::SetUp();
    std::filesystem::copy_file(ZANTOR_CLI, app_dir + "zantor-cli");
  }

  // Skips the case unless the encoder's code page is `code_page` in this
  // run's locale.
  bool InCodePage(int code_page) const {
    return EncoderCodePageFromLocale() == code_page;
  }

  // zantor-cli run over `names`, outputs named after the inputs.
  ProgramResult Run(const std::vector<std::string>& names,
                    const std::string& template_name = "t.job") {
    std::vector<std::string> args = {
        "run",  "--interval-ms", "400", "-t", template_name,
        "-d",   out_dir,         "-p",  "ep", "--names",
        "input"};
    args.insert(args.end(), names.begin(), names.end());
    return testing::RunProgram(app_dir + "zantor-cli", args, {}, {},
                               {"ZANTOR_STAND_IN_JOB_MS=200"});
  }

  std::vector<std::string> Inputs(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) {
      AddInput(name);
      paths.push_back(inputs.back());
    }
    return paths;
  }

  void ExpectOutputOf(const std::string& input) const {
    const std::string name = std::filesystem::path(input).filename().string();
    const std::string output = out_dir + "/ep" + name;
    EXPECT_EQ(ReadBytes(output), tools::StandInAvi("content of " + name))
        << output;
  }
};

TEST_F(WineNamesTest, JapaneseNamesReachTheEncoderInShiftJis) {
  if (!InCodePage(932)) GTEST_SKIP() << "runs where the code page is 932";
  // 表 is 0x95 0x5C in Shift-JIS: its second byte looks like "\".
  const std::vector<std::string> names =
      Inputs({"\xE5\x8B\x95\xE7\x94\xBB \xE2\x91\xA0.mpg",
              "\xE8\xA1\xA8/\xE8\xA1\xA8.mpg"});
  ProgramResult result = Run(names);
  ASSERT_EQ(result.status, 0) << result.err;
  for (const std::string& input : names) ExpectOutputOf(input);
  // The work file holds the names in Shift-JIS, the encoder's code page.
  EXPECT_THAT(ReadBytes(app_dir + "temp.jobs"),
              HasSubstr("\x93\xae\x89\xe6 \x87\x40.mpg"));
}

TEST_F(WineNamesTest, WesternNamesReachTheEncoderAndJapaneseOnesAreRefused) {
  if (!InCodePage(1252)) GTEST_SKIP() << "runs where the code page is 1252";
  const std::vector<std::string> cafe = Inputs({"caf\xC3\xA9.mpg"});
  ProgramResult result = Run(cafe);
  ASSERT_EQ(result.status, 0) << result.err;
  ExpectOutputOf(cafe[0]);

  const std::string list_before = ReadBytes(app_dir + "temp.jobs");
  const std::vector<std::string> japanese =
      Inputs({"\xE5\x8B\x95\xE7\x94\xBB.mpg"});
  ProgramResult refused = Run(japanese);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "zantor-cli: \"" + japanese[0] +
                             "\" cannot be written in the encoder's code "
                             "page 1252\n");
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(ReadBytes(app_dir + "temp.jobs"), list_before);
}

// A successor of the encoder reads the names of Open(name, "", 0) and of
// its save calls as UTF-8, and the old Open(name, 0, 0) in the code page:
// the stand-in, installed under a successor's name, reads them so and
// names its outputs after what it read. Names the code page cannot hold
// reach a successor too, where only its UTF-8 calls take them.
TEST_F(WineNamesTest, ASuccessorReadsItsFileCallsInUtf8) {
  std::filesystem::copy_file(ZANTOR_STAND_IN_ENCODER,
                             vdm_dir + "/VirtualDub64.exe");
  WriteBytes(app_dir + "zantor.ini", "vdmdir=" + vdm_dir +
                                         "\r\nendwav=end.wav\r\n"
                                         "encoder=VirtualDub64.exe\r\n"
                                         "titleword=VirtualDub\r\n");
  WriteBytes(app_dir + "job/new.job",
             "VirtualDub.Open(\"%openfile2%\",\"\",0);\r\n"
             "VirtualDub.SaveAVI(\"%savefile2%\");\r\n");
  const std::vector<std::string> names =
      Inputs({"new/caf\xC3\xA9.mpg", "new/\xE5\x8B\x95\xE7\x94\xBB.mpg"});
  ProgramResult result = Run(names, "new.job");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  for (const std::string& input : names) ExpectOutputOf(input);
  EXPECT_THAT(ReadBytes(app_dir + "temp.jobs"),
              HasSubstr("caf\xC3\xA9.mpg\",\"\",0);"));

  // The old form of Open takes the code page's bytes, the save call UTF-8.
  WriteBytes(app_dir + "job/old.job",
             "VirtualDub.Open(\"%openfile2%\",0,0);\r\n"
             "VirtualDub.SaveAVI(\"%savefile2%\");\r\n");
  const std::vector<std::string> old_form = Inputs(
      {InCodePage(932) ? "old/\xE8\xA1\xA8.mpg" : "old/na\xC3\xAFve.mpg"});
  ProgramResult old_result = Run(old_form, "old.job");
  ASSERT_EQ(old_result.status, 0) << old_result.out << old_result.err;
  ExpectOutputOf(old_form[0]);
}

// A settings file copied from Windows names the encoder on drive C:, which
// the Wine prefix maps to its drive_c folder.
TEST_F(WineNamesTest, EncoderOnADriveOfThePrefixIsStarted) {
  const std::string prefix = std::getenv("WINEPREFIX");
  const std::string folder = "zantor test encoder";
  std::filesystem::create_directories(prefix + "/drive_c/" + folder);
  std::filesystem::copy_file(
      ZANTOR_STAND_IN_ENCODER,
      prefix + "/drive_c/" + folder + "/VirtualDubMod.exe",
      std::filesystem::copy_options::overwrite_existing);
  WriteSettings("C:\\" + folder);
  ProgramResult result = Run({inputs[0]});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out,
              HasSubstr("\"C:\\" + folder + "\\VirtualDubMod.exe\""));
  ExpectOutputOf(inputs[0]);

  WriteSettings("Q:\\vdm");
  ProgramResult unmapped = Run({inputs[1]});
  EXPECT_EQ(unmapped.status, 1);
  EXPECT_THAT(unmapped.err,
              HasSubstr("Q: is not a drive of the Wine prefix " + prefix));
  std::filesystem::remove_all(prefix + "/drive_c/" + folder);
}

}  // namespace
}  // namespace zantor::e2e

// The system's ANSI code page on a real Win32 API. The suite runs twice,
// with Wine at code page 1252 and at 932 (Shift-JIS): "表" is the two
// bytes 0x95 0x5C in 932, and its second byte is "\" to any code that
// reads single bytes.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/bregexp.h"
#include "base/code_page_conversion.h"
#include "base/file_io.h"
#include "base/string_list.h"
#include "base/text.h"
#include "core/job_list.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/windows/windows_support.h"

namespace zantor {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::Win;
using testing::WriteBytes;

constexpr char kHyo[] = "\x95\x5C";  // 表 in code page 932

bool DoubleByte() { return GetACP() == 932; }

TEST(SystemCodePageTest, IsTheOneTheRunWasStartedWith) {
  if (testing::ExpectedAcp() == 0)
    GTEST_SKIP() << "ZANTOR_EXPECTED_ACP is not set";
  EXPECT_EQ(GetACP(), testing::ExpectedAcp());
}

TEST(SystemCodePageTest, LeadBytesAreThoseOfTheSystemsCodePage) {
  const CodePage& expected =
      DoubleByte() ? CodePage::Cp932() : CodePage::SingleByte();
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(CodePage::System().IsLeadByte(static_cast<unsigned char>(b)),
              expected.IsLeadByte(static_cast<unsigned char>(b)))
        << "byte " << b;
  }
}

// The system's own tables convert each character to one character of the
// code page, or not at all: never to a letter and a combining mark, which
// the encoder reads as two characters, another name.
TEST(SystemCodePageTest, ACharacterBecomesOneCharacterOfTheCodePage) {
  const struct {
    int code_page;
    std::string utf8;
    std::optional<std::string> converted;  // nullopt: refused
  } cases[] = {
      {1258, "caf\xC3\xA9.avi", "caf\xE9.avi"},
      {1258, "\xC3\xAA.avi", "\xEA.avi"},
      {1258, "e\xCC\x81.avi", "e\xEC.avi"},
      {1258, "\xE1\xBA\xBF.avi", std::nullopt},  // U+1EBF
      {1255, "\xD7\xA9\xD7\x81.avi", "\xF9\xD1.avi"},
      {1255, "\xEF\xAC\xAA.avi", std::nullopt},  // U+FB2A
      {1252, "lat\xE9.avi", std::nullopt},       // no UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    const CodePageConverter converter("UTF-8", c.code_page);
    std::string out;
    const bool converted = converter.TryConvert(c.utf8, out);
    EXPECT_EQ(converted, c.converted.has_value());
    if (converted && c.converted) {
      EXPECT_EQ(out, *c.converted);
    }
  }
}

// The text helpers with the system's code page, as the program calls them.
TEST(SystemCodePageTest, TrailByte5CIsNoSeparatorInCodePage932) {
  const std::string hyo = kHyo;
  const struct {
    std::string path, name_932, name_single;
  } names[] = {
      {"D:\\" + hyo + "\\a.avi", "a.avi", "a.avi"},
      {"D:\\cap\\" + hyo, hyo, ""},
      {"D:\\cap\\" + hyo + hyo + ".mpg", hyo + hyo + ".mpg", ".mpg"},
      {hyo + ":x", "x", "x"},
  };
  for (const auto& c : names) {
    SCOPED_TRACE(c.path);
    const std::string& name = DoubleByte() ? c.name_932 : c.name_single;
    EXPECT_EQ(ExtractFileName(c.path), name);
    EXPECT_EQ(ExtractFilePath(c.path),
              c.path.substr(0, c.path.size() - name.size()));
  }

  const struct {
    std::string sub, text;
    size_t pos_932, pos_single;
  } searches[] = {
      {"\\", hyo, 0, 2},
      {"\\", hyo + "\\x", 3, 2},
      {"\\x", hyo + "x\\x", 4, 2},
      {"\\", "VirtualDubMod " + hyo, 0, 16},
  };
  for (const auto& c : searches) {
    EXPECT_EQ(Pos(c.sub, c.text), DoubleByte() ? c.pos_932 : c.pos_single)
        << c.text;
  }
}

class DoubleBytePathTest : public testing::TempDirTest {
 protected:
  const std::string folder = testing::Win(dir.path());
  TBRegExp regexp;
};

// A whole job list with the system's code page: the file name of an input
// that ends in 表 is 表 in 932, and empty where 0x5C is a separator. Every
// 0x5C byte is doubled in the script's strings, so that the encoder, which
// undoes the doubling byte by byte, reads the path back as it was.
TEST_F(DoubleBytePathTest, JobListNamesOutputsAfterWholeCharacters) {
  const std::string hyo = kHyo;
  WriteBytes(folder + "t.job",
             "%openfile1%|%savefile1%|%openfile2%|%savefile2%|%cnt%\r\n");
  JobListInputs inputs;
  inputs.template_name = "t.job";
  inputs.input_paths = {"D:\\cap\\" + hyo, "D:\\" + hyo + "\\a.avi"};
  inputs.sequence = false;
  inputs.output_dir = "E:\\out";
  inputs.prefix = "ep";
  MakeJobList(folder + "out.jobs", folder, inputs, regexp);

  const std::string first_name = DoubleByte() ? hyo : "";
  const std::string first_doubled = DoubleByte() ? "\x95\\\\" : "";
  EXPECT_EQ(ReadBytes(folder + "out.jobs"),
            "// $numjobs 2\r\n"
            "D:\\cap\\" +
                hyo + "|E:\\out\\ep" + first_name +
                "|D:\\\\cap\\\\\x95\\\\|E:\\\\out\\\\ep" + first_doubled +
                "|1\r\n"
                "\r\n"
                "D:\\" +
                hyo +
                "\\a.avi|E:\\out\\epa.avi|D:\\\\\x95\\\\\\\\a.avi|E:"
                "\\\\out\\\\epa.avi|2\r\n"
                "\r\n"
                "// $done\r\n");
}

// Files and folders named 表 through the ANSI calls: written, listed, read
// back and loaded as a line list by the very bytes that named them.
TEST_F(DoubleBytePathTest, FilesNamedInCodePage932) {
  if (!DoubleByte()) GTEST_SKIP() << "needs code page 932";
  const std::string hyo = kHyo;
  const std::string sub = folder + hyo + "\\";
  ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
  TStringList list;
  list.Add("vdmdir=D:\\" + hyo);
  list.SaveToFile(sub + hyo + ".ini");

  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(sub, [&](const FolderEntry& e) {
    if (!e.is_folder) names.push_back(e.name);
  }));
  EXPECT_EQ(names, std::vector<std::string>{hyo + ".ini"});
  EXPECT_EQ(ReadFileBytes(sub + hyo + ".ini"), "vdmdir=D:\\" + hyo + "\r\n");
  TStringList loaded;
  loaded.LoadFromFile(sub + hyo + ".ini");
  EXPECT_EQ(loaded.Values("vdmdir"), "D:\\" + hyo);
}

// zantor-cli in a program folder named 表: its own path, from
// GetModuleFileNameA, leads to the job folder beside it.
TEST_F(DoubleBytePathTest, ProgramInAFolderNamed932FindsItsJobFolder) {
  if (!DoubleByte()) GTEST_SKIP() << "needs code page 932";
  const std::string hyo = kHyo;
  const std::string program_dir = folder + hyo + "\\";
  testing::MakeFolder(program_dir);
  testing::MakeFolder(program_dir + "job");
  testing::CopyByAnsiNames(testing::BuildTreePath(ZANTOR_CLI),
                           program_dir + "zantor-cli.exe");
  WriteBytes(program_dir + "job\\" + hyo + ".job",
             "in=%openfile1% out=%savefile1%\r\n");

  testing::ProgramResult listed =
      testing::RunProgram(program_dir + "zantor-cli.exe", {"list-templates"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  // zantor-cli names it whole, in UTF-8.
  EXPECT_EQ(listed.out, "\xE8\xA1\xA8.job\n");

  testing::ProgramResult made = testing::RunProgram(
      program_dir + "zantor-cli.exe",
      {"make-jobs", "-t", hyo + ".job", "-d", "E:\\out", "-p", "ep", "--names",
       "input", "-o", folder + "out.jobs", "D:\\cap\\" + hyo});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(ReadBytes(folder + "out.jobs"), "// $numjobs 1\r\nin=D:\\cap\\" +
                                                hyo + " out=E:\\out\\ep" + hyo +
                                                "\r\n\r\n"
                                                "// $done\r\n");
}

}  // namespace
}  // namespace zantor

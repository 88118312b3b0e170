// Names of any characters on Windows, end to end: zantor-cli.exe takes
// them whole (arguments, a folder's listing, its program folder), writes
// each where the encoder reads it in the form that encoder reads, and the
// Windows stand-in encoder opens what the list names. The suite runs with
// the system's code page at 1252 and at 932; this program itself, like
// zantor's, runs in UTF-8.

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "base/win32/windows_support.h"
#include "core/locations.h"
#include "tests/support/encoder_template.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/windows/windows_support.h"
#include "tools/avi_writer.h"

namespace zantor {
namespace {

using testing::Win;

// A Japanese name, a Polish one (neither fits code page 1252 whole, and
// "Łódź" fits 932 neither) and one with a character beyond the Basic
// Multilingual Plane (U+1F3AC), which no ANSI code page holds and the
// successors' UTF-8 reader misreads.
const std::string kJapanese = "動画 ep1.avi";
const std::string kPolish = "Łódź.avi";
const std::string kBeyond = "\xF0\x9F\x8E\xAC clip.avi";

constexpr char kSuccessorTemplate[] =
    "// $input \"%openfile1%\"\r\n"
    "VirtualDub.Open(\"%openfile2%\",\"\",0);\r\n"
    "VirtualDub.SaveAVI(\"%savefile2%\");\r\n";

// The system's code page, as the test run was started with it.
bool IsWesternRun() { return testing::ExpectedAcp() != 932; }

// What the comment line "// $input" shows of each name at the system's
// code page: its bytes there, "?" for each character it lacks.
std::string CommentForm(const std::string& name) {
  const bool western = IsWesternRun();
  if (name == kJapanese)
    return western ? "?? ep1.avi" : "\x93\xae\x89\xe6 ep1.avi";
  if (name == kPolish)
    return western ? "?\xF3"
                     "d?.avi"
                   : "??d?.avi";
  return "? clip.avi";
}

void Write(const std::string& path, const std::string& bytes) {
  ScopedHandle file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file.valid()) << path;
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(file.get(), bytes.data(),
                          static_cast<DWORD>(bytes.size()), &written, nullptr));
}

std::string Read(const std::string& path) {
  ScopedHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return "<none>";
  std::string bytes;
  char chunk[65536];
  DWORD got = 0;
  while (::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
    bytes.append(chunk, got);
  return bytes;
}

bool Exists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeFolder(const std::string& path) {
  ASSERT_TRUE(CreateDirectoryW(Wide(path).c_str(), nullptr) ||
              GetLastError() == ERROR_ALREADY_EXISTS)
      << path;
}

void Copy(const std::string& from, const std::string& to) {
  ASSERT_TRUE(CopyFileW(Wide(from).c_str(), Wide(to).c_str(), FALSE))
      << from << " -> " << to;
}

// The lines of `list` that start with `head`.
std::vector<std::string> LinesStarting(const std::string& list,
                                       const std::string& head) {
  std::vector<std::string> found;
  for (const std::string& line : testing::Lines(list, "\r\n")) {
    if (line.rfind(head, 0) == 0) found.push_back(line);
  }
  return found;
}

class WindowsNamesTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8))
        << "the test program runs without its manifest";
    for (const std::string& made : {in, out, app, app + "job", vdm}) {
      MakeFolder(made);
    }
    for (const std::string& name : {kJapanese, kPolish, kBeyond}) {
      inputs.push_back(in + "\\" + name);
      Write(inputs.back(), "content of " + name);
    }
    Copy(testing::BuildTreePath(ZANTOR_CLI), app + "zantor-cli.exe");
    // The encoder itself, and a successor that reads its file calls in
    // UTF-8.
    Copy(testing::BuildTreePath(ZANTOR_STAND_IN_ENCODER),
         vdm + "\\VirtualDubMod.exe");
    Copy(testing::BuildTreePath(ZANTOR_STAND_IN_ENCODER),
         vdm + "\\VirtualDub.exe");
    Write(app + "zantor.ini", "vdmdir=" + vdm + "\r\nendwav=end.wav\r\n");
    Write(app + "job\\t.job", testing::kEncoderTemplate);
    Write(app + "job\\s.job", kSuccessorTemplate);
  }

  testing::ProgramResult Cli(std::vector<std::string> args) {
    return testing::RunProgram(app + "zantor-cli.exe", args, {}, {},
                               {"ZANTOR_STAND_IN_LOG=" + log});
  }

  // Runs the stand-in encoder `program` on `list` as the encoder is run,
  // and says whether it made every numbered output and failed nothing.
  void Encode(const std::string& program, const std::string& list) {
    const testing::ProgramResult result =
        testing::RunProgram(vdm + "\\" + program, {"/x", "/s" + list}, {}, {},
                            {"ZANTOR_STAND_IN_LOG=" + log});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string logged = Read(log);
    EXPECT_EQ(logged.find("failed"), std::string::npos) << logged;
    for (int number = 1; number <= 3; ++number) {
      EXPECT_TRUE(Exists(out + "\\ep" + std::to_string(number) + ".avi"))
          << number << "\n"
          << logged;
    }
  }

  // Each input's "// $input" line in `written` shows its name as the
  // encoder writes it at the system's code page.
  void ExpectCommentLinesShowTheInputs(const std::string& written) const {
    for (const std::string& name : {kJapanese, kPolish, kBeyond}) {
      EXPECT_NE(
          written.find("// $input \"" + in + "\\" + CommentForm(name) + "\""),
          std::string::npos)
          << name << "\n"
          << written;
    }
  }

  const std::string folder = Win(dir.path());
  const std::string in = folder + "in";
  const std::string out = folder + "out";
  const std::string app = folder + "Łukasz\\";
  const std::string vdm = folder + "vdm";
  const std::string log = folder + "encoder.log";
  const std::string list = folder + "out.jobs";
  std::vector<std::string> inputs;
};

// Arguments and a dropped folder's listing alike reach the list whole.
TEST_F(WindowsNamesTest, ASuccessorsUtf8CallsHoldTheWholeNames) {
  const struct {
    const char* what;
    std::vector<std::string> given;
  } cases[] = {{"as arguments", inputs}, {"found in a folder", {in}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {
        "make-jobs",     "-t",   "s.job", "-d", out, "-p", "ep",
        "--script-text", "utf8", "-o",    list};
    args.insert(args.end(), c.given.begin(), c.given.end());
    const testing::ProgramResult made = Cli(args);
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string written = Read(list);
    for (const std::string& name : {kJapanese, kPolish}) {
      EXPECT_NE(written.find("\\\\" + name + "\",\"\",0);"), std::string::npos)
          << name << "\n"
          << written;
    }
    // The successors misread a character beyond the plane: the call takes
    // the file's short name.
    const std::vector<std::string> opens =
        LinesStarting(written, "VirtualDub.Open(");
    ASSERT_EQ(opens.size(), 3u) << written;
    EXPECT_EQ(written.find("\xF0\x9F\x8E\xAC"), std::string::npos) << written;
    ExpectCommentLinesShowTheInputs(written);
    Encode("VirtualDub.exe", list);
  }
}

// The successors read Open(name) with one argument as UTF-8 too.
TEST_F(WindowsNamesTest, ASuccessorsOneArgumentOpenHoldsTheWholeNames) {
  Write(app + "job\\one.job",
        "VirtualDub.Open(\"%openfile2%\");\r\n"
        "VirtualDub.SaveAVI(\"%savefile2%\");\r\n");
  std::vector<std::string> args = {
      "make-jobs",     "-t",   "one.job", "-d", out, "-p", "ep",
      "--script-text", "utf8", "-o",      list};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const testing::ProgramResult made = Cli(args);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string written = Read(list);
  for (const std::string& name : {kJapanese, kPolish}) {
    EXPECT_NE(written.find("\\\\" + name + "\");"), std::string::npos)
        << name << "\n"
        << written;
  }
  Encode("VirtualDub.exe", list);
}

// check reads the names of the encoder's ANSI calls in the system's code
// page, as the encoder does, and finds the files they name.
TEST_F(WindowsNamesTest, CheckFindsOutputsNamedInTheCodePage) {
  const std::string name = IsWesternRun() ? "caf\xC3\xA9.avi" : kJapanese;
  const std::string input = in + "\\" + name;
  Write(input, "content");
  const testing::ProgramResult made =
      Cli({"make-jobs", "-t", "t.job", "-d", out, "-p", "ep", "--names",
           "input", "-o", list, input});
  ASSERT_EQ(made.status, 0) << made.err;
  const testing::ProgramResult missing = Cli({"check", list});
  EXPECT_EQ(missing.status, 3) << missing.out << missing.err;
  Write(out + "\\ep" + name, tools::StandInAvi("content"));
  const testing::ProgramResult check = Cli({"check", list});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("1\tmade\t" + out + "\\ep" + name),
            std::string::npos)
      << check.out;
}

TEST_F(WindowsNamesTest, TheEncoderOpensShortNamesWhereItsCodePageFallsShort) {
  std::vector<std::string> args = {"make-jobs", "-t", "t.job", "-d", out,
                                   "-p",        "ep", "-o",    list};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const testing::ProgramResult made = Cli(args);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string written = Read(list);
  const std::vector<std::string> opens =
      LinesStarting(written, "VirtualDub.Open(");
  ASSERT_EQ(opens.size(), 3u) << written;
  // Every name in the ANSI calls is one the code page holds: Japanese
  // names whole at 932, short names for the rest.
  for (const std::string& open : opens) {
    EXPECT_EQ(open.find("\xC5\x81"), std::string::npos) << open;
    EXPECT_EQ(open.find('?'), std::string::npos) << open;
  }
  EXPECT_EQ(opens[0].find("\x93\xae\x89\xe6 ep1.avi") != std::string::npos,
            !IsWesternRun())
      << opens[0];
  EXPECT_NE(opens[1].find('~'), std::string::npos) << opens[1];
  EXPECT_NE(opens[2].find('~'), std::string::npos) << opens[2];
  ExpectCommentLinesShowTheInputs(written);
  Encode("VirtualDubMod.exe", list);
}

TEST_F(WindowsNamesTest, AnOutputNamedAfterSuchAnInputIsRefused) {
  Write(list, "old");
  std::vector<std::string> args = {"make-jobs", "-t",      "t.job", "-d",
                                   out,         "--names", "input", "-o",
                                   list,        inputs[1]};
  const testing::ProgramResult made = Cli(args);
  EXPECT_NE(made.status, 0);
  EXPECT_NE(made.err.find("The output named after \"" + kPolish +
                          "\" cannot be written in the encoder's code page"),
            std::string::npos)
      << made.err;
  EXPECT_NE(made.err.find("numbered names avoid it"), std::string::npos)
      << made.err;
  EXPECT_EQ(Read(list), "old");
}

// The program folder under a name beyond the code page: its settings and
// templates are read, a Run writes its work file there and the encoder
// gets that by its short name.
TEST_F(WindowsNamesTest, AProgramFolderOfAnyNameRunsTheEncoder) {
  const testing::ProgramResult listed = Cli({"list-templates"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(testing::Lines(listed.out),
            (std::vector<std::string>{"s.job", "t.job"}));

  std::vector<std::string> args = {
      "run", "--interval-ms", "400", "-t", "t.job", "-d", out, "-p", "ep"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const testing::ProgramResult ran = Cli(args);
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  const std::vector<std::string> lines = testing::Lines(ran.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().find("Łukasz"), std::string::npos) << lines.front();
  EXPECT_NE(lines.front().find("temp-jobs\\job-1.jobs"), std::string::npos)
      << lines.front();
  EXPECT_TRUE(Exists(app + "temp.jobs"));
  for (int number = 1; number <= 3; ++number) {
    EXPECT_TRUE(Exists(out + "\\ep" + std::to_string(number) + ".avi"))
        << number << "\n"
        << Read(log);
  }
}

// A program folder that Windows refuses to write sends zantor to the
// user's own folder, whatever its name holds.
TEST_F(WindowsNamesTest, TheUsersOwnFolderOfAnyNameHoldsTheProgramFolder) {
  const std::optional<std::string> refused = testing::RefusingFolder();
  if (!refused) GTEST_SKIP() << "no folder here refuses this user";
  const std::string local = folder + "Łukasz\\AppData";
  MakeFolder(local);
  testing::ScopedEnv local_app_data("LOCALAPPDATA", local);
  const Locations locations = ProgramLocations(*refused + "zantor.exe");
  EXPECT_EQ(locations.app_dir, local + "\\zantor\\");
  EXPECT_TRUE(Exists(local + "\\zantor"));
}

}  // namespace
}  // namespace zantor

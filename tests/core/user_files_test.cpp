// The text files a user writes with an editor of their own (the settings,
// a template, a saved job list to import) as each reader takes them: a
// UTF-8 byte-order mark in front is no part of the text, and UTF-16 is
// refused with the file's name rather than read as bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/bregexp.h"
#include "base/string_list.h"
#include "base/user_text.h"
#include "core/job_list.h"
#include "core/locations.h"
#include "core/template_import.h"
#include "tests/support/temp_dir.h"

namespace zantor {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

constexpr char kBom[] = "\xEF\xBB\xBF";

class UserFilesTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    job_dir = dir / "job/";
    std::filesystem::create_directory(job_dir);
  }

  // One reader: writes `bytes` where it reads them and returns what it
  // made of them.
  struct Reader {
    const char* what;
    std::string text;  // without a mark, as a plain editor saves it
    std::function<std::string(UserFilesTest&, const std::string& bytes)> read;
    std::string path;  // relative to the test's folder
  };

  std::vector<Reader> Readers() const {
    return {
        {"the settings", "vdmdir=C:\\vdm\r\nendwav=end.wav\r\n",
         [](UserFilesTest& t, const std::string& bytes) {
           WriteBytes(t.dir / "zantor.ini", bytes);
           const TStringList settings = LoadSettings(t.dir / "");
           return settings.Values("vdmdir") + "|" + settings.Values("endwav");
         },
         "zantor.ini"},
        {"a template", "VirtualDub.Open(\"%openfile2%\",0,0);\r\n",
         [](UserFilesTest& t, const std::string& bytes) {
           WriteBytes(t.job_dir + "t.job", bytes);
           JobListInputs inputs;
           inputs.template_name = "t.job";
           inputs.input_paths = PackedStrings({"D:\\a.mpg"});
           inputs.start_number = "1";
           inputs.output_dir = "E:\\out";
           MakeJobList(t.dir / "out.jobs", t.job_dir, inputs, t.regexp,
                       CodePage::SingleByte());
           return ReadBytes(t.dir / "out.jobs");
         },
         "job/t.job"},
        {"a saved job list to import",
         "// VirtualDub job list\r\n//\r\n//\r\n// $signature virtualdub\r\n"
         "// $numjobs 1\r\n//\r\n// $job \"Job 1\"\r\n",
         [](UserFilesTest& t, const std::string& bytes) {
           WriteBytes(t.dir / "a.jobs", bytes);
           return ReadBytes(t.job_dir + ImportTemplate(t.dir / "a.jobs",
                                                       t.job_dir, t.regexp));
         },
         "a.jobs"},
    };
  }

  std::string job_dir;
  TBRegExp regexp;
};

TEST_F(UserFilesTest, AByteOrderMarkIsNoPartOfTheText) {
  for (const Reader& reader : Readers()) {
    SCOPED_TRACE(reader.what);
    const std::string plain = reader.read(*this, reader.text);
    EXPECT_EQ(plain.find(kBom), std::string::npos);
    EXPECT_EQ(reader.read(*this, kBom + reader.text), plain);
  }
}

TEST_F(UserFilesTest, Utf16IsRefusedWithTheFilesName) {
  const struct {
    const char* what;
    std::string bytes;
  } forms[] = {
      {"little-endian with its mark", std::string("\xFF\xFEv\0d\0", 6)},
      {"big-endian with its mark", std::string("\xFE\xFF\0v\0d", 6)},
      {"little-endian without a mark", std::string("v\0d\0m\0", 6)},
      {"big-endian without a mark", std::string("\0v\0d\0m", 6)},
  };
  for (const Reader& reader : Readers()) {
    for (const auto& form : forms) {
      SCOPED_TRACE(std::string(reader.what) + ", " + form.what);
      try {
        reader.read(*this, form.bytes);
        ADD_FAILURE() << "no error";
      } catch (const EUtf16TextError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "\"" + (dir / reader.path) +
                      "\" is saved as UTF-16, which zantor does not read: "
                      "save it as UTF-8");
      }
    }
  }
}

}  // namespace
}  // namespace zantor

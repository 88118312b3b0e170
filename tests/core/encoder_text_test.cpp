// How the values of a job list are written for the encoder on each host.

#include "core/encoder_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/errors.h"

namespace zantor {
namespace {

// Values arrive in UTF-8 where a POSIX locale says so; on Windows they are
// the ANSI code page's already.
#ifndef _WIN32
TStringList Settings(const std::string& text) {
  TStringList settings;
  settings.SetText(text);
  return settings;
}

JobListInputs Values(const std::string& output_dir, const std::string& prefix,
                     const std::string& input) {
  JobListInputs inputs;
  inputs.template_name = "t.job";
  inputs.output_dir = output_dir;
  inputs.prefix = prefix;
  inputs.input_paths = {input, "D:\\plain.avi"};
  return inputs;
}

TEST(EncoderTextTest, WindowsWritesValuesAsTheyAreAndWineConverts) {
  const std::string cafe = "caf\xC3\xA9";
  struct Case {
    const char* what;
    EncoderHost host;
    const char* settings;
    std::string expected;  // what becomes of cafe in every value
  } cases[] = {
      {"Windows: the ANSI code page already", EncoderHost::kWindows,
       "codepage=932\r\n", cafe},
      {"Wine: the code page the settings name", EncoderHost::kWine,
       "CodePage=1252\r\n", "caf\xE9"},
      {"Wine: UTF-8 for a Unicode-only language", EncoderHost::kWine,
       "codepage=65001\r\n", cafe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EncoderText text = EncoderText::For(c.host, Settings(c.settings));
    const JobListInputs written = text.Apply(Values(cafe, cafe, cafe));
    EXPECT_EQ(written.output_dir, c.expected);
    EXPECT_EQ(written.prefix, c.expected);
    EXPECT_EQ(written.input_paths[0], c.expected);
    EXPECT_EQ(written.input_paths[1], "D:\\plain.avi");
    EXPECT_EQ(written.template_name, "t.job");
  }
}

TEST(EncoderTextTest, DoubleByteRulesFollowTheEncodersCodePage) {
  const EncoderText text =
      EncoderText::For(EncoderHost::kWine, Settings("codepage=932"));
  EXPECT_TRUE(text.code_page().IsLeadByte(0x95));
  EXPECT_FALSE(EncoderText::AsGiven(CodePage::SingleByte())
                   .code_page()
                   .IsLeadByte(0x95));
}

TEST(EncoderTextTest, FailuresNameWhatFailed) {
  EXPECT_THROW(EncoderText::For(EncoderHost::kWine, Settings("codepage=jp")),
               EConvertError);
  const EncoderText western =
      EncoderText::For(EncoderHost::kWine, Settings("codepage=1252"));
  const std::string japanese = "/v/\xE5\x8B\x95\xE7\x94\xBB.mpg";
  try {
    western.Apply(Values("/out", "", japanese));
    FAIL() << "a Japanese name was written in code page 1252";
  } catch (const ECodePageError& error) {
    EXPECT_EQ(std::string(error.what()),
              "\"" + japanese +
                  "\" cannot be written in the encoder's code page 1252");
  }
  // Bytes that are no text of the locale's (UTF-8) name a file that Wine
  // reads as another: refused, naming the file, in every form the encoder
  // reads.
  const std::string latin1 = "/v/lat\xE9.avi";
  for (const EncoderText& text :
       {western, western.WithScriptText(ScriptText::kUtf8),
        EncoderText::ConvertedTo(932)}) {
    try {
      text.Apply(Values("/out", "", latin1), ValueForm::kAnsi);
      ADD_FAILURE() << "a name of no valid UTF-8 was written";
    } catch (const ECodePageError& error) {
      EXPECT_NE(std::string(error.what()).find("\"" + latin1 + "\""),
                std::string::npos)
          << error.what();
    }
    EXPECT_THROW(text.ApplyUtf8(Values("/out", "", latin1)), ECodePageError);
  }
}

// On Windows a file or folder whose name the code page cannot hold is
// given by its short name, in the parts of its path that need one. The
// system's short names are stood in for by a table here (the real ones
// are tested on Windows).
TEST(EncoderTextTest, ShortNamesStandInWhereTheCodePageCannotHoldAName) {
  const std::string lodz = "\xC5\x81\xC3\xB3\x64\xC5\xBA";  // Łódź
  const std::string douga = "\xE5\x8B\x95\xE7\x94\xBB";     // 動画
  const std::string clapper = "\xF0\x9F\x8E\xAC";           // U+1F3AC
  const std::map<std::string, std::string> short_names = {
      {"C:\\" + lodz, "C:\\LODZ~1"},
      {"C:\\" + lodz + "\\" + douga + " ep1.avi", "C:\\LODZ~1\\EP1~1.AVI"},
      {"C:\\v\\" + lodz + ".avi", "C:\\v\\__D_~O4H.AVI"},
      {"C:\\v\\" + clapper + ".avi", "C:\\v\\CLAPPE~1.AVI"},
      {"C:\\nobody\\" + lodz, "C:\\nobody\\" + lodz},  // none kept
      {"C:" + lodz, "C:\\work\\LODZ~1"},
  };
  const EncoderText text =
      EncoderText::ConvertedTo(1252, ScriptText::kUtf8)
          .WithShortNames([&short_names](const std::string& path) {
            const auto found = short_names.find(path);
            return found == short_names.end() ? std::string() : found->second;
          });
  using Names = EncoderText::Names;
  const struct {
    const char* what;
    ValueForm form;
    std::string value;
    Names names;
    std::string expected;  // empty: refused with `message`
    std::string message;
  } cases[] = {
      {"a file", ValueForm::kAnsi, "C:\\v\\" + lodz + ".avi", Names::kFile,
       "C:\\v\\__D_~O4H.AVI", ""},
      {"only the folder that needs it", ValueForm::kAnsi,
       "C:\\" + lodz + "\\a.avi", Names::kFile, "C:\\LODZ~1\\a.avi", ""},
      {"folder and file", ValueForm::kAnsi,
       "C:\\" + lodz + "\\" + douga + " ep1.avi", Names::kFile,
       "C:\\LODZ~1\\EP1~1.AVI", ""},
      {"a path from the drive's working folder keeps its drive",
       ValueForm::kAnsi, "C:" + lodz + "\\a.avi", Names::kFile,
       "C:LODZ~1\\a.avi", ""},
      {"a name the code page holds keeps it", ValueForm::kAnsi,
       "C:\\v\\caf\xC3\xA9.avi", Names::kFile, "C:\\v\\caf\xE9.avi", ""},
      {"no short name", ValueForm::kAnsi, "C:\\gone\\" + lodz + ".avi",
       Names::kFile, "",
       "\"C:\\gone\\" + lodz +
           ".avi\" cannot be written in the encoder's code page 1252, and "
           "Windows gives it no short name"},
      {"a volume that keeps none", ValueForm::kAnsi, "C:\\nobody\\" + lodz,
       Names::kFile, "", "Windows gives it no short name"},
      {"a prefix has none", ValueForm::kAnsi, lodz + "-", Names::kText, "",
       "\"" + lodz + "-\" cannot be written in the encoder's code page 1252"},
      {"an output named after its input", ValueForm::kAnsi, lodz + ".avi",
       Names::kOutputFileName, "",
       "The output named after \"" + lodz +
           ".avi\" cannot be written in the encoder's code page 1252: "
           "numbered names avoid it"},
      {"UTF-8 holds it whole", ValueForm::kUtf8, "C:\\v\\" + lodz + ".avi",
       Names::kFile, "C:\\v\\" + lodz + ".avi", ""},
      {"beyond the plane the UTF-8 reader takes", ValueForm::kUtf8,
       "C:\\v\\" + clapper + ".avi", Names::kFile, "C:\\v\\CLAPPE~1.AVI", ""},
      {"a comment line shows \"?\"", ValueForm::kComment,
       "C:\\" + lodz + "\\" + douga + " ep1.avi", Names::kFile,
       "C:\\?\xF3"
       "d?\\?? ep1.avi",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string buffer;
    if (!c.expected.empty()) {
      EXPECT_EQ(text.Form(c.form, c.value, c.names, buffer), c.expected);
      continue;
    }
    try {
      text.Form(c.form, c.value, c.names, buffer);
      ADD_FAILURE() << "not refused";
    } catch (const ECodePageError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << error.what();
    }
  }
  // The work file on the command line: in the system's encoding, whole
  // where the code page holds it, else with the short parts it needs.
  EXPECT_EQ(text.OpenableName("C:\\v\\caf\xC3\xA9.jobs"),
            "C:\\v\\caf\xC3\xA9.jobs");
  EXPECT_EQ(text.OpenableName("C:\\" + lodz + "\\temp.jobs"),
            "C:\\LODZ~1\\temp.jobs");
  EXPECT_THROW(text.OpenableName("C:\\gone\\" + lodz + ".jobs"),
               ECodePageError);
}

#endif

}  // namespace
}  // namespace zantor

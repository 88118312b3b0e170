// How the values of a job list are written for the encoder on each host.

#include "core/encoder_text.h"

#include <gtest/gtest.h>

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
}

#endif

}  // namespace
}  // namespace zantor

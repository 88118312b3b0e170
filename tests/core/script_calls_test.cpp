// Which strings of a script the encoder's successors read as UTF-8.

#include "core/script_calls.h"

#include <gtest/gtest.h>

#include <string>

namespace zantor {
namespace {

TEST(ScriptCallsTest, TheCallAroundAStringTellsHowItIsRead) {
  // "@" marks the byte asked about; it stands for a placeholder.
  const struct {
    const char* script;
    bool utf8;
  } cases[] = {
      {"VirtualDub.Open(\"@\",\"\",0);", true},
      {"VirtualDub.Open(\"@\", \"AVI\", 0);", true},
      {"VirtualDub.Open(\"@\",0,0);", false},
      {"VirtualDub.Open(\"@\");", true},
      {"VirtualDub.Open(\"@\",\"\",0,\"x\");", true},
      {"VirtualDub.Open(\"a\",\"\",0,\"@\");", true},
      {"VirtualDub.Open(\"@\",0,0,\"x\");", false},
      {"VirtualDub.Open(\"a\",0,0,\"@\");", false},
      {"VirtualDub.OpenSequence(\"@\", 0, 0, 0);", true},
      {"VirtualDub.AppendSequence(\"@\", 0);", true},
      {"VirtualDub.audio.SetSourceExternal(\"@\", \"\");", true},
      {"VirtualDub.ExportViaEncoderSet(\"@\", \"set\");", true},
      {"VirtualDub.ExportViaEncoderSet(\"a.mkv\", \"@\");", true},
      {"VirtualDub.OpenSequenceX(\"@\");", false},
      {"VirtualDub.Open(\"a\\\"@\",\"\",0);", true},
      {"VirtualDub.Append(\"@\");", true},
      {"VirtualDub.SaveAVI(\"@\");", true},
      {"VirtualDub.SaveCompatibleAVI(\"@\");", true},
      {"VirtualDub.SaveSegmentedAVI(\"@\", 0, 0, 2000, 0);", true},
      {"VirtualDub.SaveWAV(\"@\");", true},
      {"VirtualDub . SaveAVI (\"@\");", true},
      {"  VirtualDub.SaveAVI(\"@\");", true},
      // Not in a string, or in a string of another call.
      {"VirtualDub.SaveAVI(@);", false},
      {"VirtualDub.audio.SetSource(\"@\");", false},
      {"VirtualDub.video.filters.Add(\"@\");", false},
      {"VirtualDub.SaveAVI(\"a\"); x = \"@\";", false},
      {"\"@\"", false},
      // A comment line is for display only.
      {"// $input \"@\"", false},
      {"  // VirtualDub.SaveAVI(\"@\");", false},
      // The innermost call counts.
      {"VirtualDub.SaveAVI(Name(\"@\"));", false},
      {"Wrap(VirtualDub.SaveAVI(\"@\"));", true},
      // The second argument of Open comes after the string.
      {"VirtualDub.Open(\"@\", Number(1), 0);", false},
  };
  for (const auto& c : cases) {
    const std::string script = std::string("x();\r\n") + c.script + "\r\ny();";
    const size_t at = script.find('@');
    EXPECT_EQ(ReadsUtf8(script, at), c.utf8) << c.script;
  }
}

TEST(ScriptCallsTest, EachLineIsReadOnItsOwn) {
  const std::string script =
      "VirtualDub.SaveAVI(\"a\r\n"
      "@\");\n"
      "VirtualDub.Open(\"@\",\r"
      "\"\",0);";
  EXPECT_FALSE(ReadsUtf8(script, script.find('@')));
  EXPECT_FALSE(ReadsUtf8(script, script.rfind('@')));
  EXPECT_FALSE(ReadsUtf8(script, script.size()));
}

}  // namespace
}  // namespace zantor

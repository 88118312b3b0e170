#include "tests/e2e/e2e_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <filesystem>

namespace zantor::e2e {

using testing::ReadBytes;
using testing::WriteBytes;

namespace {

// A template in the encoder's own job format: the stand-in encoder copies
// the file that the script opens to the file that it saves.
constexpr char kEncoderTemplate[] =
    "// $job \"Job %cnt%\"\r\n"
    "// $input \"%openfile1%\"\r\n"
    "// $output \"%savefile1%\"\r\n"
    "// $state 0\r\n"
    "// $script\r\n"
    "\r\n"
    "VirtualDub.Open(\"%openfile2%\",0,0);\r\n"
    "VirtualDub.SaveAVI(\"%savefile2%\");\r\n"
    "VirtualDub.Close();\r\n"
    "\r\n"
    "// $endjob\r\n";

std::string WindowsSeparators(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

}  // namespace

void BatchRunFolder::SetUp() {
  namespace fs = std::filesystem;
  fs::create_directories(app_dir + "job");
  fs::create_directories(vdm_dir);
  fs::create_directories(out_dir);
  fs::copy_file(ZANTOR_STAND_IN_ENCODER, vdm_dir + "/VirtualDubMod.exe");
  WriteSettings(vdm_dir);
  WriteBytes(app_dir + "job/t.job", kEncoderTemplate);
  for (const char* name : {"a.mpg", "b.mpg", "c.mpg"}) {
    inputs.push_back(dir / name);
    WriteBytes(inputs.back(), std::string("content of ") + name);
  }
}

void BatchRunFolder::WriteSettings(const std::string& vdmdir) {
  WriteBytes(app_dir + "zantor.ini",
             "vdmdir=" + vdmdir + "\r\nendwav=end.wav\r\n");
}

std::string BatchRunFolder::ExpectedCommandLine() const {
  return "\"" + vdm_dir +
         "\\VirtualDubMod.exe\" /s\"Z:" + WindowsSeparators(app_dir) +
         "temp.jobs\" /c /x /r";
}

void BatchRunFolder::ExpectOutputsWritten() const {
  for (size_t k = 0; k < inputs.size(); ++k) {
    std::string output = out_dir + "/ep" + std::to_string(k + 1) + ".avi";
    EXPECT_EQ(ReadBytes(output), ReadBytes(inputs[k])) << output;
  }
}

bool WaitUntil(const std::function<bool()>& condition, int timeout_ms) {
  QDeadlineTimer deadline(timeout_ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

void Pass(int milliseconds) {
  WaitUntil([] { return false; }, milliseconds);
}

}  // namespace zantor::e2e

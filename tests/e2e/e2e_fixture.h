#pragma once
// What the end-to-end tests of the batch run share: a program folder with
// its settings and an encoder-format template, the stand-in encoder
// installed as "VirtualDubMod.exe" in an encoder folder and three input
// files; and the real window over that folder with the system's launcher
// and window titles.

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/power_requests.h"
#include "tests/support/fake_os.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_driver.h"
#include "ui/zantor1.h"

namespace zantor::e2e {

/// A program folder and an encoder folder, both with a blank in their
/// path, so the command line needs its quotes.
class BatchRunFolder : public testing::TempDirTest {
 protected:
  void SetUp() override;

  /// Adds the input `name` (a path below the test's folder, its folders
  /// made) to `inputs`, holding "content of " and its file name.
  void AddInput(const std::string& name);
  /// Rewrites "zantor.ini" with `vdmdir` and endwav=end.wav.
  void WriteSettings(const std::string& vdmdir);
  /// The command line that starts the encoder on job `job` of the first
  /// Run: the encoder folder's program quoted, then /x and after /s that
  /// job's own list the Wine way, quoted.
  std::string ExpectedCommandLine(int job = 1) const;
  /// Whether every output is a copy of its input.
  void ExpectOutputsWritten() const;
  /// `path` the way Wine names it: the root is drive Z:, "\" separates.
  static std::string WinePath(std::string path);

  const std::string app_dir = dir / "program folder/";
  const std::string vdm_dir = dir / "encoder folder";
  const std::string out_dir = dir / "out";
  std::vector<std::string> inputs;
};

/// The tool tip `tip` of an input without the lines that tell when its
/// jobs ran ("made in 2 s (... to ...)", "missing, never begun"), as
/// bytes; each such line must follow an outcome's line.
std::string WithoutTimes(const QString& tip);

/// The batch run in the real window, shown on the display: the system's
/// launcher and window titles, recording boxes and sound, and the log of
/// the status line.
class WindowRunTest : public BatchRunFolder {
 protected:
  /// Lets encoders still at work finish before their folders go.
  void TearDown() override;

  /// Builds the window over the folder as it is now (once) and shows it.
  ui::TForm1& Form();
  /// Chooses the template and the output folder and drops the inputs on
  /// the file list, as a file manager would.
  void FillInputs();
  void ClickRun();

  /// Every text the status line of Form() showed, in order.
  const std::vector<std::string>& statuses();
  bool Shown(const std::string& text);
  /// The number of the encoder's top-level windows at work on the display.
  size_t EncoderWindows();
  bool EncoderWindowOpen() { return EncoderWindows() > 0; }

  ui::testing::RecordingDialogs dialogs;
  std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
  std::unique_ptr<WindowTitles> window_titles = MakeSystemWindowTitles();
  testing::RecordingSound sound;
  testing::FakePowerRequests power;
  /// The power requests the window is built with; a test may point it
  /// elsewhere before Form().
  PowerRequests* power_requests = &power;

 private:
  std::unique_ptr<ui::TForm1> form_;
  std::unique_ptr<ui::testing::StatusLog> status_log_;
};

}  // namespace zantor::e2e

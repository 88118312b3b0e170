#pragma once
// What the end-to-end tests of the batch run share: a program folder with
// its settings and an encoder-format template, the stand-in encoder
// installed as "VirtualDubMod.exe" in an encoder folder, three input files,
// and recording boxes and sound.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"
#include "tests/support/temp_dir.h"
#include "ui/dialogs.h"

namespace zantor::e2e {

/// Answers every file dialog with "cancel" and records the messages.
class RecordingDialogs : public ui::Dialogs {
 public:
  std::optional<QString> RunSaveDialog(QWidget*, const QString&) override {
    return {};
  }
  std::optional<QString> RunOpenDialog(QWidget*, const QString&) override {
    return {};
  }
  void ShowCheckMessage(QWidget*, const QString& text) override {
    checks.push_back(text);
  }
  void ShowError(QWidget*, const QString& message) override {
    errors.push_back(message);
  }

  std::vector<QString> checks;
  std::vector<QString> errors;
};

/// The boxes of the test program's application object.
RecordingDialogs& ApplicationDialogs();

class RecordingSound : public SoundPlayer {
 public:
  void PlayAsync(const std::string& path) override { played.push_back(path); }
  std::vector<std::string> played;
};

/// A program folder and an encoder folder, both with a blank in their
/// path, so the command line needs its quotes.
class BatchRunFolder : public testing::TempDirTest {
 protected:
  void SetUp() override;

  /// Rewrites "zantor.ini" with `vdmdir` and endwav=end.wav.
  void WriteSettings(const std::string& vdmdir);
  /// The command line that Run must show: the encoder folder's program
  /// quoted, the work file the Wine way, quoted after /s.
  std::string ExpectedCommandLine() const;
  /// Whether every output is a copy of its input.
  void ExpectOutputsWritten() const;

  const std::string app_dir = dir / "program folder/";
  const std::string vdm_dir = dir / "encoder folder";
  const std::string out_dir = dir / "out";
  std::vector<std::string> inputs;
};

/// Runs the Qt event loop until `condition` holds, at most `timeout_ms`;
/// returns whether it came to hold.
bool WaitUntil(const std::function<bool()>& condition, int timeout_ms);

/// Runs the Qt event loop for `milliseconds`.
void Pass(int milliseconds);

}  // namespace zantor::e2e

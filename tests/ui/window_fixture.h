#pragma once
// The main window in a test: a program folder of its own (settings file and
// template folder), recording boxes and fakes of the OS services; the
// window driver drives it as a user would.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_os.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_driver.h"
#include "ui/zantor1.h"

namespace zantor::ui::testing {

using zantor::testing::FakeLauncher;
using zantor::testing::FakePowerRequests;
using zantor::testing::FakeWindowTitles;
using zantor::testing::RecordingSound;

/// A template with every placeholder, one line each.
inline constexpr char kTemplate[] =
    "job \"Job %cnt%\"\r\n"
    "in=%openfile1% out=%savefile1%\r\n"
    "open(\"%openfile2%\") save(\"%savefile2%\")\r\n";

/// A program folder in a temporary folder: "zantor.ini" with vdmdir and
/// endwav, and "job/" with the templates "t.job" and "u.job".
class WindowTest : public zantor::testing::TempDirTest {
 protected:
  void SetUp() override;

  /// The executable in the program folder, and a file of kept values of
  /// its own for each window: windows built one after another start alike.
  AppContext Context();
  /// Builds the window (once) over the folder as it is now.
  TForm1& Form();

  /// Fills everything the input checks ask for: template t.job, output
  /// folder E:\out, prefix ep, and `inputs` dropped on the list.
  static void FillInputs(TForm1& form,
                         const std::vector<std::string>& inputs = {
                             "/cap/a.mpg"});
  /// The same in Form().
  void FillInputs(const std::vector<std::string>& inputs = {"/cap/a.mpg"}) {
    FillInputs(Form(), inputs);
  }

  RecordingDialogs dialogs;
  FakeLauncher launcher;
  FakeWindowTitles window_titles;
  RecordingSound sound_player;
  FakePowerRequests power;

 private:
  // Outside `dir`, whose files the tests name.
  zantor::testing::TempDir user_settings_;
  int windows_ = 0;
  std::unique_ptr<TForm1> form_;
};

}  // namespace zantor::ui::testing

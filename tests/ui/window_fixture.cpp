/*
 * Sets up the program folder and builds the main window over it. SetUp writes the settings file
 * and templates first, because Form() builds its window at the first call and returns that same
 * one afterwards.
 */
#include "tests/ui/window_fixture.h"

#include <filesystem>

namespace zantor::ui::testing {

void WindowTest::SetUp() {
  ForgetUserSettings();
  zantor::testing::WriteBytes(dir / "zantor.ini",
                              "vdmdir=C:\\vdm\r\nendwav=sound/end.wav\r\n");
  std::filesystem::create_directory(dir / "job");
  zantor::testing::WriteBytes(dir / "job/t.job", kTemplate);
  zantor::testing::WriteBytes(dir / "job/u.job", "u\r\n");
}

AppContext WindowTest::Context() {
  // Counted up before use: the first window gets values1.ini, the second values2.ini.
  const std::string file =
      user_settings_ / ("values" + std::to_string(++windows_) + ".ini");
  return AppContext{dir / "zantor", {}, QString::fromStdString(file)};
}

TForm1& WindowTest::Form() {
  if (!form_) {
    form_ = std::make_unique<TForm1>(Context(), dialogs, launcher,
                                     window_titles, sound_player, power);
  }
  return *form_;
}

void WindowTest::FillInputs(TForm1& form,
                            const std::vector<std::string>& inputs) {
  // Qualified, because the plain name would find this member and not the window driver's function.
  ui::testing::FillInputs(form, QStringLiteral("t.job"),
                          QStringLiteral("E:\\out"), QStringLiteral("ep"),
                          inputs);
}

}  // namespace zantor::ui::testing

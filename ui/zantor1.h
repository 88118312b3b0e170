#pragma once
// The main window: the one window of the program, holding every control,
// the menu, the watch timer and the command logic.
//
// What it does: lists the templates of the job folder, collects dropped
// files, checks the inputs, writes a job list where the user chooses
// (Save) or to the work file and starts the encoder on it (Run), watches
// for the encoder's end, marks each input of the Run by whether its output
// was made, and turns a saved job list into a template. Its side of a Run,
// and the controls that steer a Run at work, are WindowRun's.
// What it does not: the job-list text, the template conversion, the input
// checks, the run's steps and the watch's decision are the window-free
// operations of core/ that the command line uses too; the OS and the
// modal boxes come in as interfaces, so a test can build the window with
// fakes.

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bregexp.h"
#include "base/string_list.h"
#include "core/job_list.h"
#include "platform/os.h"
#include "platform/power_requests.h"
#include "ui/dialogs.h"
#include "ui/handler_guard.h"
#include "ui/input_list.h"
#include "ui/remembered_values.h"
#include "ui/window_growth.h"
#include "ui/window_place.h"
#include "ui/window_run.h"

class QAction;
class QCloseEvent;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTimer;

namespace zantor::ui {

/// Where the program runs: everything else (the program folder, the
/// template folder, the settings) is derived from the executable's path.
struct AppContext {
  /// The full path of the executable file.
  std::string executable_path;
  /// The names the program was started with (bytes in the system's code
  /// page, full paths), which the input list takes as if they were
  /// dropped.
  std::vector<std::string> inputs = {};
  /// The file that keeps the user's values between starts (an INI file);
  /// empty for the user's own place (RememberedValues).
  QString user_settings_file = {};
  /// The folder of the Runs' logs, ending with the separator; empty for
  /// the user's own (RunLogFolder).
  std::string log_folder = {};
};

/// What a file dialog of the window keeps from one use to the next.
struct FileDialogMemory {
  /// The name chosen at the last use that was not cancelled; empty at first.
  QString file_name;
};

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  /// Builds the window: the controls, then the substitution object, the
  /// settings from "zantor.ini" in the program folder (ProgramLocations:
  /// the executable's folder, or the user's own where that may not be
  /// written), the template folder, the program folder, the template list,
  /// the drop target, the values the user kept from the last start, and
  /// last the inputs of `context`. The power requests keep the system awake
  /// during a Run and serve what follows its end. Raises EFOpenError naming
  /// the settings
  /// file's full path when it is missing or unreadable, and what
  /// ProgramLocations raises when the user's folder cannot be made; nothing
  /// after that step has run then.
  TForm1(const AppContext& context, Dialogs& dialogs, Launcher& launcher,
         WindowTitles& window_titles, SoundPlayer& sound_player,
         PowerRequests& power, QWidget* parent = nullptr);
  ~TForm1() override;

  // The controls, in the order of the layout; each one's Qt object name is
  // its member name.
  QComboBox* cmbTemplate = nullptr;
  QListWidget* lstFiles = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnClear = nullptr;
  QLabel* lblCnt = nullptr;
  FileDialogMemory SaveDialog1;
  QLineEdit* edtOutputdir = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* edtPrefix = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QCheckBox* cbSeq = nullptr;
  QPushButton* btnRun = nullptr;
  QTimer* Timer1 = nullptr;
  QMenuBar* MainMenu1 = nullptr;
  QMenu* File1 = nullptr;
  QAction* addjobtemplate1 = nullptr;
  /// Opens the log of the last Run.
  QAction* lastlog1 = nullptr;
  QAction* N1 = nullptr;
  QAction* exit1 = nullptr;
  FileDialogMemory OpenDialog1;
  QLineEdit* edtCnt = nullptr;
  /// How many encoders a Run starts at once.
  QSpinBox* spnEncoders = nullptr;
  /// Looks at the encoders' processes between two ticks of Timer1, while
  /// several encoders run, so that a job waiting for one starts soon after
  /// one has ended.
  QTimer* PollTimer = nullptr;
  // The controls of a Run at work (RunControls), below the buttons.
  QPushButton* btnStop = nullptr;
  QPushButton* btnStopNow = nullptr;
  QPushButton* btnPause = nullptr;
  QLabel* lblPriority = nullptr;
  QComboBox* cmbPriority = nullptr;
  QLabel* lblWhenDone = nullptr;
  QComboBox* cmbWhenDone = nullptr;

  // The handlers. The window runs each of them through RunHandler, so a
  // failure reaches the error box; called directly they raise.
  void btnClearClick();
  void btnSaveClick();
  void btnRunClick();
  void Timer1Timer();
  void PollTimerTimer();
  void exit1Click();
  void addjobtemplate1Click();
  void lastlog1Click();
  void cbSeqClick();
  /// Whether the window may close now (WindowRun::MayClose).
  void FormCloseQuery(bool& can_close);
  /// Appends the local files among `urls` to the input list, in their
  /// order, a folder as the video files under it (AddInputs).
  void WMDropFiles(const QList<QUrl>& urls);
  /// Appends `names` to the input list as a drop does, and rewrites the
  /// counter (also when none was added); `notes` (what a drop left out),
  /// and what the folders among them gave nothing or could not be read
  /// for, are named in the status line.
  void AddInputs(const std::vector<std::string>& names,
                 QStringList notes = QStringList());

  /// True when a template is selected, an output folder is given, the
  /// input list is not empty and no job writes over another job's output
  /// or an input (ConflictCheck); otherwise shows the check message for
  /// the first check that fails and returns false. Raises what
  /// ConflictCheck raises.
  bool CheckInput();
  /// Writes the job list for the controls' current values to `file_name`
  /// (bytes in the system's code page). Raises what the generator raises;
  /// the file is then as it was.
  void MakeJobList(const std::string& file_name);

  /// The raw bytes of every item of the input list, in list order.
  std::vector<std::string> InputNames() const;

  /// The window's side of the Runs.
  WindowRun& run() { return *run_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  /// The Run's side and its controls, placed below the buttons.
  void CreateRunControls(const std::string& log_folder);
  void FollowGrowth();
  void CreateMenu();
  void SetTabOrder();
  void ConnectHandlers();
  void AcceptDrops();

  /// Runs a handler; a failure that leaves it is shown in the error box and
  /// goes no further. Qt's widget libraries are built without exceptions,
  /// so no exception may unwind through their frames: it is caught here,
  /// before it can reach the code that called the handler.
  template <typename Handler>
  void RunHandler(Handler&& handler) noexcept;

  void SetStatusText(const QString& text);
  void AddCatalogueEntry(const std::string& entry);
  std::string SelectedTemplate() const;
  /// The six inputs of a job list as the controls hold them now.
  JobListInputs CurrentInputs() const;

  Dialogs& dialogs_;
  Launcher& launcher_;
  WindowTitles& window_titles_;
  SoundPlayer& sound_player_;
  PowerRequests& power_;
  // Runs every handler and slot of the window and its helpers.
  HandlerGuard guard_;
  // The behaviour of lstFiles and lblCnt, and the values kept between
  // starts. They serve the window's controls, so they go before those do:
  // members, which are destroyed before the window's children.
  std::unique_ptr<InputList> input_list_;
  std::unique_ptr<RememberedValues> remembered_values_;
  // The controls following the window's size, and its place on the desktop.
  std::unique_ptr<WindowGrowth> growth_;
  std::unique_ptr<WindowPlace> window_place_;
  // Starts the Runs, follows them and steers them; it serves the input list
  // and the status bar.
  std::unique_ptr<WindowRun> run_;

  std::unique_ptr<TBRegExp> RegExp;
  TStringList Settings;
  std::string JobDir;
  std::string AppDir;
};

}  // namespace zantor::ui

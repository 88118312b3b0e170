#include "ui/zantor1.h"

#include <QAction>
#include <QByteArray>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "base/text.h"
#include "base/wine_paths.h"
#include "core/command_rules.h"
#include "core/encoder_settings.h"
#include "core/input_expansion.h"
#include "core/job_list.h"
#include "core/locations.h"
#include "core/template_catalogue.h"
#include "core/template_import.h"
#include "ui/dropped_names.h"
#include "ui/input_list.h"
#include "ui/remembered_values.h"
#include "ui/window_font.h"
#include "ui/window_growth.h"
#include "ui/window_place.h"

namespace zantor::ui {
namespace {

// The client area (below the menu bar, the status bar included), laid out
// for 96 dots per inch; Qt scales it on denser screens. It is the least
// size: the window grows from there.
constexpr int kClientWidth = 225;
constexpr int kClientHeight = 387;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text,
                  int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  label->adjustSize();
  return label;
}

template <typename Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width,
              int height) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

QByteArray ToBytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromBytes(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Accepts a drag of file names without letting the source move them away:
// a drop here only reads the names.
bool AcceptAsCopy(QDropEvent& event) {
  if (event.possibleActions() & Qt::CopyAction) {
    event.setDropAction(Qt::CopyAction);
  } else if (event.possibleActions() & Qt::LinkAction) {
    event.setDropAction(Qt::LinkAction);
  } else {
    event.ignore();
    return false;
  }
  event.accept();
  return true;
}

}  // namespace

TForm1::TForm1(const AppContext& context, Dialogs& dialogs, Launcher& launcher,
               WindowTitles& window_titles, SoundPlayer& sound_player,
               PowerRequests& power, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      launcher_(launcher),
      window_titles_(window_titles),
      sound_player_(sound_player),
      power_(power),
      guard_([this](std::exception_ptr failure) {
        dialogs_.ShowError(this, ExceptionMessage(failure));
      }) {
  CreateControls();
  CreateRunControls(context.log_folder);
  FollowGrowth();
  remembered_values_ = std::make_unique<RememberedValues>(
      cmbTemplate, edtOutputdir, edtPrefix, cbSeq, edtCnt, spnEncoders,
      context.user_settings_file, guard_);
  remembered_values_->AddChoice(cmbPriority, "priority");
  CreateMenu();
  // Its least size is known from here on; laid out at it, the menu bar and
  // the client area have their places before the window is first shown.
  resize(minimumSizeHint());
  layout()->activate();
  SetTabOrder();
  ConnectHandlers();

  RegExp = std::make_unique<TBRegExp>();
  // The settings come first: when they cannot be read, neither folder is
  // set and nothing later runs.
  const Locations locations = ProgramLocations(context.executable_path);
  Settings = LoadSettings(locations.app_dir);
  JobDir = locations.job_dir;
  AppDir = locations.app_dir;
  // The settings' number and priority until the user chooses; a wrong
  // one is named when a Run reads it.
  try {
    const EncoderSettings encoder =
        ReadEncoderSettings(Settings, kBuildHost, std::string());
    spnEncoders->setValue(encoder.encoders);
    run_->controls().SetPriority(encoder.priority);
  } catch (const ESettingError&) {
  }

  ScanTemplates(JobDir,
                [this](const std::string& entry) { AddCatalogueEntry(entry); });
  cmbTemplate->setCurrentIndex(-1);

  AcceptDrops();
  remembered_values_->Restore();
  window_place_ =
      std::make_unique<WindowPlace>(this, *remembered_values_, nullptr);
  window_place_->Restore();
  if (!context.inputs.empty()) AddInputs(context.inputs);
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("zantor"));
  // A border that sizes, with the system menu and the minimise and maximise
  // boxes.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setFont(WindowFont());
  QPalette button_face = palette();
  button_face.setColor(QPalette::Window, button_face.color(QPalette::Button));
  setPalette(button_face);
  setAutoFillBackground(true);

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(client);
  growth_ = std::make_unique<WindowGrowth>(
      client, QSize(kClientWidth, kClientHeight), nullptr);

  Label1 = MakeLabel(client, "Label1", QStringLiteral("template"), 6, 4);
  cmbTemplate = Place(new QComboBox(client), "cmbTemplate", 56, 0, 169, 20);
  cmbTemplate->setEditable(false);

  lstFiles = Place(new QListWidget(client), "lstFiles", 0, 24, 225, 169);
  lblCnt = MakeLabel(client, "lblCnt", QStringLiteral("0 file(s)"), 2, 198);
  input_list_ = std::make_unique<InputList>(lstFiles, lblCnt, guard_);
  Label3 = MakeLabel(client, "Label3", QStringLiteral("output dir"), 0, 216);
  edtOutputdir = Place(new QLineEdit(client), "edtOutputdir", 55, 212, 162, 20);
  Label4 = MakeLabel(client, "Label4", QStringLiteral("prefix"), 16, 240);
  edtPrefix = Place(new QLineEdit(client), "edtPrefix", 54, 237, 51, 20);

  cbSeq = Place(new QCheckBox(QStringLiteral("sequence"), client), "cbSeq", 112,
                240, 73, 17);
  cbSeq->setChecked(true);
  edtCnt = Place(new QLineEdit(QStringLiteral("1"), client), "edtCnt", 184, 240,
                 25, 20);

  btnSave = Place(new QPushButton(QStringLiteral("save"), client), "btnSave", 0,
                  264, 57, 25);
  btnRun = Place(new QPushButton(QStringLiteral("run"), client), "btnRun", 61,
                 264, 57, 25);
  btnClear = Place(new QPushButton(QStringLiteral("clear"), client), "btnClear",
                   123, 264, 57, 25);
  for (QPushButton* button : {btnSave, btnRun, btnClear})
    button->setAutoDefault(false);
  spnEncoders = Place(new QSpinBox(client), "spnEncoders", 184, 266, 41, 21);
  spnEncoders->setRange(kMinEncoders, kMaxEncoders);
  spnEncoders->setToolTip(QStringLiteral("encoders at once"));

  // A plain child of the client area rather than the main window's status
  // bar: it lies inside the client area, and the menu's status tips cannot
  // wipe its text.
  StatusBar1 = Place(new QStatusBar(client), "StatusBar1", 0, 368, 225, 19);
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->setFocusPolicy(Qt::NoFocus);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kWatchIntervalMs);
  PollTimer = new QTimer(this);
  PollTimer->setObjectName(QStringLiteral("PollTimer"));
  PollTimer->setInterval(kPollIntervalMs);
}

void TForm1::CreateRunControls(const std::string& log_folder) {
  QWidget* client = centralWidget();
  run_ = std::make_unique<WindowRun>(
      WindowRun::Window{this, client, input_list_.get(), StatusBar1, Timer1,
                        PollTimer,
                        [this](const QString& text) { SetStatusText(text); }},
      WindowRun::Services{dialogs_, launcher_, window_titles_, sound_player_,
                          power_},
      log_folder, guard_);
  RunControls& controls = run_->controls();
  btnStop = Place(controls.btnStop, "btnStop", 0, 292, 150, 23);
  btnStopNow = Place(controls.btnStopNow, "btnStopNow", 154, 292, 71, 23);
  btnPause = Place(controls.btnPause, "btnPause", 0, 318, 57, 23);
  lblPriority =
      MakeLabel(client, "lblPriority", QStringLiteral("priority"), 68, 322);
  cmbPriority = Place(controls.cmbPriority, "cmbPriority", 108, 319, 117, 21);
  lblWhenDone =
      MakeLabel(client, "lblWhenDone", QStringLiteral("when done"), 45, 347);
  cmbWhenDone = Place(controls.cmbWhenDone, "cmbWhenDone", 108, 344, 117, 21);
}

void TForm1::FollowGrowth() {
  // The list takes the room the window gains; the boxes with long texts take
  // its width, and what lies under the list stays by the bottom edge.
  growth_->Add(cmbTemplate, Follow::kWidth);
  growth_->Add(lstFiles, Follow::kWidth | Follow::kHeight);
  growth_->Add(edtOutputdir, Follow::kBottom | Follow::kWidth);
  growth_->Add(StatusBar1, Follow::kBottom | Follow::kWidth);
  growth_->Add(cmbPriority, Follow::kBottom | Follow::kWidth);
  growth_->Add(cmbWhenDone, Follow::kBottom | Follow::kWidth);
  for (QWidget* control : std::initializer_list<QWidget*>{
           lblCnt, Label3, Label4, edtPrefix, cbSeq, edtCnt, btnSave, btnRun,
           btnClear, spnEncoders, btnStop, btnStopNow, btnPause, lblPriority,
           lblWhenDone}) {
    growth_->Add(control, Follow::kBottom);
  }
}

void TForm1::CreateMenu() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  // Inside the window on every desktop, above the client area.
  MainMenu1->setNativeMenuBar(false);
  File1 = MainMenu1->addMenu(QStringLiteral("&File"));
  File1->setObjectName(QStringLiteral("File1"));
  // A menu opens as a window of its own, which takes no font from the
  // window it belongs to.
  File1->setFont(font());
  addjobtemplate1 = File1->addAction(QStringLiteral("&add job template"));
  addjobtemplate1->setObjectName(QStringLiteral("addjobtemplate1"));
  lastlog1 = File1->addAction(QStringLiteral("&last run's log"));
  lastlog1->setObjectName(QStringLiteral("lastlog1"));
  N1 = File1->addSeparator();
  N1->setObjectName(QStringLiteral("N1"));
  exit1 = File1->addAction(QStringLiteral("&exit"));
  exit1->setObjectName(QStringLiteral("exit1"));
  // No item moves to an application menu by its text (macOS does that with
  // "exit" and the like).
  for (QAction* item : {addjobtemplate1, lastlog1, N1, exit1})
    item->setMenuRole(QAction::NoRole);
}

void TForm1::SetTabOrder() {
  // The tab order does not follow the layout.
  QWidget::setTabOrder(cmbTemplate, lstFiles);
  QWidget::setTabOrder(lstFiles, btnSave);
  QWidget::setTabOrder(btnSave, btnClear);
  QWidget::setTabOrder(btnClear, edtOutputdir);
  QWidget::setTabOrder(edtOutputdir, edtPrefix);
  QWidget::setTabOrder(edtPrefix, cbSeq);
  QWidget::setTabOrder(cbSeq, btnRun);
  QWidget::setTabOrder(btnRun, edtCnt);
  QWidget::setTabOrder(edtCnt, spnEncoders);
  // The controls of a Run come last, so that the reference's order stays.
  QWidget::setTabOrder(spnEncoders, btnStop);
  QWidget::setTabOrder(btnStop, btnStopNow);
  QWidget::setTabOrder(btnStopNow, btnPause);
  QWidget::setTabOrder(btnPause, cmbPriority);
  QWidget::setTabOrder(cmbPriority, cmbWhenDone);
  cmbTemplate->setFocus();
}

void TForm1::ConnectHandlers() {
  auto bind = [this](void (TForm1::*handler)()) {
    return [this, handler] {
      RunHandler([this, handler] { (this->*handler)(); });
    };
  };
  connect(btnSave, &QPushButton::clicked, this, bind(&TForm1::btnSaveClick));
  connect(btnRun, &QPushButton::clicked, this, bind(&TForm1::btnRunClick));
  connect(btnClear, &QPushButton::clicked, this, bind(&TForm1::btnClearClick));
  // Every change of the tick, by mouse, keyboard or program.
  connect(cbSeq, &QCheckBox::toggled, this, bind(&TForm1::cbSeqClick));
  connect(Timer1, &QTimer::timeout, this, bind(&TForm1::Timer1Timer));
  connect(PollTimer, &QTimer::timeout, this, bind(&TForm1::PollTimerTimer));
  connect(addjobtemplate1, &QAction::triggered, this,
          bind(&TForm1::addjobtemplate1Click));
  connect(lastlog1, &QAction::triggered, this, bind(&TForm1::lastlog1Click));
  connect(exit1, &QAction::triggered, this, bind(&TForm1::exit1Click));
}

void TForm1::AcceptDrops() {
  // Files dropped anywhere on the window come here, whichever control is
  // under the mouse; no control gets to take them as text.
  setAcceptDrops(true);
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>())
    child->installEventFilter(this);
}

template <typename Handler>
void TForm1::RunHandler(Handler&& handler) noexcept {
  guard_(std::forward<Handler>(handler));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto& drag = static_cast<QDragMoveEvent&>(*event);
      if (!drag.mimeData() || !drag.mimeData()->hasUrls()) break;
      AcceptAsCopy(drag);
      return true;
    }
    case QEvent::Drop: {
      auto& drop = static_cast<QDropEvent&>(*event);
      if (!drop.mimeData() || !drop.mimeData()->hasUrls()) break;
      if (AcceptAsCopy(drop)) {
        const QList<QUrl> urls = drop.mimeData()->urls();
        RunHandler([this, &urls] { WMDropFiles(urls); });
      }
      return true;
    }
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::WMDropFiles(const QList<QUrl>& urls) {
  // Names are kept whole: one cut to a length limit would name a file that
  // does not exist.
  const DroppedNames dropped = ReadDroppedNames(urls);
  AddInputs(dropped.names,
            QStringList(dropped.notes.begin(), dropped.notes.end()));
}

void TForm1::AddInputs(const std::vector<std::string>& names,
                       QStringList texts) {
  const std::vector<std::string> notes =
      input_list_->Add(names, InputTypes::FromSettings(Settings));
  for (const std::string& note : notes)
    texts << QFile::decodeName(ToBytes(note));
  if (!texts.empty()) SetStatusText(texts.join(QStringLiteral("; ")));
}

void TForm1::btnClearClick() {
  input_list_->Clear();
  SetStatusText(QString());
}

void TForm1::cbSeqClick() { edtCnt->setEnabled(cbSeq->isChecked()); }

bool TForm1::CheckInput() {
  const JobListInputs inputs = CurrentInputs();
  if (const std::optional<std::string_view> failed = FailedCheck(inputs)) {
    dialogs_.ShowCheckMessage(this, Latin1(*failed));
    return false;
  }
  const std::optional<std::string> conflict =
      ConflictCheck(inputs, EncoderText::For(kBuildHost, Settings), kBuildHost);
  if (!conflict) return true;
  dialogs_.ShowCheckMessage(this, QString::fromLocal8Bit(ToBytes(*conflict)));
  return false;
}

void TForm1::MakeJobList(const std::string& file_name) {
  WriteJobList(file_name, JobDir, CurrentInputs(),
               EncoderText::For(kBuildHost, Settings), *RegExp);
}

void TForm1::btnSaveClick() {
  if (!CheckInput()) return;
  const std::optional<QString> chosen =
      dialogs_.RunSaveDialog(this, SaveDialog1.file_name);
  if (!chosen) return;
  SaveDialog1.file_name = *chosen;
  MakeJobList(FileNameBytes(*chosen));
  SetStatusText(QStringLiteral("saved."));
}

void TForm1::btnRunClick() {
  if (!CheckInput()) return;
  run_->Start(CurrentInputs(), Locations{AppDir, JobDir}, Settings,
              spnEncoders->value());
}

void TForm1::Timer1Timer() { run_->Tick(); }

void TForm1::PollTimerTimer() { run_->Poll(); }

void TForm1::FormCloseQuery(bool& can_close) { can_close = run_->MayClose(); }

void TForm1::closeEvent(QCloseEvent* event) {
  // A failure while asking keeps the window open.
  bool can_close = false;
  RunHandler([this, &can_close] { FormCloseQuery(can_close); });
  if (can_close) {
    QMainWindow::closeEvent(event);
  } else {
    event->ignore();
  }
}

void TForm1::exit1Click() { close(); }

void TForm1::lastlog1Click() { run_->OpenLastLog(); }

void TForm1::addjobtemplate1Click() {
  const std::optional<QString> chosen =
      dialogs_.RunOpenDialog(this, OpenDialog1.file_name);
  if (!chosen) return;
  OpenDialog1.file_name = *chosen;
  const std::string source = FileNameBytes(*chosen);
  AddCatalogueEntry(ImportTemplate(source, JobDir, *RegExp));
  SetStatusText(QStringLiteral("add template ") +
                QFile::decodeName(ToBytes(ExtractFileName(source))));
}

JobListInputs TForm1::CurrentInputs() const {
  JobListInputs inputs;
  inputs.template_name = SelectedTemplate();
  const std::vector<std::string> names = InputNames();
  inputs.input_paths = PackedStrings(names.begin(), names.end());
  inputs.sequence = cbSeq->isChecked();
  // Unticked, the box is disabled and its number not read: jobs count from 1.
  inputs.start_number =
      inputs.sequence ? FromBytes(edtCnt->text().toLocal8Bit()) : "1";
  inputs.output_dir = FromBytes(edtOutputdir->text().toLocal8Bit());
  inputs.prefix = FromBytes(edtPrefix->text().toLocal8Bit());
  return inputs;
}

std::vector<std::string> TForm1::InputNames() const {
  return input_list_->Names();
}

void TForm1::SetStatusText(const QString& text) {
  if (text.isEmpty()) {
    StatusBar1->clearMessage();
    return;
  }
  StatusBar1->showMessage(text);
}

void TForm1::AddCatalogueEntry(const std::string& entry) {
  // Qt selects the first item put into an empty box; the choice must stay
  // as the user left it.
  const int chosen = cmbTemplate->currentIndex();
  const QByteArray bytes = ToBytes(entry);
  cmbTemplate->addItem(QFile::decodeName(bytes), bytes);
  cmbTemplate->setCurrentIndex(chosen);
}

std::string TForm1::SelectedTemplate() const {
  const int index = cmbTemplate->currentIndex();
  if (index < 0) return std::string();
  return FromBytes(cmbTemplate->itemData(index).toByteArray());
}

}  // namespace zantor::ui

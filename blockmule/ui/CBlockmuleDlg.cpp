#include "blockmule/ui/CBlockmuleDlg.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <algorithm>

#include "blockmule/ui/BlockmuleDialog.h"
#include "blockmule/ui/BlockmuleIds.h"
#include "blockmule/ui/BlockmuleTray.h"
#include "blockmule/ui/CAboutDlg.h"
#include "blockmule/ui/CPathComboBox.h"
#include "blockmule/ui/DialogCopyUi.h"
#include "blockmule/ui/SendToShortcut.h"
#include "blockmule/ui/controls/CBarProgress.h"
#include "blockmule/ui/controls/CFoldButton.h"
#include "blockmule/ui/controls/CHoverButton.h"
#include "blockmule/ui/controls/CRoundButton.h"
#include "common/clock/Clock.h"
#include "ui/AccessibleNames.h"
#include "ui/DesktopProgress.h"
#include "ui/MessageBox.h"
#include "ui/PathPickers.h"

namespace lan::blockmule {

namespace {

constexpr int kBarRange = 512;
constexpr int kMaxBlockNumber = 32767;

// Local folders and files, or the network's through the pickers' Network button.
QString DefaultFolderPicker(QWidget* parent, const QString& title, const QString& start) {
  return ui::PickFolder(parent, title, start);
}

QString DefaultOpenPicker(QWidget* parent) {
  return ui::PickOpenFile(parent, QStringLiteral("Open"), {}, QStringLiteral("All Files (*)"));
}

QString DefaultSavePicker(QWidget* parent, const QString& proposed) {
  return ui::PickSaveFile(parent, QStringLiteral("Save As"), proposed, QStringLiteral("All Files (*)"));
}

// A field's text as an unsigned number; text that is no number, or too big, reads as 0.
uint32_t UnsignedOf(const QString& text) {
  bool ok = false;
  const qulonglong n = text.trimmed().toULongLong(&ok);
  return ok && n <= 0xFFFFFFFFull ? static_cast<uint32_t>(n) : 0;
}

// The name "Select Destination" proposes: the source's own name, else its text after the last
// backslash, slash or colon.
QString ProposedName(const QString& source) {
  if (std::optional<std::string> name = SourceName(source.toStdString())) {
    return QString::fromStdString(*name);
  }
  const qsizetype cut = std::max({source.lastIndexOf(QLatin1Char('\\')), source.lastIndexOf(QLatin1Char('/')),
                                  source.lastIndexOf(QLatin1Char(':'))});
  return source.mid(cut + 1);
}

// The copy's progress caption ("Blockmule: 42% <source>") with the speed and time left put in
// behind its percentage, so the tray's tip (the caption cut to 63 characters) keeps them; any
// other caption stays as it is.
QString WithRate(const QString& caption, const QString& rate) {
  static const QRegularExpression progress(QStringLiteral("^Blockmule: \\d{1,3}% "));
  const QRegularExpressionMatch m = progress.match(caption);
  if (rate.isEmpty() || !m.hasMatch()) return caption;
  return caption.left(m.capturedEnd()) + QLatin1Char('(') + rate + QStringLiteral(") ") +
         caption.mid(m.capturedEnd());
}

QString Duration(uint64_t seconds) { return QString::fromStdString(DurationText(seconds)); }

}  // namespace

QWidget* CBlockmuleDlg::MakeControl(const ui::ControlTemplate& c, QWidget* parent) {
  switch (c.id) {
    case IDC_SELECT_SOURCE:
    case IDC_SELECT_DEST:
    case IDC_CLEAR_PATHS:
    case IDC_ABOUT:
    case IDC_SENDTO:
      return new CHoverButton(parent);
    case IDC_COPY:
    case IDC_STOP:
      return new CRoundButton(parent);
    case IDC_MORE:
      return new CFoldButton(parent);
    case IDC_FILE_PROGRESS:
    case IDC_TOTAL_PROGRESS:
      return new CBarProgress(parent);
    case IDC_SOURCE_PATH:
      return new CPathComboBox(CPathComboBox::Kind::Source, parent);
    case IDC_DEST_PATH:
      return new CPathComboBox(CPathComboBox::Kind::Destination, parent);
    case IDC_BLOCK_SPIN: {
      // Up-down arrows: a scroll bar no taller than its two arrows, the up arrow counting up.
      auto* arrows = new QScrollBar(Qt::Vertical, parent);
      arrows->setInvertedControls(false);
      arrows->setRange(0, kMaxBlockNumber);
      arrows->setPageStep(1);
      return arrows;
    }
    case IDC_COMPARE:
    case IDC_BRING:
    case IDC_TRAY:
    case IDC_STAY_ON_TOP: {
      // Push-like check boxes: buttons that stay pressed while on.
      auto* toggle = new QPushButton(parent);
      toggle->setCheckable(true);
      return toggle;
    }
    default:
      break;
  }
  if (c.id == ui::IDC_STATIC && c.text.isEmpty()) {
    auto* line = new QFrame(parent);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return line;
  }
  return nullptr;
}

CBlockmuleDlg::CBlockmuleDlg(SettingsStore& store, FileSystem& fs, const QString& sourcePath,
                             QWidget* parent)
    : ui::TemplateDialog(BlockmuleDialogTemplate(), parent, &CBlockmuleDlg::MakeControl),
      store_(store),
      fs_(fs),
      ui_(std::make_unique<DialogCopyUi>(*this)),
      copier_(*ui_, fs_, SystemClock::Instance(), store_, settings_, sources_, dests_),
      tray_(new BlockmuleTray(this)),
      pickers_{DefaultFolderPicker, DefaultOpenPicker, DefaultSavePicker} {
  // A main window of its own: caption, window menu, minimise, no maximise.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowIcon(BlockmuleIcon());
  desktop_ = new ui::DesktopProgress(QStringLiteral("blockmule.desktop"), QStringLiteral("Blockmule"), this);
  engineCaption_ = windowTitle();

  // The owner-drawn controls take their shape from the geometry they were given.
  Control<CRoundButton>(IDC_COPY)->Bind();
  Control<CRoundButton>(IDC_STOP)->Bind();
  Control<CFoldButton>(IDC_MORE)->Bind();
  for (int id : {IDC_FILE_PROGRESS, IDC_TOTAL_PROGRESS}) {
    Control<QProgressBar>(id)->setRange(0, kBarRange);
    Control<QProgressBar>(id)->setValue(0);  // empty, not "no value" (-1) for screen readers
  }
  // The etched line needs two pixel rows to show its groove.
  for (QFrame* line : findChildren<QFrame*>(ui::ControlName(ui::IDC_STATIC), Qt::FindDirectChildrenOnly)) {
    if (line->frameShape() == QFrame::HLine) line->setGeometry(line->x(), line->y() - 1, line->width(), 3);
  }
  // "More..." sits on the line's left end: it lies above it, as an earlier control of a template does.
  Control(IDC_MORE)->raise();
  for (int id : {IDC_PERCENT, IDC_FILES}) {
    auto* text = Control<QLabel>(id);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(false);
    text->setTextFormat(Qt::PlainText);
    text->setAccessibleName({});  // read as what it shows now
  }
  for (QLabel* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    // A label ends a few pixels before the field it names, its text against that end: the
    // desktop's font may fill the room the template gives.
    if (QWidget* field = label->buddy(); field != nullptr && field->y() < label->y() + label->height()) {
      const int right = field->x() - 4;
      const int left = std::min(label->x(), right - label->fontMetrics().horizontalAdvance(label->text()));
      label->setGeometry(left, label->y(), right - left, label->height());
      label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  // Digits only, as the numeric edits of the template.
  for (int id : {IDC_BLOCK_SIZE, IDC_BLOCK_NUMBER, IDC_HEADER_SIZE, IDC_RECONNECT_TIME, IDC_BUFFER_SIZE}) {
    Field(id)->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  }
  // Names for what has no text of its own to be read by.
  // Their edit fields, which hold the focus, are named as the boxes.
  for (auto [box, name] : {std::pair{&sourceBox(), QStringLiteral("Source path")},
                           std::pair{&destBox(), QStringLiteral("Destination path")}}) {
    box->setAccessibleName(name);
    box->lineEdit()->setAccessibleName(name);
  }
  Control(IDC_FILE_PROGRESS)->setAccessibleName(QStringLiteral("File progress"));
  Control(IDC_TOTAL_PROGRESS)->setAccessibleName(QStringLiteral("Total progress"));
  Control(IDC_BLOCK_SPIN)->setAccessibleName(QStringLiteral("Block number up-down"));
  for (const auto& [id, tip] : BlockmuleTooltips()) {
    Control(id)->setToolTip(tip);
    Control(id)->setAccessibleDescription(tip);
  }

  connect(Control<QPushButton>(IDC_SELECT_SOURCE), &QPushButton::clicked, this, &CBlockmuleDlg::OnSelectSource);
  connect(Control<QPushButton>(IDC_SELECT_DEST), &QPushButton::clicked, this, &CBlockmuleDlg::OnSelectDestination);
  connect(Control<QPushButton>(IDC_COPY), &QPushButton::clicked, this, &CBlockmuleDlg::OnCopy);
  connect(Control<QPushButton>(IDC_STOP), &QPushButton::clicked, this, &CBlockmuleDlg::OnStop);
  connect(Control<QCheckBox>(IDC_COPY_DIRECTORY), &QCheckBox::clicked, this, &CBlockmuleDlg::OnCopyDirectory);
  connect(Control<QCheckBox>(IDC_COPY_BLOCK), &QCheckBox::clicked, this, &CBlockmuleDlg::OnCopyBlock);
  connect(Control<QPushButton>(IDC_CLEAR_PATHS), &QPushButton::clicked, this, &CBlockmuleDlg::OnClearPathLists);
  connect(Control<QPushButton>(IDC_MORE), &QPushButton::clicked, this, &CBlockmuleDlg::OnFold);
  connect(Control<QPushButton>(IDC_ABOUT), &QPushButton::clicked, this, &CBlockmuleDlg::OnAbout);
  connect(Control<QPushButton>(IDC_SENDTO), &QPushButton::clicked, this, &CBlockmuleDlg::OnSendTo);
  for (int id : {IDC_COMPARE, IDC_BRING, IDC_TRAY, IDC_STAY_ON_TOP}) {
    auto* toggle = Control<QPushButton>(id);
    connect(toggle, &QPushButton::toggled, this, [this, toggle] { ShowSwitchState(toggle); });
  }
  connect(Control<QPushButton>(IDC_COMPARE), &QPushButton::clicked, this, [this] { StoreSwitch(IDC_COMPARE, "Compare"); });
  connect(Control<QPushButton>(IDC_TRAY), &QPushButton::clicked, this, [this] { StoreSwitch(IDC_TRAY, "Tray"); });
  connect(Control<QPushButton>(IDC_BRING), &QPushButton::clicked, this, [this] { StoreSwitch(IDC_BRING, "Bring"); });
  connect(Control<QPushButton>(IDC_STAY_ON_TOP), &QPushButton::clicked, this, [this] {
    StoreSwitch(IDC_STAY_ON_TOP, "StayOnTop");
    ApplyStayOnTop();
  });
  for (CPathComboBox* box : {&sourceBox(), &destBox()}) {
    connect(box, &QComboBox::editTextChanged, this, &CBlockmuleDlg::TakePathTexts);
    connect(box, &CPathComboBox::pathDropped, this, &CBlockmuleDlg::TakePathTexts);
  }
  for (int id : {IDC_BLOCK_SIZE, IDC_BLOCK_NUMBER, IDC_HEADER_SIZE}) {
    connect(Field(id), &QLineEdit::textChanged, this, &CBlockmuleDlg::BlockFieldsChanged);
  }
  auto* arrows = Control<QScrollBar>(IDC_BLOCK_SPIN);
  // A scroll bar's upper arrow steps down; an up-down's counts up: each arrow is turned round
  // before its step takes effect.
  connect(arrows, &QAbstractSlider::actionTriggered, arrows, [arrows](int action) {
    int step = 0;
    if (action == QAbstractSlider::SliderSingleStepSub || action == QAbstractSlider::SliderPageStepSub) step = 1;
    if (action == QAbstractSlider::SliderSingleStepAdd || action == QAbstractSlider::SliderPageStepAdd) step = -1;
    if (step != 0) arrows->setSliderPosition(std::clamp(arrows->value() + step, arrows->minimum(), arrows->maximum()));
  });
  connect(arrows, &QScrollBar::valueChanged, this,
          [this](int value) { Field(IDC_BLOCK_NUMBER)->setText(QString::number(value)); });
  // Up and down in the block number field step it as the arrows do.
  Field(IDC_BLOCK_NUMBER)->installEventFilter(this);
  // The buffer size and reconnect time are taken when their field loses the focus.
  Field(IDC_BUFFER_SIZE)->installEventFilter(this);
  Field(IDC_RECONNECT_TIME)->installEventFilter(this);

  tray_->SetHaltedQuery([this] { return copier_.state().halted.load(); });
  tray_->FollowCaption(this);
  connect(tray_, &BlockmuleTray::aboutRequested, this, &CBlockmuleDlg::OnAbout);
  connect(tray_, &BlockmuleTray::stopRequested, this, &CBlockmuleDlg::OnStop);
  connect(tray_, &BlockmuleTray::exitRequested, this, &CBlockmuleDlg::OnExit);
  connect(tray_, &BlockmuleTray::restoreRequested, this, &CBlockmuleDlg::RestoreFromTray);

  // Dialog start: block fields, the source from the command line, the settings, the fold.
  Field(IDC_BLOCK_SIZE)->setText(QStringLiteral("102400"));
  Field(IDC_BLOCK_NUMBER)->setText(QStringLiteral("0"));
  Field(IDC_HEADER_SIZE)->setText(QStringLiteral("1"));
  LoadSettings();
  sourceBox().setEditText(sourcePath);
  TakePathTexts();
  expanded_ = false;
  ShowFold();
  auto* more = Control<QPushButton>(IDC_MORE);
  QPalette green = more->palette();
  green.setColor(QPalette::Button, QColor(0, 255, 0));
  more->setPalette(green);
  Control<CFoldButton>(IDC_MORE)->setUnfolded(false);
  // The first control of the template has the focus, so that Tab walks the template's order.
  Control(IDC_SELECT_SOURCE)->setFocus();
}

CBlockmuleDlg::~CBlockmuleDlg() {
  // Normally no command runs when the window goes; if one does, it stops and its calls into the
  // window return at once.
  copier_.state().halted = true;
  ui_->Shutdown();
}

QLineEdit* CBlockmuleDlg::Field(int id) const { return Control<QLineEdit>(id); }
CPathComboBox& CBlockmuleDlg::sourceBox() const { return *Control<CPathComboBox>(IDC_SOURCE_PATH); }
CPathComboBox& CBlockmuleDlg::destBox() const { return *Control<CPathComboBox>(IDC_DEST_PATH); }

void CBlockmuleDlg::LoadSettings() {
  if (std::optional<std::string> failure = settings_.Load(store_, sources_, dests_)) {
    ui::ShowMessageBox(this, QString::fromStdString(*failure), QApplication::applicationName(),
                       ui::Buttons::Ok, QMessageBox::Warning);
    // Without a store the window still copies, with the defaults; never without a buffer.
    if (settings_.buffer.empty() && !settings_.ApplyBufferSize(kDefaultBufferSize)) {
      startFailed_ = true;
      return;
    }
  }
  Control<QPushButton>(IDC_COMPARE)->setChecked(settings_.compareBeginnings);
  Control<QPushButton>(IDC_TRAY)->setChecked(settings_.minimizeToTray);
  Control<QPushButton>(IDC_BRING)->setChecked(settings_.bringToFront);
  Control<QPushButton>(IDC_STAY_ON_TOP)->setChecked(settings_.stayOnTop);
  for (int id : {IDC_COMPARE, IDC_BRING, IDC_TRAY, IDC_STAY_ON_TOP}) ShowSwitchState(Control<QPushButton>(id));
  Field(IDC_BUFFER_SIZE)->setText(QString::number(settings_.bufferSize()));
  Field(IDC_RECONNECT_TIME)->setText(QString::number(settings_.reconnectMinutes));
  sourceBox().ShowHistory(sources_);
  destBox().ShowHistory(dests_);
  ApplyStayOnTop();
}

void CBlockmuleDlg::ShowSwitchState(QPushButton* toggle) {
  // A switch that is on is pushed in and tinted with the selection colour: a pushed-in face
  // alone hardly differs from a raised one in most styles.
  QPalette tinted = palette();
  if (toggle->isChecked()) {
    const QColor face = tinted.color(QPalette::Button);
    const QColor mark = tinted.color(QPalette::Highlight);
    tinted.setColor(QPalette::Button, QColor((face.red() * 3 + mark.red() * 2) / 5,
                                             (face.green() * 3 + mark.green() * 2) / 5,
                                             (face.blue() * 3 + mark.blue() * 2) / 5));
  }
  toggle->setPalette(tinted);
}

// --- Paths -------------------------------------------------------------------------------------

void CBlockmuleDlg::TakePathTexts() {
  sourcePath_ = sourceBox().currentText();
  destPath_ = destBox().currentText();
  UpdateCopyEnabled();
}

void CBlockmuleDlg::UpdateCopyEnabled() {
  Control(IDC_COPY)->setEnabled(!sourcePath_.isEmpty() && !destPath_.isEmpty() &&
                                Control(IDC_SELECT_SOURCE)->isEnabled());
}

void CBlockmuleDlg::OnSelectSource() {
  QString chosen;
  if (copier_.state().directoryMode) {
    chosen = pickers_.folder(this, QStringLiteral("Select Source Directory"), lastSourceFolder_);
    if (!chosen.isEmpty()) lastSourceFolder_ = chosen;
  } else {
    chosen = pickers_.openFile(this);
  }
  if (!chosen.isEmpty()) sourceBox().setEditText(chosen);
  TakePathTexts();
}

void CBlockmuleDlg::OnSelectDestination() {
  QString chosen;
  const QString source = sourceBox().currentText().left(260);
  if (copier_.state().directoryMode) {
    const QString folder =
        pickers_.folder(this, QStringLiteral("Select Destination Directory"), lastDestFolder_);
    if (!folder.isEmpty()) {
      lastDestFolder_ = folder;
      // The copy lands in a folder of the source folder's name.
      const std::optional<std::string> inside = DestinationIn(folder.toStdString(), source.toStdString());
      chosen = inside ? QString::fromStdString(*inside) : folder;
    }
  } else {
    chosen = pickers_.saveFile(this, ProposedName(source));
  }
  if (!chosen.isEmpty()) destBox().setEditText(chosen);
  TakePathTexts();
}

// --- Copy and Stop -----------------------------------------------------------------------------

void CBlockmuleDlg::OnCopy() {
  // One command at a time: a second Copy (a double click, Enter again) while one runs is ignored.
  if (commandRunning_) return;
  TakePathTexts();
  TransferState& state = copier_.state();
  state.sourcePath = sourcePath_.toStdString();
  state.destPath = destPath_.toStdString();
  BlockFieldsChanged();
  stopPressed_ = false;
  desktop_->JobStarted();
  commandRunning_ = true;
  const int result = copier_.OnCopy();
  commandRunning_ = false;
  if (stopPressed_ || state.closeRequested) {
    desktop_->JobStopped();
  } else if (result == 1) {
    desktop_->JobEnded(tr("Blockmule: copy done"), tr("Copied to %1").arg(QString::fromStdString(state.destPath)),
                       false);
  } else {
    desktop_->JobEnded(tr("Blockmule: the copy did not finish"), tr("See the message in its window."), true);
  }
  sourceBox().ShowHistory(sources_);
  destBox().ShowHistory(dests_);
  tray_->SetProgress(-1);
  // Fields changed during the copy take effect now that no worker reads the settings.
  ApplyBufferField();
  StoreReconnectField();
  if (state.closeRequested) EndAfterCloseRequest();
}

void CBlockmuleDlg::OnStop() {
  if (commandRunning_) stopPressed_ = true;
  copier_.OnStop();
}

void CBlockmuleDlg::SetCopyRunning(bool running) {
  const TransferState& state = copier_.state();
  for (int id : {IDC_SELECT_SOURCE, IDC_SELECT_DEST, IDC_SOURCE_PATH, IDC_DEST_PATH, IDC_CLEAR_PATHS,
                 IDC_BUFFER_SIZE, IDC_RECONNECT_TIME}) {
    Control(id)->setEnabled(!running);
  }
  Control(IDC_COPY_DIRECTORY)->setEnabled(!running && !state.blockMode);
  Control(IDC_COPY_BLOCK)->setEnabled(!running && !state.directoryMode);
  if (running) {
    Control(IDC_COPY)->setEnabled(false);
  } else {
    UpdateCopyEnabled();
    tray_->SetProgress(-1);
  }
  // A new command's speed starts from nothing; a stopped one has none to show.
  rate_ = TransferRate();
  rateStarted_ = false;
  rateText_.clear();
  setWindowTitle(WithRate(engineCaption_, rateText_));
  for (int id : {IDC_FILE_PROGRESS, IDC_TOTAL_PROGRESS}) {
    Control(id)->setAccessibleDescription(Control(id)->toolTip());
  }
}

void CBlockmuleDlg::SetCaption(const QString& caption) {
  engineCaption_ = caption;
  setWindowTitle(WithRate(engineCaption_, rateText_));
}

void CBlockmuleDlg::ShowRate() {
  const TransferState& state = copier_.state();
  if (!commandRunning_ || state.halted) return;
  const int64_t now = rateClock_->MonotonicMs();
  const int64_t total = state.bytesTotal, done = std::max<int64_t>(state.bytesDone, 0);
  if (!rateStarted_) {
    rate_.Start(now, static_cast<uint64_t>(done));  // what a resumed copy had is no speed
    rateStarted_ = true;
  } else {
    rate_.Add(now, static_cast<uint64_t>(done));
  }
  if (total > 0) desktop_->SetProgress(static_cast<double>(std::min(done, total)) / static_cast<double>(total));
  // Nothing while too little was seen, or when nothing moved for a while (no old guess).
  const std::optional<double> perSecond = rate_.BytesPerSecond(now);
  const int64_t fileSize = state.fileSize;
  std::optional<uint64_t> fileLeft;
  if (fileSize > 0) fileLeft = rate_.SecondsFor(now, static_cast<uint64_t>(std::max<int64_t>(fileSize - state.fileDone, 0)));
  const QString totalText = QString::fromStdString(
      RateAndTimeLeftText(rate_, now, total > 0 ? std::optional<uint64_t>(total) : std::nullopt));
  const QString fileText = fileLeft ? Duration(*fileLeft) + QStringLiteral(" left") : QString();
  // A folder's copy: the file's time left and the whole copy's; a file or a block is the job.
  const std::optional<uint64_t> allLeft =
      total > 0 ? rate_.SecondsLeft(now, static_cast<uint64_t>(total)) : std::nullopt;
  if (state.directoryMode && perSecond && fileLeft && allLeft) {
    rateText_ = QString::fromStdString(RateText(*perSecond)) + QStringLiteral(", file ") + Duration(*fileLeft) +
                QStringLiteral(", all ") + Duration(*allLeft) + QStringLiteral(" left");
  } else {
    rateText_ = totalText;
  }
  setWindowTitle(WithRate(engineCaption_, rateText_));
  // Screen readers hear the same on the bars (their painting has no room for text).
  for (const auto& [id, text] : {std::pair{IDC_FILE_PROGRESS, fileText}, std::pair{IDC_TOTAL_PROGRESS, totalText}}) {
    const QString description = text.isEmpty() ? Control(id)->toolTip() : text;
    if (Control(id)->accessibleDescription() != description) Control(id)->setAccessibleDescription(description);
  }
}

void CBlockmuleDlg::SetStaticText(int id, const QString& text) {
  if (auto* label = Control<QLabel>(id)) label->setText(text);
}

void CBlockmuleDlg::SetProgress(int bar, int position) {
  if (auto* progress = Control<QProgressBar>(bar)) progress->setValue(std::clamp(position, 0, kBarRange));
  if (bar == IDC_TOTAL_PROGRESS && commandRunning_) tray_->SetProgress(position * 100 / kBarRange);
}

void CBlockmuleDlg::OnCopyDirectory() {
  TransferState& state = copier_.state();
  state.directoryMode = Control<QCheckBox>(IDC_COPY_DIRECTORY)->isChecked();
  if (state.directoryMode) {
    Control<QCheckBox>(IDC_COPY_BLOCK)->setChecked(false);
    state.blockMode = false;
    for (int id : {IDC_BLOCK_SIZE, IDC_BLOCK_NUMBER, IDC_BLOCK_SPIN, IDC_HEADER_SIZE}) Control(id)->setEnabled(false);
  }
  Control(IDC_COPY_BLOCK)->setEnabled(!state.directoryMode && !commandRunning_);
}

void CBlockmuleDlg::OnCopyBlock() {
  TransferState& state = copier_.state();
  state.blockMode = Control<QCheckBox>(IDC_COPY_BLOCK)->isChecked();
  if (state.blockMode) {
    Control<QCheckBox>(IDC_COPY_DIRECTORY)->setChecked(false);
    state.directoryMode = false;
  }
  for (int id : {IDC_BLOCK_SIZE, IDC_BLOCK_NUMBER, IDC_BLOCK_SPIN, IDC_HEADER_SIZE}) {
    Control(id)->setEnabled(state.blockMode);
  }
  Control(IDC_COPY_DIRECTORY)->setEnabled(!state.blockMode && !commandRunning_);
}

void CBlockmuleDlg::BlockFieldsChanged() {
  // Read by each pass when it starts (the fields stay enabled during a copy).
  copier_.headerKBField = UnsignedOf(Field(IDC_HEADER_SIZE)->text());
  copier_.blockKBField = UnsignedOf(Field(IDC_BLOCK_SIZE)->text());
  const uint32_t number = UnsignedOf(Field(IDC_BLOCK_NUMBER)->text());
  copier_.blockNumberField = number;
  auto* arrows = Control<QScrollBar>(IDC_BLOCK_SPIN);
  const QSignalBlocker quiet(arrows);
  arrows->setValue(static_cast<int>(std::min<uint32_t>(number, kMaxBlockNumber)));
}

// --- Settings ----------------------------------------------------------------------------------

void CBlockmuleDlg::StoreSwitch(int id, const char* name) {
  if (!settings_.StoreSwitch(store_, name, Control<QPushButton>(id)->isChecked())) {
    ui::ShowMessageBox(this, QString::fromUtf8(kSettingsError), QApplication::applicationName(),
                       ui::Buttons::Ok, QMessageBox::Warning);
  }
}

void CBlockmuleDlg::ApplyStayOnTop() {
  // In or out of the topmost band without moving, resizing or activating the window.
  const bool on = settings_.stayOnTop;
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
  const bool shown = isVisible();
  if (!shown) {
    // Before the first show: the window still opens where it would (centred).
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    return;
  }
  const QRect place = geometry();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);  // hides the window
  setGeometry(place);
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  show();
  setAttribute(Qt::WA_ShowWithoutActivating, false);
}

std::optional<uint32_t> CBlockmuleDlg::RangedField(int id, uint32_t min, uint32_t max) {
  QLineEdit* field = Field(id);
  bool ok = false;
  const qulonglong n = field->text().trimmed().toULongLong(&ok);
  if (ok && n >= min && n <= max) return static_cast<uint32_t>(n);
  if (applyingField_) return std::nullopt;
  applyingField_ = true;  // the box takes the focus from the field: no second message for that
  ui::ShowMessageBox(this, QStringLiteral("Please enter an integer between %1 and %2.").arg(min).arg(max),
                     QApplication::applicationName(), ui::Buttons::Ok, QMessageBox::Warning);
  applyingField_ = false;
  field->setFocus();
  field->selectAll();
  return std::nullopt;
}

void CBlockmuleDlg::ApplyBufferField() {
  if (commandRunning_ || applyingField_) return;  // the worker reads the buffer
  if (Field(IDC_BUFFER_SIZE)->text() == QString::number(settings_.bufferSize())) return;
  std::optional<uint32_t> bytes = RangedField(IDC_BUFFER_SIZE, kMinBufferSize, kMaxBufferSize);
  if (!bytes) return;
  if (!settings_.ApplyBufferSize(*bytes)) {
    ui::ShowMessageBox(this, QString::fromUtf8(kNoBufferMemoryTrySmaller), QApplication::applicationName(),
                       ui::Buttons::Ok, QMessageBox::Warning);
  }
}

void CBlockmuleDlg::StoreReconnectField() {
  if (commandRunning_ || applyingField_) return;  // the worker reads the reconnect time
  if (Field(IDC_RECONNECT_TIME)->text() == QString::number(settings_.reconnectMinutes)) return;
  // An empty field is 0: the source is tried once more, then given up.
  const uint32_t minutes = Field(IDC_RECONNECT_TIME)->text().isEmpty()
                               ? 0
                               : RangedField(IDC_RECONNECT_TIME, 0, kMaxReconnectMinutes)
                                     .value_or(settings_.reconnectMinutes);
  if (!settings_.StoreReconnectTime(store_, minutes)) {
    ui::ShowMessageBox(this, QString::fromUtf8(kSettingsError), QApplication::applicationName(),
                       ui::Buttons::Ok, QMessageBox::Warning);
  }
}

void CBlockmuleDlg::OnClearPathLists() {
  if (ui::ShowMessageBox(this, QStringLiteral("Вы действительно хотите очистить список путей?"),
                         QApplication::applicationName(), ui::Buttons::YesNoInRussian,
                         QMessageBox::Question) != QMessageBox::Yes) {
    return;
  }
  sources_.Clear();
  dests_.Clear();
  // The paths the copy uses stay: Copy stays as it was.
  for (CPathComboBox* box : {&sourceBox(), &destBox()}) {
    const QSignalBlocker quiet(box);
    box->clear();
    box->setEditText({});
  }
  if (!StorePathHistories(store_, sources_, dests_)) {
    ui::ShowMessageBox(this, QString::fromUtf8(kSettingsError), QApplication::applicationName(),
                       ui::Buttons::Ok, QMessageBox::Warning);
  }
}

// --- Fold, About, SendTo -----------------------------------------------------------------------

void CBlockmuleDlg::OnFold() {
  expanded_ = !expanded_;
  ShowFold();
}

void CBlockmuleDlg::ShowFold() {
  // Folded, the settings below the line are hidden (out of sight, out of the Tab order and of
  // screen readers), and the window ends a little below "More...", which shows whole.
  for (const ui::ControlTemplate& c : BlockmuleDialogTemplate().controls) {
    if (c.rect.top() <= kFoldLineDu) continue;
    for (QWidget* w : findChildren<QWidget*>(ui::ControlName(c.id), Qt::FindDirectChildrenOnly)) {
      if (w->geometry().top() >= units().ToPixelsY(kFoldLineDu) + 2) w->setVisible(expanded_);
    }
  }
  const int folded = std::max(units().ToPixelsY(kFoldedHeightDu), Control(IDC_MORE)->geometry().bottom() + 4);
  const int height = expanded_ ? units().ToPixelsY(BlockmuleDialogTemplate().size.height()) : folded;
  setFixedSize(width(), height);  // the top left stays where it is
  Control<CFoldButton>(IDC_MORE)->setUnfolded(expanded_);
}

void CBlockmuleDlg::OnAbout() { CAboutDlg::Run(this); }

void CBlockmuleDlg::OnSendTo() {
  QStringList notWritten;
  const bool all = CreateSendToShortcut(QCoreApplication::applicationFilePath(), &notWritten);
  ui::ShowMessageBox(this, SendToShortcutReport(SendToShortcutFiles(), notWritten),
                     QApplication::applicationName(), ui::Buttons::Ok,
                     all ? QMessageBox::Information : QMessageBox::Warning);
}

// --- Closing -----------------------------------------------------------------------------------

void CBlockmuleDlg::OnExit() { accept(); }

void CBlockmuleDlg::accept() {
  RemoveTrayIcon();
  TransferState& state = copier_.state();
  if (commandRunning_) {
    // The copy stops; the program ends once its worker has, as after a close request, so the
    // window (out of the tray by now) stays reachable until then.
    state.halted = true;
    state.closeRequested = true;
    return;
  }
  // The range checks of the dialog's data exchange; a value out of range keeps the window.
  if (!RangedField(IDC_BUFFER_SIZE, kMinBufferSize, kMaxBufferSize)) return;
  if (!RangedField(IDC_RECONNECT_TIME, 0, kMaxReconnectMinutes)) return;
  ui::TemplateDialog::accept();
}

void CBlockmuleDlg::reject() {
  // Escape and the Cancel command: nothing, unless the window was asked to close.
  if (!copier_.state().closeRequested) return;
  RemoveTrayIcon();
  if (commandRunning_) {
    copier_.state().halted = true;  // OnCopy ends the window once the worker has ended
    return;
  }
  ui::TemplateDialog::reject();
}

void CBlockmuleDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  copier_.state().closeRequested = true;
  reject();
}

void CBlockmuleDlg::EndAfterCloseRequest() {
  RemoveTrayIcon();
  ui::TemplateDialog::reject();
}

// --- Tray --------------------------------------------------------------------------------------

void CBlockmuleDlg::changeEvent(QEvent* event) {
  ui::TemplateDialog::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) {
    // The switches' tint follows the colour scheme.
    for (int id : {IDC_COMPARE, IDC_BRING, IDC_TRAY, IDC_STAY_ON_TOP}) {
      if (auto* toggle = Control<QPushButton>(id)) ShowSwitchState(toggle);
    }
  }
  if (event->type() == QEvent::WindowStateChange && isMinimized() && !inTray_ &&
      (StandingBox() != nullptr || (settings_.minimizeToTray && BlockmuleTray::available()))) {
    MinimizeToTray();
  }
}

QWidget* CBlockmuleDlg::StandingBox() const {
  // A modal box of this window (a message, a question, the About box) that waits for the user.
  QWidget* modal = QApplication::activeModalWidget();
  for (QWidget* w = modal; w != nullptr; w = w->parentWidget()) {
    if (w == this) return modal == this ? nullptr : modal;
  }
  return nullptr;
}

void CBlockmuleDlg::MinimizeToTray() {
  if (QWidget* box = StandingBox()) {
    // A box that waits for an answer never hides with the window: its icon in the tray could
    // not be clicked while the box holds the program. The window stays in view with it.
    QMetaObject::invokeMethod(
        this,
        [this, box = QPointer<QWidget>(box)] {
          showNormal();
          raise();
          if (box) {
            box->showNormal();  // the window manager may have minimised it with its window
            box->raise();
            box->activateWindow();
          }
        },
        Qt::QueuedConnection);
    return;
  }
  if (!settings_.minimizeToTray || !BlockmuleTray::available()) {
    showMinimized();
    return;
  }
  tray_->Show(windowTitle());
  inTray_ = true;
  // Hidden once the minimise has been handled.
  QMetaObject::invokeMethod(this, [this] { if (inTray_) hide(); }, Qt::QueuedConnection);
}

void CBlockmuleDlg::RestoreFromTray() {
  showNormal();
  raise();
  activateWindow();
  RemoveTrayIcon();
  ReassertOnTop(40);
}

void CBlockmuleDlg::ReassertOnTop(int triesLeft) {
  // A window shown again from the tray (withdrawn meanwhile) carries its topmost state, but a
  // window manager may read that only from a request made once the window is mapped again.
  if (!isVisible() || windowHandle() == nullptr || !settings_.stayOnTop) return;
  if (!windowHandle()->isExposed()) {
    if (triesLeft > 0) QTimer::singleShot(50, this, [this, triesLeft] { ReassertOnTop(triesLeft - 1); });
    return;
  }
  const Qt::WindowFlags flags = windowHandle()->flags();
  windowHandle()->setFlags(flags & ~Qt::WindowStaysOnTopHint);
  windowHandle()->setFlags(flags);
}

void CBlockmuleDlg::RemoveTrayIcon() {
  if (inTray_) tray_->Hide();
  inTray_ = false;
}

void CBlockmuleDlg::BringToFront() {
  if (inTray_) {
    RestoreFromTray();
    return;
  }
  showNormal();
  raise();
  activateWindow();
}

// --- Mouse: tooltips over disabled controls, dragging, the window menu ---------------------------

bool CBlockmuleDlg::event(QEvent* event) {
  if (event->type() == QEvent::ChildPolished) {
    auto* child = qobject_cast<QDialog*>(static_cast<QChildEvent*>(event)->child());
    if (child != nullptr && child->isWindow()) {
      // A box of this window about to show while the window is in the tray (a message of the
      // copy, the About box from the tray menu): the window comes back with it, so that the box
      // is in view and its answer reachable.
      if (inTray_) RestoreFromTray();
      child->installEventFilter(this);  // nor is it ever left minimised (eventFilter)
    }
  }
  if (event->type() == QEvent::ToolTip) {
    // The dialog gets the tooltip request where a disabled control lies (Qt shows none for
    // it): the first control of the relay list under the mouse speaks.
    auto* help = static_cast<QHelpEvent*>(event);
    for (int id : TooltipRelayIds()) {
      QWidget* control = Control(id);
      if (control != nullptr && control->isVisible() && control->geometry().contains(help->pos())) {
        QToolTip::showText(help->globalPos(), control->toolTip(), control);
        return true;
      }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  return ui::TemplateDialog::event(event);
}

bool CBlockmuleDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowStateChange && watched != this) {
    // A box minimised on its own would hold the window without a way back to it (no taskbar
    // entry of its own): it shows again, with its window.
    auto* box = qobject_cast<QDialog*>(watched);
    if (box != nullptr && box->isWindow() && box->isModal() && box->isMinimized()) {
      QMetaObject::invokeMethod(
          this,
          [this, box = QPointer<QDialog>(box)] {
            if (!box) return;
            showNormal();
            box->showNormal();
            box->raise();
            box->activateWindow();
          },
          Qt::QueuedConnection);
    }
  }
  if (event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Losing the focus to a menu or another window leaves the field as it is.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      if (watched == Field(IDC_BUFFER_SIZE)) ApplyBufferField();
      if (watched == Field(IDC_RECONNECT_TIME)) StoreReconnectField();
    }
  }
  if (watched == Field(IDC_BLOCK_NUMBER) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      auto* arrows = Control<QScrollBar>(IDC_BLOCK_SPIN);
      arrows->setValue(arrows->value() + (key == Qt::Key_Up ? 1 : -1));
      return true;
    }
  }
  return ui::TemplateDialog::eventFilter(watched, event);
}

void CBlockmuleDlg::contextMenuEvent(QContextMenuEvent* event) {
  // Desktops do not let a program add to the window menu: the About entry is here instead.
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("window menu"));
  QAction* about = menu.addAction(AboutCommandText(), this, &CBlockmuleDlg::OnAbout);
  menu.setDefaultAction(about);
  menu.exec(event->globalPos());
}

void CBlockmuleDlg::mousePressEvent(QMouseEvent* event) {
  // Dragged from anywhere on the background, as by the caption.
  if (event->button() == Qt::LeftButton && childAt(event->position().toPoint()) == nullptr) {
    if (windowHandle() != nullptr && windowHandle()->startSystemMove()) return;
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    return;
  }
  ui::TemplateDialog::mousePressEvent(event);
}

void CBlockmuleDlg::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    move(event->globalPosition().toPoint() - dragOffset_);
    return;
  }
  ui::TemplateDialog::mouseMoveEvent(event);
}

void CBlockmuleDlg::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  ui::TemplateDialog::mouseReleaseEvent(event);
}

}  // namespace lan::blockmule

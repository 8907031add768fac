#include "fetchwise/ui/CFetchwiseDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QTextCursor>
#include <algorithm>
#include <exception>
#include <system_error>

#include "common/clock/Clock.h"
#include "fetchwise/engine/BufferLimit.h"
#include "fetchwise/engine/CopyEngine.h"
#include "fetchwise/engine/Sources.h"
#include "fetchwise/ui/DialogCopyHost.h"
#include "fetchwise/ui/FetchwiseDialogs.h"
#include "fetchwise/ui/FetchwiseIds.h"
#include "fetchwise/ui/HelpText.h"
#include "ui/AccessibleNames.h"
#include "ui/DesktopProgress.h"
#include "ui/MessageBox.h"
#include "ui/PathPickers.h"

namespace lan::fetchwise {

namespace {

constexpr uint32_t kMaxUnsigned = 0xFFFFFFFFu;
constexpr uint32_t kMaxPartNumber = 65535;

// The log box shows lines without their carriage returns; the log's text keeps them.
QString Shown(const QString& text) {
  QString shown = text;
  shown.remove(QLatin1Char('\r'));
  return shown;
}

// Local folders and files, or the network's through the pickers' Network button.
QString DefaultFolderPicker(QWidget* parent, const QString& title, const QString& preselect) {
  return ui::PickFolder(parent, title.isEmpty() ? QStringLiteral("Open") : title, preselect);
}

QStringList DefaultFilesPicker(QWidget* parent) {
  return ui::PickOpenFiles(parent, QStringLiteral("Open"), QString());
}

// A Source text item: the path in double quotes.
QString Quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

}  // namespace

CFetchwiseDlg::CFetchwiseDlg(CopyJob& job, FileSystem& fs, const QString& sourceText,
                             QWidget* parent)
    : ui::TemplateDialog(FetchwiseDialogTemplate(), parent),
      job_(job),
      fs_(fs),
      host_(std::make_unique<DialogCopyHost>(*this)),
      pickers_{DefaultFolderPicker, DefaultFilesPicker},
      sourceText_(sourceText) {
  // A main window with its own taskbar button: caption, window menu, minimize, no maximize.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowIcon(FetchwiseIcon());
  job_.running = false;
  desktop_ = new ui::DesktopProgress(QStringLiteral("fetchwise.desktop"), QStringLiteral("Fetchwise"), this);

  logBox_ = Control<QPlainTextEdit>(IDC_LOG);
  logBox_->setReadOnly(true);
  // No horizontal scroll bar: long lines wrap, a long path without blanks anywhere.
  logBox_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  logBox_->setAccessibleName(QStringLiteral("Log"));
  Control<QProgressBar>(IDC_FILE_PROGRESS)->setAccessibleName(QStringLiteral("File progress"));
  Control<QProgressBar>(IDC_TOTAL_PROGRESS)->setAccessibleName(QStringLiteral("Total progress"));
  for (int id : {IDC_FILE_LABEL, IDC_TOTAL_LABEL}) {
    Control<QLabel>(id)->setTextFormat(Qt::PlainText);
    Control<QLabel>(id)->setWordWrap(false);
  }
  for (int id : {IDC_FILE_PROGRESS, IDC_TOTAL_PROGRESS}) {
    // A reset bar reads minimum - 1, which screen readers would speak as -1.
    Control<QProgressBar>(id)->setRange(0, 1000);
    Control<QProgressBar>(id)->setValue(0);
  }

  // The hidden button that carries messages is a window of its own that is never shown: so it
  // is neither a Tab stop nor among the controls screen readers list.
  auto* carrier = Control<QPushButton>(IDC_APPEND_LOG);
  const QRect carrierPlace = carrier->geometry();
  carrier->setFocusPolicy(Qt::NoFocus);
  carrier->setWindowFlags(Qt::Window);
  carrier->setGeometry(carrierPlace);
  connect(carrier, &QPushButton::clicked, this, [this] { AppendLogText(pendingMessage_); });
  connect(Control<QCheckBox>(IDC_CHECK_AFTER_COPY), &QCheckBox::clicked, this,
          &CFetchwiseDlg::OnCheckAfterCopy);
  connect(Control<QCheckBox>(IDC_COPY_BY_PARTS), &QCheckBox::clicked, this,
          &CFetchwiseDlg::OnCopyByParts);
  connect(Control<QCheckBox>(IDC_SKIP_UNREADABLE), &QCheckBox::clicked, this,
          &CFetchwiseDlg::OnSkipUnreadable);
  connect(Control<QCheckBox>(IDC_VERIFY), &QCheckBox::clicked, this,
          [this](bool on) { verify_ = on; });
  connect(Control<QPushButton>(IDC_BROWSE_DESTINATION), &QPushButton::clicked, this,
          &CFetchwiseDlg::OnBrowseDestination);
  connect(Control<QPushButton>(IDC_BROWSE_SOURCE_FOLDER), &QPushButton::clicked, this,
          &CFetchwiseDlg::OnBrowseSourceFolder);
  connect(Control<QPushButton>(IDC_BROWSE_SOURCE_FILES), &QPushButton::clicked, this,
          &CFetchwiseDlg::OnBrowseSourceFiles);

  // The About entry: desktops do not all let a program add to the window menu, so it sits in
  // the window's own right-click menu (the log box's too) and on F1.
  auto* about = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(about, &QShortcut::activated, this, &CFetchwiseDlg::OnAbout);
  // Retry failed: on Ctrl+R and in both right-click menus (the Menu key opens the log's).
  retryAction_ = new QAction(QStringLiteral("&Retry failed"), this);
  retryAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  retryAction_->setShortcutContext(Qt::WindowShortcut);
  retryAction_->setEnabled(false);
  addAction(retryAction_);
  connect(retryAction_, &QAction::triggered, this, &CFetchwiseDlg::OnRetryFailed);
  logBox_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(logBox_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    std::unique_ptr<QMenu> menu(logBox_->createStandardContextMenu(at));
    menu->setAccessibleName(QStringLiteral("Log"));
    menu->addSeparator();
    AddCommands(*menu);
    menu->exec(logBox_->viewport()->mapToGlobal(at));
  });
  connect(&exitPoll_, &QTimer::timeout, this, [this] {
    if (job_.threadFinished || exitAsked_.elapsed() >= kExitGraceMs) CloseNow();
  });
  exitPoll_.setInterval(50);

  // Dialog start: the controls from the variables, then the sources listed under the help,
  // which opens at its top.
  UpdateData(false);
  ParseSourcesIntoJob(HelpText());
  logBox_->moveCursor(QTextCursor::Start);
  logBox_->verticalScrollBar()->setValue(0);
}

void CFetchwiseDlg::AddCommands(QMenu& menu) {
  UpdateCommands();
  menu.addAction(retryAction_);
  menu.addAction(AboutCommandText(), this, &CFetchwiseDlg::OnAbout);
}

void CFetchwiseDlg::UpdateCommands() {
  // On from the job's end: the copy thread is then only letting go of its buffers.
  retryAction_->setEnabled(!failed_.empty() && !job_.running);
}

CFetchwiseDlg::~CFetchwiseDlg() {
  // Normally the thread has ended before the window may close; if the window goes anyway, the
  // copy stops and its calls into the window return at once.
  job_.running = false;
  host_->Shutdown();
  if (copyThread_.joinable()) copyThread_.join();
}

QLineEdit* CFetchwiseDlg::Field(int id) const { return Control<QLineEdit>(id); }

PartSettings CFetchwiseDlg::LivePartSettings() const {
  std::lock_guard lock(partsMutex_);
  return parts_;
}

void CFetchwiseDlg::SetPartSetting(const std::function<void(PartSettings&)>& change) {
  std::lock_guard lock(partsMutex_);
  change(parts_);
}

bool CFetchwiseDlg::ReadUnsigned(int id, uint32_t& value, uint32_t min, uint32_t max,
                                 bool ranged) {
  QLineEdit* field = Field(id);
  const QString text = field->text().trimmed();
  bool ok = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
  });
  qulonglong number = ok ? text.toULongLong(&ok) : 0;
  ok = ok && number <= kMaxUnsigned;
  QString complaint;
  if (!ok) {
    complaint = QStringLiteral("Please enter a positive integer.");
  } else if (ranged && (number < min || number > max)) {
    complaint = QStringLiteral("Please enter an integer between %1 and %2.").arg(min).arg(max);
  }
  if (!complaint.isEmpty()) {
    ui::ShowMessageBox(this, complaint, {}, ui::Buttons::Ok, QMessageBox::Warning);
    field->setFocus();
    field->selectAll();
    return false;
  }
  value = static_cast<uint32_t>(number);
  return true;
}

bool CFetchwiseDlg::UpdateData(bool saveAndValidate) {
  auto* checkAfterCopy = Control<QCheckBox>(IDC_CHECK_AFTER_COPY);
  auto* copyByParts = Control<QCheckBox>(IDC_COPY_BY_PARTS);
  auto* reget = Control<QCheckBox>(IDC_REGET);
  auto* skip = Control<QCheckBox>(IDC_SKIP_UNREADABLE);
  if (!saveAndValidate) {
    ShowLogText();
    Field(IDC_BUFFER_SIZE)->setText(QString::number(bufferSize_));
    Field(IDC_RECONNECT_LIMIT)->setText(QString::number(reconnectLimit_));
    Field(IDC_SOURCE)->setText(sourceText_);
    checkAfterCopy->setChecked(checkAfterCopy_);
    Field(IDC_DESTINATION)->setText(destination_);
    Field(IDC_CHECK_CYCLES)->setText(QString::number(checkCycles_));
    const PartSettings parts = LivePartSettings();
    Field(IDC_HEADER)->setText(QString::number(parts.header));
    Field(IDC_PART_NUMBER)->setText(QString::number(parts.partNumber));
    Field(IDC_PART_SIZE)->setText(QString::number(parts.partSize));
    copyByParts->setChecked(parts.copyByParts);
    reget->setChecked(parts.reget);
    skip->setChecked(skipUnreadable_);
    Control<QCheckBox>(IDC_VERIFY)->setChecked(verify_);
    return true;
  }
  // Read in the window's order; a refused field leaves the ones before it read.
  // A buffer bigger than the memory can give would only fail later, in the copy.
  if (!ReadUnsigned(IDC_BUFFER_SIZE, bufferSize_, 0, LargestBuffer(), true)) return false;
  if (!ReadUnsigned(IDC_RECONNECT_LIMIT, reconnectLimit_, 0, kMaxUnsigned, false)) return false;
  sourceText_ = Field(IDC_SOURCE)->text();
  checkAfterCopy_ = checkAfterCopy->isChecked();
  destination_ = Field(IDC_DESTINATION)->text();
  if (!ReadUnsigned(IDC_CHECK_CYCLES, checkCycles_, 0, kMaxUnsigned, false)) return false;
  // The part fields count only with Copy by parts; while they are disabled the user could not
  // mend a value they were told is wrong, so they are read when the box is ticked.
  if (copyByParts->isChecked()) {
    uint32_t number = 0;
    if (!ReadUnsigned(IDC_HEADER, number, 0, kMaxUnsigned, false)) return false;
    SetPartSetting([number](PartSettings& p) { p.header = number; });
    if (!ReadUnsigned(IDC_PART_NUMBER, number, 1, kMaxPartNumber, true)) return false;
    SetPartSetting([number](PartSettings& p) { p.partNumber = number; });
    if (!ReadUnsigned(IDC_PART_SIZE, number, 0, kMaxUnsigned, false)) return false;
    SetPartSetting([number](PartSettings& p) { p.partSize = number; });
  }
  const bool byParts = copyByParts->isChecked(), regetOn = reget->isChecked();
  SetPartSetting([&](PartSettings& p) {
    p.copyByParts = byParts;
    p.reget = regetOn;
  });
  skipUnreadable_ = skip->isChecked();
  verify_ = Control<QCheckBox>(IDC_VERIFY)->isChecked();
  return true;
}

void CFetchwiseDlg::ShowLogText() { logBox_->setPlainText(Shown(logText_)); }

void CFetchwiseDlg::LogMessage(const QString& text) {
  // As a message to the hidden button, whose command appends it.
  pendingMessage_ = text;
  Control<QPushButton>(IDC_APPEND_LOG)->click();
}

void CFetchwiseDlg::AppendLogText(const QString& message) {
  // The log's rules decide; the box only does what they say.
  const LogModel::Edit edit = log_.Append(message.toStdString());
  if (edit.cleared) {
    logText_.clear();
    logBox_->clear();
  }
  const QString added = QString::fromStdString(edit.inserted);
  const qsizetype from = std::min<qsizetype>(static_cast<qsizetype>(edit.from), logText_.size());
  QTextCursor cursor(logBox_->document());
  cursor.setPosition(static_cast<int>(Shown(logText_.left(from)).size()));
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.insertText(Shown(added));
  logText_.replace(from, logText_.size() - from, added);
  // The newest line in view, as the caret at the end keeps it.
  logBox_->moveCursor(QTextCursor::End);
  logBox_->verticalScrollBar()->setValue(logBox_->verticalScrollBar()->maximum());
}

void CFetchwiseDlg::ShowProgress(const ProgressSnapshot& p) {
  ShowRate(p);
  const int perMille = std::clamp(p.filePerMille, 0, 1000);
  auto* fileLabel = Control<QLabel>(IDC_FILE_LABEL);
  fileLabel->setText(QString::asprintf("File (%d/%d) %3d%%", p.fileIndex, p.fileCount, perMille / 10));
  fileLabel->setAccessibleName(fileLabel->text());
  Control<QProgressBar>(IDC_FILE_PROGRESS)->setValue(perMille);
  const QString source = QString::fromStdString(p.currentSource);
  QString caption;
  if (p.totalBytes != 0) {
    const int64_t done = std::max<int64_t>(p.bytesDone, 0);
    const int percent = static_cast<int>(done * 100 / p.totalBytes);
    auto* totalLabel = Control<QLabel>(IDC_TOTAL_LABEL);
    totalLabel->setText(QString::asprintf("Total %3d%%", percent));
    totalLabel->setAccessibleName(totalLabel->text());
    Control<QProgressBar>(IDC_TOTAL_PROGRESS)
        ->setValue(static_cast<int>(std::min<int64_t>(done * 1000 / p.totalBytes, 1000)));
    // The source is text, never part of the format.
    caption = QString::asprintf("%3d%% - ", percent);
    const int64_t now = SystemClock::Instance().MonotonicMs();
    if (const std::optional<uint64_t> left = rate_.SecondsLeft(now, static_cast<uint64_t>(p.totalBytes))) {
      caption += QString::fromStdString(DurationText(*left)) + QStringLiteral(" left - ");
    }
    caption += source;
    desktop_->SetProgress(static_cast<double>(done) / static_cast<double>(p.totalBytes));
  } else {
    caption = QStringLiteral("from ") + source;
    desktop_->SetProgress(perMille / 1000.0);
  }
  setWindowTitle(caption);
  setAccessibleName(caption);
}

void CFetchwiseDlg::ShowRate(const ProgressSnapshot& p) {
  const int64_t now = SystemClock::Instance().MonotonicMs();
  const uint64_t done = static_cast<uint64_t>(std::max<int64_t>(p.bytesDone, 0));
  if (!rateStarted_) {
    rate_.Start(now, done);  // what a resumed job had is no speed
    rateStarted_ = true;
  } else {
    rate_.Add(now, done);
  }
  QString fileText;
  if (p.fileSize > 0) {
    const uint64_t fileLeft = static_cast<uint64_t>(std::max<int64_t>(p.fileSize - p.fileBytes, 0));
    if (const std::optional<uint64_t> seconds = rate_.SecondsFor(now, fileLeft)) {
      fileText = QString::fromStdString(DurationText(*seconds)) + QStringLiteral(" left");
    }
  }
  const std::optional<uint64_t> total =
      p.totalBytes > 0 ? std::optional<uint64_t>(static_cast<uint64_t>(p.totalBytes)) : std::nullopt;
  const QString totalText = QString::fromStdString(RateAndTimeLeftText(rate_, now, total));
  const std::pair<int, QString> bars[] = {{IDC_FILE_PROGRESS, fileText}, {IDC_TOTAL_PROGRESS, totalText}};
  for (const auto& [id, text] : bars) {
    auto* bar = Control<QProgressBar>(id);
    bar->setFormat(text);
    bar->setTextVisible(!text.isEmpty());
    bar->setAccessibleDescription(text);
  }
}

void CFetchwiseDlg::EndRate() {
  // A job that ended or was aborted has no speed and no time left: the bars and the caption keep
  // only where it got to.
  rate_ = TransferRate();
  rateStarted_ = false;
  for (int id : {IDC_FILE_PROGRESS, IDC_TOTAL_PROGRESS}) {
    auto* bar = Control<QProgressBar>(id);
    bar->setTextVisible(false);
    bar->setFormat(QString());
    bar->setAccessibleDescription(QString());
  }
  static const QRegularExpression timeLeft(QStringLiteral("^( *\\d+% - )(\\d+(:\\d\\d)+|over 99 h) left - "));
  QString caption = windowTitle();
  caption.replace(timeLeft, QStringLiteral("\\1"));
  setWindowTitle(caption);
  setAccessibleName(caption);
}

void CFetchwiseDlg::ResetProgress() {
  rate_ = TransferRate();
  rateStarted_ = false;
  for (int id : {IDC_FILE_PROGRESS, IDC_TOTAL_PROGRESS}) {
    auto* bar = Control<QProgressBar>(id);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFormat(QString());
    bar->setAccessibleDescription(QString());
  }
  auto* fileLabel = Control<QLabel>(IDC_FILE_LABEL);
  fileLabel->setText(QString::asprintf("File (%d/%d) %3d%%", 0, 0, 0));
  fileLabel->setAccessibleName(fileLabel->text());
  auto* totalLabel = Control<QLabel>(IDC_TOTAL_LABEL);
  totalLabel->setText(QString::asprintf("Total %3d%%", 0));
  totalLabel->setAccessibleName(totalLabel->text());
}

void CFetchwiseDlg::SetStartText(const QString& text) {
  auto* start = Control<QPushButton>(IDC_START);
  start->setText(text);
  start->setAccessibleName(ui::PlainText(text));  // what the button does now, not at first
}

void CFetchwiseDlg::ParseSourcesIntoJob(const QString& firstMessage) {
  LogMessage(firstMessage);
  job_.sources = ParseSources(sourceText_.toStdString());
  job_.destinations.clear();
  for (const std::string& source : job_.sources) {
    LogMessage(QString::fromStdString(source) + QStringLiteral("\r\n"));
  }
}

void CFetchwiseDlg::BringToFront() {
  if (isMinimized()) showNormal();
  if (!isVisible()) show();
  raise();
  activateWindow();
}

void CFetchwiseDlg::OnStartAbort() {
  if (job_.running || !job_.threadFinished) {
    // Abort; a new job waits until the copy thread has ended.
    SetStartText(QStringLiteral("&Start"));
    job_.running = false;
    desktop_->JobStopped();
    EndRate();
    BringToFront();
    return;
  }
  StartJob(nullptr);
}

void CFetchwiseDlg::OnJobEnded() {
  // The copy thread waits for this call: its list is complete and nobody writes it now.
  failed_ = job_.notCopied;
  const bool failed = !failed_.empty() || job_.jobFlags != 0;
  const QString where = QString::fromStdString(job_.destination.empty() ? std::string(".") : job_.destination);
  const QString notCopied = failed_.size() == 1 ? tr("Fetchwise: 1 file not copied")
                                                : tr("Fetchwise: %1 files not copied").arg(failed_.size());
  desktop_->JobEnded(failed ? (failed_.empty() ? tr("Fetchwise: the copy failed") : notCopied)
                            : tr("Fetchwise: copy done"),
                     failed ? tr("See the log in the window.") : tr("Copied to %1").arg(where), failed);
  if (!failed_.empty()) {
    LogMessage(QStringLiteral("\r\nnot copied : %1 (Retry failed, Ctrl+R, copies them again)\r\n")
                   .arg(failed_.size()));
    for (const CopyJob::NotCopied& n : failed_) {
      LogMessage(QStringLiteral("  %1 : %2\r\n")
                     .arg(QString::fromStdString(n.source), QString::fromStdString(n.why)));
    }
  }
  OnStartAbort();
  UpdateCommands();
}

void CFetchwiseDlg::OnRetryFailed() {
  if (job_.running || !job_.threadFinished) return;
  if (failed_.empty()) {
    LogMessage(QStringLiteral("\r\nnothing to retry: the last job copied everything\r\n"));
    return;
  }
  const std::vector<CopyJob::NotCopied> retry = failed_;
  StartJob(&retry);
}

void CFetchwiseDlg::StartJob(const std::vector<CopyJob::NotCopied>* retry) {
  // A job never starts with a value the user was just told is wrong.
  if (!UpdateData(true)) return;
  log_.Clear();
  logText_.clear();
  UpdateData(false);
  if (retry == nullptr) {
    ParseSourcesIntoJob(QString());
  } else {
    // Each file into the folder it was meant for, whatever the fields say now.
    job_.sources.clear();
    job_.destinations.clear();
    for (const CopyJob::NotCopied& n : *retry) {
      job_.sources.push_back(n.source);
      job_.destinations.push_back(n.destinationFolder);
      LogMessage(QString::fromStdString(n.source) + QStringLiteral("\r\n"));
    }
  }
  failed_.clear();
  ResetProgress();
  desktop_->JobStarted();
  SaveSettings();
  SetStartText(QStringLiteral("&Abort"));
  if (copyThread_.joinable()) copyThread_.join();  // it has finished: this does not wait

  job_.bufferSize = bufferSize_;
  job_.reconnectLimit = reconnectLimit_;
  job_.checkCycles = checkCycles_;
  job_.checkAfterCopy = checkAfterCopy_;
  job_.skipUnreadable = skipUnreadable_;
  job_.verify = verify_;
  job_.destination = destination_.toStdString();
  job_.jobFlags = 0;
  job_.running = true;
  job_.threadFinished = false;
  UpdateCommands();
  try {
    copyThread_ = std::thread([this] {
      try {
        CopyEngine engine(job_, *host_, fs_, SystemClock::Instance());
        engine.CopyThreadMain();
      } catch (const std::exception& e) {
        host_->LogMessage(std::string("\r\ninternal failure: ") + e.what() + "\r\n");
        if (job_.running) host_->JobEnded();
        job_.threadFinished = true;
      }
    });
  } catch (const std::system_error& e) {
    LogMessage(QStringLiteral("\r\nthe copy thread cannot be started: %1\r\n").arg(e.what()));
    job_.running = false;
    job_.threadFinished = true;
    SetStartText(QStringLiteral("&Start"));
  }
}

void CFetchwiseDlg::OnExit() {
  if (job_.running) OnStartAbort();  // takes the Abort branch
  if (job_.threadFinished) {
    CloseNow();
    return;
  }
  LogMessage(QStringLiteral("\r\nWait until copy thread exits..."));
  if (!exitPoll_.isActive()) {
    exitAsked_.start();
    exitPoll_.start();
  }
}

void CFetchwiseDlg::CloseNow() {
  exitPoll_.stop();
  SaveSettings();
  // A thread that has not ended by now is stuck in a call to a frozen server: the window goes
  // without it (the program ends without waiting; see CFetchwiseApp).
  if (job_.threadFinished && copyThread_.joinable()) copyThread_.join();
  QDialog::done(ui::IDCANCEL);
}

bool CFetchwiseDlg::QuietUnsigned(int id, uint32_t max, uint32_t& value) const {
  bool ok = false;
  const QString text = Field(id)->text().trimmed();
  const qulonglong number = text.toULongLong(&ok);
  if (!ok || text.startsWith(QLatin1Char('+')) || number > max) return false;
  value = static_cast<uint32_t>(number);
  return true;
}

void CFetchwiseDlg::UseSettings(SettingsStore& store) {
  settings_ = &store;
  const std::string key = kSettingsKey;
  if (auto d = store.ReadString(key, "Destination")) destination_ = QString::fromStdString(*d);
  if (auto v = store.ReadDword(key, "BufferSize"); v && *v <= LargestBuffer()) bufferSize_ = *v;
  if (auto v = store.ReadDword(key, "ReconnectLimit")) reconnectLimit_ = *v;
  if (auto v = store.ReadDword(key, "CheckCycles")) checkCycles_ = *v;
  if (auto v = store.ReadDword(key, "CheckAfterCopy")) checkAfterCopy_ = *v != 0;
  if (auto v = store.ReadDword(key, "SkipUnreadable")) skipUnreadable_ = *v != 0;
  if (auto v = store.ReadDword(key, "Verify")) verify_ = *v != 0;
  UpdateData(false);
  Field(IDC_BUFFER_SIZE)->setEnabled(!checkAfterCopy_);
}

void CFetchwiseDlg::SaveSettings() {
  if (settings_ == nullptr) return;
  // What the fields hold now where it is a valid value, else what was last read from them.
  uint32_t number = 0;
  if (QuietUnsigned(IDC_BUFFER_SIZE, LargestBuffer(), number)) bufferSize_ = number;
  if (QuietUnsigned(IDC_RECONNECT_LIMIT, kMaxUnsigned, number)) reconnectLimit_ = number;
  if (QuietUnsigned(IDC_CHECK_CYCLES, kMaxUnsigned, number)) checkCycles_ = number;
  destination_ = Field(IDC_DESTINATION)->text();
  const std::string key = kSettingsKey;
  settings_->CreateKey(key);
  settings_->WriteString(key, "Destination", destination_.toStdString());
  settings_->WriteDword(key, "BufferSize", bufferSize_);
  settings_->WriteDword(key, "ReconnectLimit", reconnectLimit_);
  settings_->WriteDword(key, "CheckCycles", checkCycles_);
  settings_->WriteDword(key, "CheckAfterCopy", checkAfterCopy_ ? 1 : 0);
  settings_->WriteDword(key, "SkipUnreadable", skipUnreadable_ ? 1 : 0);
  settings_->WriteDword(key, "Verify", verify_ ? 1 : 0);
}

void CFetchwiseDlg::accept() { OnStartAbort(); }

void CFetchwiseDlg::reject() { OnExit(); }

void CFetchwiseDlg::OnCheckAfterCopy() {
  checkAfterCopy_ = Control<QCheckBox>(IDC_CHECK_AFTER_COPY)->isChecked();
  Field(IDC_BUFFER_SIZE)->setEnabled(!checkAfterCopy_);
  bufferSize_ = checkAfterCopy_ ? kCheckBufferSize : kDefaultBufferSize;
  Field(IDC_BUFFER_SIZE)->setText(QString::number(bufferSize_));
}

void CFetchwiseDlg::SetPartFieldsEnabled(bool enabled) {
  for (int id : {IDC_REGET, IDC_HEADER, IDC_PART_NUMBER, IDC_PART_SIZE}) {
    Control(id)->setEnabled(enabled);
  }
}

void CFetchwiseDlg::OnCopyByParts() {
  const bool on = Control<QCheckBox>(IDC_COPY_BY_PARTS)->isChecked();
  SetPartSetting([on](PartSettings& p) { p.copyByParts = on; });  // the next file sees it
  SetPartFieldsEnabled(on);
}

void CFetchwiseDlg::OnSkipUnreadable() {
  skipUnreadable_ = Control<QCheckBox>(IDC_SKIP_UNREADABLE)->isChecked();
}

void CFetchwiseDlg::OnBrowseDestination() {
  if (!UpdateData(true)) return;
  const QString folder =
      pickers_.folder(this, QStringLiteral("Choose Destination Dir"), destination_);
  if (folder.isEmpty()) return;
  destination_ = folder;
  UpdateData(false);
}

void CFetchwiseDlg::OnBrowseSourceFolder() {
  const bool append = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
  if (!UpdateData(true)) return;
  const QString folder =
      pickers_.folder(this, QStringLiteral("Choose Source Dir"), lastSourceFolder_);
  if (folder.isEmpty()) return;
  if (append) {
    sourceText_ += QLatin1Char(' ') + Quoted(folder);
  } else {
    sourceText_ = Quoted(folder) + QLatin1Char(' ');
  }
  lastSourceFolder_ = folder;
  UpdateData(false);
}

void CFetchwiseDlg::OnBrowseSourceFiles() {
  const bool append = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
  if (!UpdateData(true)) return;
  const QStringList files = pickers_.files(this);
  if (files.isEmpty()) return;
  QString list;
  for (const QString& file : files) list += Quoted(file) + QLatin1Char(' ');
  sourceText_ = append ? sourceText_ + QLatin1Char(' ') + list : list;
  UpdateData(false);
}

void CFetchwiseDlg::OnAbout() { RunAboutBox(this); }

void CFetchwiseDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.setAccessibleName(QStringLiteral("Fetchwise"));
  AddCommands(menu);
  menu.exec(event->globalPos());
}

}  // namespace lan::fetchwise

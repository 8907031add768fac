#pragma once
// The copier's whole window: the job's fields, the log box, the two progress bars and the
// buttons. It starts the copy thread, aborts it, and closes only once that thread has ended.
// The copy thread reaches it through DialogCopyHost, always on this window's thread.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QElapsedTimer>
#include <QTimer>

#include "common/clock/TransferRate.h"
#include "common/fs/FileSystem.h"
#include "common/settings/SettingsStore.h"
#include "fetchwise/engine/CopyHost.h"
#include "fetchwise/engine/CopyJob.h"
#include "fetchwise/engine/LogModel.h"
#include "ui/TemplateDialog.h"

class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;

namespace lan::ui {
class DesktopProgress;
}

namespace lan::fetchwise {

class DialogCopyHost;

// What UpdateProgress shows, taken from the job on the copy thread.
struct ProgressSnapshot {
  int fileIndex = 0;
  int fileCount = 0;
  int filePerMille = 0;
  int64_t totalBytes = 0;
  int64_t bytesDone = 0;
  int64_t fileBytes = 0;
  int64_t fileSize = 0;
  std::string currentSource;
};

class CFetchwiseDlg : public ui::TemplateDialog {
  Q_OBJECT
 public:
  // The pickers behind the browse buttons; tests put their own in.
  struct Pickers {
    // The chosen folder, or empty for Cancel.
    std::function<QString(QWidget* parent, const QString& title, const QString& preselect)> folder;
    // The chosen files, in the order the dialog gives them; empty for Cancel.
    std::function<QStringList(QWidget* parent)> files;
  };

  static constexpr int kLogClearAt = static_cast<int>(LogModel::kClearAt);
  static constexpr int kLogLimit = static_cast<int>(LogModel::kLimit);
  // Exit during a job closes the window once the copy thread has ended, and no later than
  // this after Exit: a thread stuck in a call to a frozen server is not waited for.
  static constexpr int kExitGraceMs = 2000;
  // Where the window keeps its last destination and options between runs.
  static constexpr const char* kSettingsKey = "Software\\Sorrelby\\Fetchwise\\Settings";

  // `sourceText`: the command line less the program, as the Source text. `fs` is what the copy
  // thread reads and writes through; it must outlive the window.
  CFetchwiseDlg(CopyJob& job, FileSystem& fs, const QString& sourceText, QWidget* parent = nullptr);
  ~CFetchwiseDlg() override;

  void SetPickers(Pickers pickers) { pickers_ = std::move(pickers); }
  // Takes the destination and options last used from `store`, and keeps them there at every
  // Start and at the end; `store` must outlive the window.
  void UseSettings(SettingsStore& store);

  // Commands.
  void OnStartAbort();
  void OnExit();
  void OnCheckAfterCopy();
  void OnCopyByParts();
  void OnSkipUnreadable();
  void OnBrowseDestination();
  void OnBrowseSourceFolder();
  void OnBrowseSourceFiles();
  void OnAbout();
  // The files the last job did not copy, again, each into the folder it was meant for.
  void OnRetryFailed();
  // The copy thread's end of a job that was not aborted.
  void OnJobEnded();

  // Field exchange, in the window's order: true reads the controls into the variables (stopping
  // at the first field that does not hold a valid value, after saying so), false writes the
  // variables into the controls.
  bool UpdateData(bool saveAndValidate);

  // On this window's thread: the log's rules (below the log, or replacing its last line; emptied
  // before it would reach 29000 characters).
  void LogMessage(const QString& text);
  void AppendLogText(const QString& message);
  void ShowProgress(const ProgressSnapshot& progress);

  // Any thread: the part settings as the window's variables hold them now.
  PartSettings LivePartSettings() const;

  const CopyJob& job() const { return job_; }
  const std::vector<CopyJob::NotCopied>& failed() const { return failed_; }
  QAction& retryAction() const { return *retryAction_; }
  // The log's rules, which the log box mirrors.
  const LogModel& logModel() const { return log_; }
  // The log as the program keeps it: lines end in "\r\n".
  const QString& logText() const { return logText_; }
  QPlainTextEdit& logBox() const { return *logBox_; }

 protected:
  void accept() override;  // Enter: Start / Abort
  void reject() override;  // Escape and the close box: Exit
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ParseSourcesIntoJob(const QString& firstMessage);
  void StartJob(const std::vector<CopyJob::NotCopied>* retry);
  void ResetProgress();
  void ShowRate(const ProgressSnapshot& progress);
  void EndRate();
  void SetStartText(const QString& text);
  void CloseNow();
  void SaveSettings();
  bool QuietUnsigned(int id, uint32_t max, uint32_t& value) const;
  void AddCommands(QMenu& menu);
  void UpdateCommands();
  void SetPartFieldsEnabled(bool enabled);
  void SetPartSetting(const std::function<void(PartSettings&)>& change);
  void BringToFront();
  bool ReadUnsigned(int id, uint32_t& value, uint32_t min, uint32_t max, bool ranged);
  void ShowLogText();
  QLineEdit* Field(int id) const;

  CopyJob& job_;
  FileSystem& fs_;
  std::unique_ptr<DialogCopyHost> host_;
  std::thread copyThread_;
  Pickers pickers_;
  QPlainTextEdit* logBox_ = nullptr;
  QAction* retryAction_ = nullptr;
  SettingsStore* settings_ = nullptr;
  // Exit asked for during a job: closes once the copy thread has ended, or at the grace's end.
  QTimer exitPoll_;
  QElapsedTimer exitAsked_;
  std::vector<CopyJob::NotCopied> failed_;  // of the last job that ended by itself
  // The job's speed and time left, and what the desktop is told of it.
  TransferRate rate_;
  bool rateStarted_ = false;
  ui::DesktopProgress* desktop_ = nullptr;

  // The window's variables.
  LogModel log_;
  QString logText_;  // log_'s text as the box's text, lines ending in "\r\n"
  uint32_t bufferSize_ = kDefaultBufferSize;
  uint32_t reconnectLimit_ = kDefaultReconnectLimit;
  QString sourceText_;
  bool checkAfterCopy_ = false;
  QString destination_;
  uint32_t checkCycles_ = 1;
  bool skipUnreadable_ = false;
  bool verify_ = false;
  QString lastSourceFolder_;  // what "Из папки" returned last, this run

  // Read by the copy thread at every file.
  mutable std::mutex partsMutex_;
  PartSettings parts_;

  QString pendingMessage_;
};

}  // namespace lan::fetchwise

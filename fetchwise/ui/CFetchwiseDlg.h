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

#include "common/fs/FileSystem.h"
#include "fetchwise/engine/CopyHost.h"
#include "fetchwise/engine/CopyJob.h"
#include "ui/TemplateDialog.h"

class QLineEdit;
class QPlainTextEdit;

namespace lan::fetchwise {

class DialogCopyHost;

// What UpdateProgress shows, taken from the job on the copy thread.
struct ProgressSnapshot {
  int fileIndex = 0;
  int fileCount = 0;
  int filePerMille = 0;
  int64_t totalBytes = 0;
  int64_t bytesDone = 0;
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

  static constexpr int kLogClearAt = 29000;
  static constexpr int kLogLimit = 32000;

  // `sourceText`: the command line less the program, as the Source text. `fs` is what the copy
  // thread reads and writes through; it must outlive the window.
  CFetchwiseDlg(CopyJob& job, FileSystem& fs, const QString& sourceText, QWidget* parent = nullptr);
  ~CFetchwiseDlg() override;

  void SetPickers(Pickers pickers) { pickers_ = std::move(pickers); }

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
  // The log as the program keeps it: lines end in "\r\n".
  const QString& logText() const { return logText_; }
  QPlainTextEdit& logBox() const { return *logBox_; }

 protected:
  void accept() override;  // Enter: Start / Abort
  void reject() override;  // Escape and the close box: Exit
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ParseSourcesIntoJob();
  void SetPartFieldsEnabled(bool enabled);
  void SetPartSetting(const std::function<void(PartSettings&)>& change);
  void BringToFront();
  bool ReadUnsigned(int id, uint32_t& value, uint32_t min, uint32_t max, bool ranged);
  void SetLogBoxText(const QString& text);
  QLineEdit* Field(int id) const;

  CopyJob& job_;
  FileSystem& fs_;
  std::unique_ptr<DialogCopyHost> host_;
  std::thread copyThread_;
  Pickers pickers_;
  QPlainTextEdit* logBox_ = nullptr;

  // The window's variables.
  QString logText_;
  uint32_t bufferSize_ = kDefaultBufferSize;
  uint32_t reconnectLimit_ = kDefaultReconnectLimit;
  QString sourceText_;
  bool checkAfterCopy_ = false;
  QString destination_;
  uint32_t checkCycles_ = 1;
  bool skipUnreadable_ = false;
  QString lastSourceFolder_;  // what "Из папки" returned last, this run

  // Read by the copy thread at every file.
  mutable std::mutex partsMutex_;
  PartSettings parts_;

  // The log box's state.
  int logLastLineStart_ = 0;
  int logLength_ = -1;  // not measured yet
  QString pendingMessage_;
};

}  // namespace lan::fetchwise

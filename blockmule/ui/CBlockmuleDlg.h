#pragma once
// The block copier's window, template 102: the path boxes, the mode switches, Copy and Stop, the
// two progress bars and, below the "More..." fold, the settings. Copy runs the engine's command
// on this thread; the engine pumps this window's queue while its worker copies, so Stop, the
// tray, the tooltips and the fold stay alive. The window can hide in the tray, be dragged by its
// background and stay on top.

#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

#include "blockmule/engine/BlockCopier.h"
#include "blockmule/engine/CopierSettings.h"
#include "blockmule/engine/PathHistory.h"
#include "common/clock/Clock.h"
#include "common/clock/TransferRate.h"
#include "common/fs/FileSystem.h"
#include "common/settings/SettingsStore.h"
#include "ui/TemplateDialog.h"

class QLineEdit;
class QPushButton;

namespace lan::ui {
class DesktopProgress;
}

namespace lan::blockmule {

class BlockmuleTray;
class CPathComboBox;
class DialogCopyUi;

class CBlockmuleDlg : public ui::TemplateDialog {
  Q_OBJECT
 public:
  // The pickers behind "Select Source" and "Select Destination"; tests put their own in.
  struct Pickers {
    // The chosen folder, or empty for Cancel.
    std::function<QString(QWidget* parent, const QString& title, const QString& start)> folder;
    // An existing file, or empty.
    std::function<QString(QWidget* parent)> openFile;
    // Where to save, `proposed` offered as the name (replacing a file is asked there); or empty.
    std::function<QString(QWidget* parent, const QString& proposed)> saveFile;
  };

  static constexpr uint32_t kMinBufferSize = 1;
  static constexpr uint32_t kMaxBufferSize = 1048576;
  static constexpr uint32_t kMaxReconnectMinutes = 432000;
  // The fold, in dialog units: the settings area shows below this height only when unfolded
  // (where "More..." ends and the settings begin).
  static constexpr int kFoldedHeightDu = 96;
  static constexpr int kFoldLineDu = 90;  // the etched line; the settings lie below it

  // `sourcePath`: the command line, the source box's first text. `store` keeps the settings and
  // path lists, `fs` is what the copy reads and writes; both outlive the window.
  CBlockmuleDlg(SettingsStore& store, FileSystem& fs, const QString& sourcePath,
                QWidget* parent = nullptr);
  ~CBlockmuleDlg() override;

  void SetPickers(Pickers pickers) { pickers_ = std::move(pickers); }
  // The settings could not be had at start (the message was shown): the window must not run.
  bool startFailed() const { return startFailed_; }

  // Commands.
  void OnSelectSource();
  void OnSelectDestination();
  void OnCopy();
  void OnStop();
  void OnCopyDirectory();
  void OnCopyBlock();
  void OnClearPathLists();
  void OnFold();
  void OnAbout();
  void OnSendTo();
  void OnExit();  // command 1: the tray's "Exit"

  // What the copy's port does on this thread.
  void SetStaticText(int id, const QString& text);
  void SetProgress(int bar, int position);
  void BringToFront();
  void RemoveTrayIcon();
  void SetCopyRunning(bool running);
  // The copy's caption, shown with the speed and the time left put in behind its percentage.
  void SetCaption(const QString& caption);
  // The speed and the time left from the command's counters, after each turn of updates: in the
  // caption (so in the tray's tip), for screen readers on the bars, and on the launcher entry.
  void ShowRate();
  // Where the speed's time comes from; tests give their own.
  void SetRateClock(const Clock& clock) { rateClock_ = &clock; }

  // Minimised into the tray (or plainly where there is none); back out of it.
  void MinimizeToTray();
  void RestoreFromTray();
  bool inTray() const { return inTray_; }
  bool expanded() const { return expanded_; }
  bool commandRunning() const { return commandRunning_; }
  BlockmuleTray& tray() const { return *tray_; }
  BlockCopier& copier() { return copier_; }
  const CopierSettings& settings() const { return settings_; }
  const QString& sourcePath() const { return sourcePath_; }
  const QString& destPath() const { return destPath_; }
  CPathComboBox& sourceBox() const;
  CPathComboBox& destBox() const;

 protected:
  void accept() override;  // command 1
  void reject() override;  // Cancel: acts only after a close request
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ReassertOnTop(int triesLeft);
  static QWidget* MakeControl(const ui::ControlTemplate& control, QWidget* parent);
  void LoadSettings();
  void TakePathTexts();
  void UpdateCopyEnabled();
  void StoreSwitch(int id, const char* name);
  void ApplyStayOnTop();
  void ApplyBufferField();
  void StoreReconnectField();
  void BlockFieldsChanged();
  void EndAfterCloseRequest();
  QWidget* StandingBox() const;
  void ShowFold();
  void ShowSwitchState(QPushButton* toggle);
  // An unsigned number from a field, range-checked with the standard message (the field then
  // takes the focus); nothing when it does not fit.
  std::optional<uint32_t> RangedField(int id, uint32_t min, uint32_t max);
  QLineEdit* Field(int id) const;

  SettingsStore& store_;
  FileSystem& fs_;
  CopierSettings settings_;
  PathHistory sources_, dests_;
  std::unique_ptr<DialogCopyUi> ui_;
  BlockCopier copier_;
  BlockmuleTray* tray_ = nullptr;
  Pickers pickers_;

  QString sourcePath_, destPath_;
  QString lastSourceFolder_, lastDestFolder_;
  bool expanded_ = false;
  bool inTray_ = false;
  bool commandRunning_ = false;
  bool startFailed_ = false;
  bool applyingField_ = false;  // a range message is up for a field
  bool dragging_ = false;
  QPoint dragOffset_;

  // The command's speed and time left, and what the desktop is told of it.
  const Clock* rateClock_ = &SystemClock::Instance();
  TransferRate rate_;
  bool rateStarted_ = false;
  QString engineCaption_;  // as the copy wrote it
  QString rateText_;       // "12.3 MB/s, 4:07 left", put into it
  bool stopPressed_ = false;
  ui::DesktopProgress* desktop_ = nullptr;
};

}  // namespace lan::blockmule

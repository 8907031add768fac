#pragma once
// The search program's main window: the menu bar and three toolbars as bands, the scheme box,
// the one-pane status line, the result list or the download list, and the commands that start a
// search, switch views and keep the window's settings.

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <map>
#include <memory>

#include "common/net/NetworkBrowser.h"
#include "common/settings/SettingsStore.h"
#include "lanorama/engine/CLanoramaDoc.h"
#include "lanorama/ui/CLanoramaView.h"
#include "lanorama/ui/CommandIds.h"
#include "lanorama/ui/FrameSearchObserver.h"
#include "lanorama/ui/RebarBand.h"
#include "lanorama/ui/RebarState.h"
#include "lanorama/ui/RecentFiles.h"
#include "lanorama/ui/ResultPrinter.h"
#include "lanorama/ui/ResultActions.h"

namespace lan::lanorama {

inline constexpr const char* kSettingsKey = "Software\\QV\\Lanorama\\Settings";

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  CMainFrame(SettingsStore& settings, NetworkBrowser& network, QWidget* parent = nullptr);
  // Sharing the network with the search lets closing end within CLanoramaDoc::kCloseWaitMs,
  // whatever the hosts do: a search caught in a call that ignores the stop is left behind.
  CMainFrame(SettingsStore& settings, std::shared_ptr<NetworkBrowser> network, QWidget* parent = nullptr);
  // Stops the search (the engine's calls return at once from now on) and waits for it.
  ~CMainFrame() override;

  CLanoramaDoc& doc() { return *doc_; }
  CLanoramaView& resultView() { return *view_; }
  ResultActions& resultActions() { return *actions_; }
  RecentFiles& recentFiles() { return *recentFiles_; }
  ResultPrinter& resultPrinter() { return printer_; }
  // Opens a document file, as Open does, and puts it first in the recent file list; a file that
  // cannot be read is told and taken off the list.
  bool OpenDocumentFile(const QString& path);
  QAction* Command(int id) const;
  QToolBar* Band(int index) const { return bands_[static_cast<size_t>(index)]; }
  QComboBox& schemeBox() { return *schemeBox_; }
  QLineEdit& filterBox() { return *filterBox_; }
  QString statusText() const { return statusPane_->text(); }
  // "N of M shown" while the filter hides some files; empty otherwise.
  QString filterCountText() const;
  int shownView() const { return shownView_; }
  // "N hosts not searched — details" after a search that missed some; hidden otherwise.
  QPushButton& skippedNotice() { return *skippedNotice_; }
  // The open "Search" dialog, or null.
  QDialog* findDialog() const { return findDialog_; }
  QWidget* View(int number) const;
  bool toolbarsLocked() const;

  // The user's schemes as Options stored them, into the table and the scheme box (once the
  // running search, if any, has ended).
  void TakeUserSchemes();

  // Where the copiers are looked for, in its "Utils" folder: the program's own folder unless set.
  void SetProgramFolder(const QString& folder) { programFolder_ = folder; }

  // The status line's only pane.
  void SetStatusText(const QString& text);

  // Through the engine's port (FrameSearchObserver), on the GUI thread.
  void SetEngineStatusText(const QString& text);
  void OnSearchStarted();
  void OnSearchEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* AddCommand(int id, const QString& menuText, const QList<QKeySequence>& keys = {});
  void BuildCommands();
  void BuildMenus(QMenuBar* menuBar);
  void BuildBands(QMenuBar* menuBar);
  void FitSchemeBox();
  // The non-empty slots' names in slot order, `chosen` shown (the first slot when it names none).
  void FillSchemeBox(const QString& chosen);
  void Options();
  void ReadSettings();
  void SaveSettings();
  void RestoreBands();
  std::vector<BandState> BandStates() const;
  std::vector<RebarBand*> RebarBands() const;
  CMainFrame(SettingsStore& settings, std::shared_ptr<NetworkBrowser> shared, NetworkBrowser& network,
             QWidget* parent);

  void Find();
  void StopSearch();
  void ShowSkippedReport();
  void NewSearch();
  void Open();
  // The result view's file commands: nothing unless the result list is shown.
  void ResultViewCommand(int id);
  void LockToolbars(bool locked);
  void ShowView(int number);
  void SearchInList();
  void StartCopier(const char* name);
  void StartCopier(const char* name, const std::string& path);
  void StartCopier(const char* name, const std::vector<std::string>& paths);
  // The status text with what the filter shows of it.
  void ShowStatus();
  void PutBackFindButton();
  void SetFindButton(const QString& text, const QIcon& icon);

  SettingsStore& settings_;
  std::unique_ptr<FrameSearchObserver> observer_;
  std::unique_ptr<CLanoramaDoc> doc_;
  GridMode gridMode_ = GridMode::Plain;
  QString lastSchemeName_;
  std::optional<std::vector<uint8_t>> placement_;

  std::map<int, QAction*> commands_;
  std::array<QToolBar*, 4> bands_{};
  QComboBox* schemeBox_ = nullptr;
  QLabel* statusPane_ = nullptr;
  QPushButton* skippedNotice_ = nullptr;
  QLineEdit* filterBox_ = nullptr;
  QLabel* filterCount_ = nullptr;
  QString statusBase_;  // the last status text, before the filter's count
  bool showModified_ = false;
  bool humanSizes_ = false;
  QAction* stopInList_ = nullptr;
  QStackedWidget* views_ = nullptr;
  CLanoramaView* view_ = nullptr;
  QWidget* downView_ = nullptr;
  int shownView_ = VIEW_RESULTS;
  bool stopShown_ = false;
  bool userSchemesPending_ = false;  // stored while a search ran
  QIcon findIcon_;
  QString engineStatus_;
  QPointer<QDialog> findDialog_;  // one at a time
  ResultActions* actions_ = nullptr;  // the view's child
  RecentFiles* recentFiles_ = nullptr;
  ResultPrinter printer_;
  QString programFolder_;
};

}  // namespace lan::lanorama

#pragma once
// Blockmule's icon in the notification area: the window's caption as its tip (cut to 63
// characters), a left click asks for the window back, the context menu offers "About Box"
// (bold, the default), "Stop" (grey while no copy runs) and "Exit". The menu exists whether or
// not the desktop has a tray, so it can be built and inspected anywhere; where there is no tray
// the window minimises plainly and the icon is never shown.

#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace lan::blockmule {

class BlockmuleTray : public QObject {
  Q_OBJECT
 public:
  static constexpr int kTipLength = 63;
  // Command ids of the tray menu (the dialog's own commands).
  static constexpr int kAboutCommand = 16;
  static constexpr int kStopCommand = 1007;
  static constexpr int kExitCommand = 1;

  explicit BlockmuleTray(QObject* parent = nullptr);
  ~BlockmuleTray() override;

  // Whether the desktop has a notification area to show the icon in.
  static bool available();

  // Adds the icon with `caption` as its tip; Hide removes it. Without a tray both only keep
  // the state.
  void Show(const QString& caption);
  void Hide();
  bool shown() const { return shown_; }

  // The tip follows the caption: set only when it changed, cut to 63 characters.
  void SetTip(const QString& caption);
  QString tip() const { return tip_; }
  // Keeps the tip equal to `window`'s caption from now on, and the icon with it: a progress
  // caption ("Blockmule: 42% ...") shows the copying icon at that percentage, the idle caption
  // ("Tinkerby") the idle icon; any other caption (a reconnect text) keeps the icon as it is.
  void FollowCaption(QWidget* window);
  void FollowCaptionText(const QString& caption);

  // Asked each time the menu opens: true while no copy runs, which greys "Stop".
  void SetHaltedQuery(std::function<bool()> halted);

  // The icon's state: the copying icon (with the percentage as a filling ring when 0..100) or
  // the idle one (percent < 0).
  void SetProgress(int percent);
  int progress() const { return percent_; }
  QIcon icon() const { return icon_; }

  // The context menu, brought up to date as when it opens (Stop greyed or not).
  QMenu* PrepareMenu();
  QMenu* menu() const { return menu_.get(); }
  QAction* aboutAction() const { return about_; }
  QAction* stopAction() const { return stop_; }
  QAction* exitAction() const { return exit_; }

  // The same as the desktop's clicks on the icon, for the window and for tests.
  void LeftClick();

 Q_SIGNALS:
  void aboutRequested();
  void stopRequested();
  void exitRequested();
  void restoreRequested();

 private:
  void UpdateIcon();

  std::unique_ptr<QMenu> menu_;
  QAction* about_ = nullptr;
  QAction* stop_ = nullptr;
  QAction* exit_ = nullptr;
  QSystemTrayIcon* icon_tray_ = nullptr;  // only where a tray exists
  std::function<bool()> halted_;
  QString tip_;
  QIcon icon_;
  int percent_ = -1;
  bool shown_ = false;
};

// The program icon (our own drawing) and the tray's two states.
QIcon BlockmuleIcon();
QIcon BlockmuleTrayIcon(bool copying);

}  // namespace lan::blockmule

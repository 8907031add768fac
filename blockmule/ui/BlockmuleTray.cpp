#include "blockmule/ui/BlockmuleTray.h"

#include <algorithm>

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QSystemTrayIcon>
#include <QWidget>

// The artwork lives in this static library: it must be registered before its first use.
static void InitShellArtwork() { Q_INIT_RESOURCE(blockmule_shell); }

namespace lan::blockmule {

namespace {

void RegisterArtwork() {
  static const bool registered = (InitShellArtwork(), true);
  (void)registered;
}

// At most `length` UTF-16 units, never half a surrogate pair.
QString CutTo(const QString& text, int length) {
  if (text.size() <= length) return text;
  QString cut = text.left(length);
  if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
  return cut;
}

QIcon CopyingIconAt(int percent) {
  // The copying picture with a ring that fills clockwise from the top as the copy goes on.
  const int side = 64;
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QSvgRenderer(QStringLiteral(":/blockmule/tray-copying.svg")).render(&painter, QRectF(6, 6, 52, 52));
  const QRectF ring(3, 3, side - 6, side - 6);
  painter.setPen(QPen(QColor(0, 0, 0, 60), 5));
  painter.drawEllipse(ring);
  painter.setPen(QPen(QColor(58, 154, 70), 5, Qt::SolidLine, Qt::FlatCap));
  painter.drawArc(ring, 90 * 16, -percent * 360 * 16 / 100);
  painter.end();
  return QIcon(pixmap);
}

}  // namespace

QIcon BlockmuleIcon() {
  RegisterArtwork();
  return QIcon(QStringLiteral(":/blockmule/blockmule.svg"));
}

QIcon BlockmuleTrayIcon(bool copying) {
  RegisterArtwork();
  return QIcon(copying ? QStringLiteral(":/blockmule/tray-copying.svg")
                       : QStringLiteral(":/blockmule/tray-idle.svg"));
}

BlockmuleTray::BlockmuleTray(QObject* parent) : QObject(parent), menu_(std::make_unique<QMenu>()) {
  menu_->setObjectName(QStringLiteral("TrayMenu"));
  menu_->setAccessibleName(QStringLiteral("TrayMenu"));
  about_ = menu_->addAction(QStringLiteral("About Box"));
  menu_->addSeparator();
  stop_ = menu_->addAction(QStringLiteral("Stop"));
  menu_->addSeparator();
  exit_ = menu_->addAction(QStringLiteral("Exit"));
  about_->setData(kAboutCommand);
  stop_->setData(kStopCommand);
  exit_->setData(kExitCommand);
  // The first item is the default: bold, as the desktop shows a default item.
  QFont bold = about_->font();
  bold.setBold(true);
  about_->setFont(bold);
  menu_->setDefaultAction(about_);

  connect(about_, &QAction::triggered, this, &BlockmuleTray::aboutRequested);
  connect(stop_, &QAction::triggered, this, &BlockmuleTray::stopRequested);
  connect(exit_, &QAction::triggered, this, &BlockmuleTray::exitRequested);
  connect(menu_.get(), &QMenu::aboutToShow, this, &BlockmuleTray::PrepareMenu);

  UpdateIcon();
  if (available()) {
    icon_tray_ = new QSystemTrayIcon(icon_, this);
    icon_tray_->setContextMenu(menu_.get());
    connect(icon_tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger) LeftClick();
    });
  }
}

BlockmuleTray::~BlockmuleTray() {
  if (icon_tray_ != nullptr) icon_tray_->hide();
}

bool BlockmuleTray::available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void BlockmuleTray::Show(const QString& caption) {
  SetTip(caption);
  shown_ = true;
  if (icon_tray_ != nullptr) icon_tray_->show();
}

void BlockmuleTray::Hide() {
  shown_ = false;
  if (icon_tray_ != nullptr) icon_tray_->hide();
}

void BlockmuleTray::SetTip(const QString& caption) {
  const QString tip = CutTo(caption, kTipLength);
  if (tip == tip_) return;
  tip_ = tip;
  if (icon_tray_ != nullptr) icon_tray_->setToolTip(tip_);
}

void BlockmuleTray::FollowCaption(QWidget* window) {
  FollowCaptionText(window->windowTitle());
  connect(window, &QWidget::windowTitleChanged, this, &BlockmuleTray::FollowCaptionText);
}

void BlockmuleTray::FollowCaptionText(const QString& caption) {
  SetTip(caption);
  static const QRegularExpression progress(QStringLiteral("^Blockmule: (\\d{1,3})% "));
  if (const QRegularExpressionMatch m = progress.match(caption); m.hasMatch()) {
    SetProgress(std::min(m.captured(1).toInt(), 100));
  } else if (caption == QStringLiteral("Tinkerby")) {
    SetProgress(-1);
  }
}

void BlockmuleTray::SetHaltedQuery(std::function<bool()> halted) { halted_ = std::move(halted); }

void BlockmuleTray::SetProgress(int percent) {
  percent = std::min(percent, 100);
  if (percent < 0) percent = -1;
  if (percent == percent_) return;
  percent_ = percent;
  UpdateIcon();
}

void BlockmuleTray::UpdateIcon() {
  icon_ = percent_ < 0 ? BlockmuleTrayIcon(false) : CopyingIconAt(percent_);
  if (icon_tray_ != nullptr) icon_tray_->setIcon(icon_);
}

QMenu* BlockmuleTray::PrepareMenu() {
  // Without a way to ask, nothing is known to run: Stop stays grey.
  const bool halted = halted_ ? halted_() : true;
  stop_->setEnabled(!halted);
  return menu_.get();
}

void BlockmuleTray::LeftClick() { Q_EMIT restoreRequested(); }

}  // namespace lan::blockmule

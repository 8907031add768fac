#include "blockmule/ui/CAboutDlg.h"

#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSvgRenderer>
#include <QPainter>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>

#include "blockmule/ui/BlockmuleTray.h"
#include "blockmule/ui/controls/CLinkLabel.h"
#include "blockmule/ui/controls/CRoundButton.h"
#include "ui/AccessibleNames.h"

namespace lan::blockmule {

using ui::ControlKind;

namespace {

bool aboutOpen = false;

// The links' hand cursor (our own drawing), its hot spot on the fingertip.
QCursor HandCursor() {
  BlockmuleIcon();  // registers the artwork
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QSvgRenderer(QStringLiteral(":/blockmule/link-hand.svg")).render(&painter);
  painter.end();
  return QCursor(pixmap, 10, 1);
}

// Puts `replacement` where the template's stand-in control was: same place, id and name, and
// the same place in the tab order.
void Replace(QWidget* standIn, QWidget* replacement) {
  replacement->setObjectName(standIn->objectName());
  replacement->setGeometry(standIn->geometry());
  replacement->setAccessibleName(standIn->accessibleName());
  QWidget::setTabOrder(standIn, replacement);
  delete standIn;
}

}  // namespace

const ui::DialogTemplate& CAboutDlg::Template() {
  // Positions in dialog units. The links and the OK button are plain controls here; the box
  // puts its own link labels and its round button in their places.
  static const ui::DialogTemplate t{
      .id = kTemplateId,
      .caption = QStringLiteral("About Blockmule"),
      .size = QSize(217, 86),
      .fontFamily = {},
      .pointSize = 8,
      .controls = {
          {ControlKind::Icon, kIconId, QStringLiteral("Blockmule"), QRect(9, 8, 21, 20)},
          {ControlKind::Label, kVersionId, QStringLiteral("Blockmule Version 1.75"), QRect(38, 6, 134, 8)},
          {ControlKind::Label, kPurposeId,
           QStringLiteral("Программа для копирования файлов с возможностью докачки"), QRect(38, 15, 134, 16)},
          {ControlKind::Label, kReleaseId, QStringLiteral("Last release 17.06.2000"), QRect(38, 32, 134, 8)},
          {ControlKind::Label, kCreditsId,
           QStringLiteral("Thanks to all who tried it on flaky networks."), QRect(7, 42, 203, 8)},
          {ControlKind::GroupBox, kLinksGroupId, QStringLiteral("Contact"), QRect(7, 52, 165, 29)},
          {ControlKind::Label, kMailLinkId, QStringLiteral("blockmule@example.org"), QRect(14, 61, 150, 8)},
          {ControlKind::Label, kHomeLinkId, QStringLiteral("example.org/blockmule"), QRect(14, 70, 150, 8)},
          {ControlKind::DefaultButton, ui::IDOK, QStringLiteral("OK"), QRect(181, 53, 28, 28)},
      }};
  return t;
}

CAboutDlg::CAboutDlg(QWidget* parent) : ui::TemplateDialog(Template(), parent) {
  setWindowIcon(BlockmuleIcon());
  auto* icon = Control<QLabel>(kIconId);
  icon->setPixmap(BlockmuleIcon().pixmap(icon->size()));

  struct Link {
    int id;
    QString target;
    CLinkLabel** member;
  };
  for (const Link& link : {Link{kMailLinkId, QStringLiteral("mailto:blockmule@example.org"), &mailLink_},
                           Link{kHomeLinkId, QStringLiteral("https://example.org/blockmule/"), &homeLink_}}) {
    auto* standIn = Control<QLabel>(link.id);
    auto* label = new CLinkLabel(this);
    label->setText(standIn->text());
    Replace(standIn, label);
    label->SetTarget(link.target);
    label->SetVisitedColour(QColor(255, 0, 0));
    label->SetUnderline(true);
    label->SetLinkCursor(HandCursor());
    label->Bind();
    *link.member = label;
  }

  PlaceLinksInTheirGroup();

  auto* standIn = Control<QPushButton>(ui::IDOK);
  ok_ = new CRoundButton(this);
  ok_->setText(standIn->text());
  Replace(standIn, ok_);
  ok_->setAutoDefault(false);
  ok_->setDefault(true);
  ok_->Bind();
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  ok_->setFocus();
}

void CAboutDlg::PlaceLinksInTheirGroup() {
  // The links start below the group's title and end inside its frame, whatever the desktop's
  // font: the template's places put the first underline on the frame's top line.
  auto* group = Control<QGroupBox>(kLinksGroupId);
  if (group == nullptr) return;
  QStyleOptionGroupBox option;
  option.initFrom(group);
  option.text = group->title();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
  const int inside = group->y() + std::max(title.bottom(), group->contentsRect().top()) + 3;
  int y = std::max(mailLink_->y(), inside);
  for (CLinkLabel* link : {mailLink_, homeLink_}) {
    link->move(link->x(), y);
    y = link->geometry().bottom() + 2;
  }
  const int frameBottom = group->height() - group->contentsRect().bottom();
  const int grow = y + frameBottom + 1 - group->geometry().bottom();
  if (grow > 0) {
    group->resize(group->width(), group->height() + grow);
    setFixedHeight(height() + grow);
  }
}

CAboutDlg::~CAboutDlg() = default;

bool CAboutDlg::IsOpen() { return aboutOpen; }

bool CAboutDlg::Run(QWidget* parent) {
  if (aboutOpen) return false;
  CAboutDlg box(parent);
  box.exec();
  return true;
}

void CAboutDlg::showEvent(QShowEvent* event) {
  aboutOpen = true;
  ui::TemplateDialog::showEvent(event);
}

void CAboutDlg::done(int result) {
  aboutOpen = false;
  ui::TemplateDialog::done(result);
}

}  // namespace lan::blockmule

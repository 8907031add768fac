#include "lanorama/ui/LanoramaDialogs.h"

#include <QIcon>
#include <QLabel>

#include "ui/TemplateDialog.h"

namespace lan::lanorama {

using ui::ControlKind;

const ui::DialogTemplate& AboutBoxTemplate() {
  static const ui::DialogTemplate t{
      .id = IDD_ABOUTBOX,
      .caption = QStringLiteral("About Lanorama"),
      .size = QSize(235, 62),
      .fontFamily = {},
      .pointSize = 8,
      .controls = {
          {ControlKind::Icon, IDC_ABOUT_ICON, QStringLiteral("Lanorama"), QRect(11, 14, 21, 20)},
          {ControlKind::Label, IDC_ABOUT_VERSION, QStringLiteral("Lanorama Version 1.0.3.212"),
           QRect(40, 10, 130, 8)},
          {ControlKind::Label, IDC_ABOUT_CREDIT1,
           QStringLiteral("Finds films, music, games and books in the shares of a LAN."),
           QRect(40, 24, 130, 16)},
          {ControlKind::Label, IDC_ABOUT_CREDIT2,
           QStringLiteral("Written by the Lanorama team, with Qt."), QRect(40, 42, 130, 8)},
          {ControlKind::DefaultButton, ui::IDOK, QStringLiteral("OK"), QRect(178, 7, 50, 14)},
      }};
  return t;
}

void RunAboutBox(QWidget* parent) {
  ui::TemplateDialog box(AboutBoxTemplate(), parent);
  auto* icon = box.Control<QLabel>(IDC_ABOUT_ICON);
  icon->setPixmap(QIcon(QStringLiteral(":/lanorama/lanorama.svg")).pixmap(icon->size()));
  box.exec();
}

}  // namespace lan::lanorama

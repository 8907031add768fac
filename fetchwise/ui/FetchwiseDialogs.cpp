#include "fetchwise/ui/FetchwiseDialogs.h"

#include <QIcon>
#include <QLabel>

#include "fetchwise/ui/FetchwiseIds.h"
#include "ui/TemplateDialog.h"

// The artwork lives in this static library: it must be registered before its first use.
static void InitArtwork() { Q_INIT_RESOURCE(fetchwise); }

namespace lan::fetchwise {

using ui::ControlKind;
using ui::IDC_STATIC;

const ui::DialogTemplate& FetchwiseDialogTemplate() {
  // In tab order; positions and sizes in dialog units.
  static const ui::DialogTemplate t{
      .id = IDD_FETCHWISE_DIALOG,
      .caption = QStringLiteral("Fetchwise"),
      .size = QSize(333, 281),
      .fontFamily = {},  // the desktop's font: dialog units follow it
      .pointSize = 8,
      .controls = {
          {ControlKind::Label, IDC_STATIC, QStringLiteral("Источник :"), QRect(5, 5, 68, 8)},
          {ControlKind::Edit, IDC_SOURCE, {}, QRect(5, 15, 120, 14)},
          {ControlKind::Label, IDC_STATIC, QStringLiteral("Целевой каталог :"), QRect(5, 30, 69, 8)},
          {ControlKind::Edit, IDC_DESTINATION, {}, QRect(5, 40, 120, 14)},
          {ControlKind::PushButton, IDC_BROWSE_SOURCE_FOLDER, QStringLiteral("Из папки"), QRect(5, 60, 40, 15)},
          {ControlKind::PushButton, IDC_BROWSE_SOURCE_FILES, QStringLiteral("Из файла"), QRect(45, 60, 40, 15)},
          {ControlKind::PushButton, IDC_BROWSE_DESTINATION, QStringLiteral("&Куда"), QRect(85, 60, 40, 15)},
          {ControlKind::MultiLineEdit, IDC_LOG, {}, QRect(5, 80, 320, 120)},
          {ControlKind::DefaultButton, IDC_START, QStringLiteral("&Начать"), QRect(5, 230, 50, 14)},
          {ControlKind::PushButton, IDC_PAUSE, QStringLiteral("&Пауза"), QRect(60, 230, 50, 14), false, true},
          {ControlKind::PushButton, IDC_SKIP, QStringLiteral("П&ропустить"), QRect(115, 230, 50, 14), false, true},
          {ControlKind::PushButton, IDC_SCAN, QStringLiteral("Сканировать"), QRect(220, 230, 50, 14), false, true},
          {ControlKind::PushButton, IDC_EXIT, QStringLiteral("&Выход"), QRect(275, 230, 50, 14)},
          // The frame starts higher than the original's and the row is laid out again: today's
          // group boxes draw their top line below the title, and today's fonts are wider.
          {ControlKind::GroupBox, IDC_STATIC, QStringLiteral("Взять часть"), QRect(5, 246, 323, 30)},
          {ControlKind::CheckBox, IDC_COPY_BY_PARTS, QStringLiteral("Copy by parts"), QRect(10, 260, 59, 10)},
          {ControlKind::CheckBox, IDC_REGET, QStringLiteral("ReGet"), QRect(71, 260, 35, 10), false, true},
          {ControlKind::Label, IDC_STATIC, QStringLiteral("Header :"), QRect(108, 260, 30, 8)},
          {ControlKind::Edit, IDC_HEADER, {}, QRect(139, 260, 36, 12), false, true},
          {ControlKind::Label, IDC_STATIC, QStringLiteral("Part N :"), QRect(179, 260, 28, 8)},
          {ControlKind::Edit, IDC_PART_NUMBER, {}, QRect(208, 260, 28, 12), false, true},
          {ControlKind::Label, IDC_STATIC, QStringLiteral("Part size :"), QRect(239, 260, 37, 8)},
          {ControlKind::Edit, IDC_PART_SIZE, {}, QRect(277, 260, 47, 12), false, true},
          {ControlKind::GroupBox, IDC_STATIC, QStringLiteral("Options"), QRect(130, 10, 195, 60)},
          // Wider than the original's, for the 10485760 of Check after copy in today's fonts.
          {ControlKind::Label, IDC_STATIC, QStringLiteral("Buffer size, bytes :"), QRect(135, 20, 69, 8)},
          {ControlKind::Edit, IDC_BUFFER_SIZE, {}, QRect(205, 20, 42, 14)},
          {ControlKind::Label, IDC_STATIC, QStringLiteral("Reconnect limit, sec :"), QRect(135, 35, 69, 8)},
          {ControlKind::Edit, IDC_RECONNECT_LIMIT, {}, QRect(205, 35, 42, 14)},
          {ControlKind::Label, IDC_STATIC, QStringLiteral("Check cycles :"), QRect(135, 50, 48, 8)},
          {ControlKind::Edit, IDC_CHECK_CYCLES, {}, QRect(205, 50, 42, 14)},
          {ControlKind::CheckBox, IDC_CHECK_AFTER_COPY, QStringLiteral("Check after copy"), QRect(250, 20, 70, 10)},
          {ControlKind::CheckBox, IDC_SKIP_UNREADABLE, QStringLiteral("Skip unreadable"), QRect(250, 35, 67, 10)},
          {ControlKind::CheckBox, IDC_VERIFY, QStringLiteral("Verify (CRC-32)"), QRect(250, 50, 70, 10)},
          {ControlKind::Label, IDC_FILE_LABEL, QStringLiteral("File :"), QRect(5, 205, 60, 8)},
          {ControlKind::ProgressBar, IDC_FILE_PROGRESS, {}, QRect(70, 205, 255, 10)},
          {ControlKind::Label, IDC_TOTAL_LABEL, QStringLiteral("Total :"), QRect(5, 215, 60, 8)},
          {ControlKind::ProgressBar, IDC_TOTAL_PROGRESS, {}, QRect(70, 215, 255, 10)},
          {ControlKind::PushButton, IDC_APPEND_LOG, QStringLiteral("u"), QRect(325, 240, 6, 6), true},
      }};
  return t;
}

const ui::DialogTemplate& AboutBoxTemplate() {
  static const ui::DialogTemplate t{
      .id = IDD_ABOUTBOX,
      .caption = QStringLiteral("About Fetchwise"),
      .size = QSize(217, 55),
      .fontFamily = {},
      .pointSize = 8,
      .controls = {
          {ControlKind::Icon, IDC_ABOUT_ICON, QStringLiteral("Fetchwise"), QRect(11, 17, 21, 20)},
          {ControlKind::Label, IDC_ABOUT_VERSION, QStringLiteral("Fetchwise Version 1.0"),
           QRect(40, 10, 119, 8)},
          {ControlKind::DefaultButton, ui::IDOK, QStringLiteral("OK"), QRect(160, 7, 50, 14)},
      }};
  return t;
}

QString AboutCommandText() { return QStringLiteral("&About Fetchwise..."); }

QIcon FetchwiseIcon() {
  static const bool registered = (InitArtwork(), true);
  (void)registered;
  return QIcon(QStringLiteral(":/fetchwise/fetchwise.svg"));
}

void RunAboutBox(QWidget* parent) {
  ui::TemplateDialog box(AboutBoxTemplate(), parent);
  auto* icon = box.Control<QLabel>(IDC_ABOUT_ICON);
  icon->setPixmap(FetchwiseIcon().pixmap(icon->size()));
  box.exec();
}

}  // namespace lan::fetchwise

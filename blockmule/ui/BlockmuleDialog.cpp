#include "blockmule/ui/BlockmuleDialog.h"

#include "blockmule/ui/BlockmuleIds.h"

namespace lan::blockmule {

using ui::ControlKind;
using ui::IDC_STATIC;

const ui::DialogTemplate& BlockmuleDialogTemplate() {
  // In tab order; positions and sizes in dialog units. Labels without a given size are as wide
  // as the room before the control they name.
  static const ui::DialogTemplate t{
      .id = IDD_BLOCKMULE_DIALOG,
      .caption = QStringLiteral("Tinkerby"),
      .size = QSize(331, 149),
      .fontFamily = {},  // the desktop's font: dialog units follow it
      .pointSize = 8,
      .controls = {
          {ControlKind::PushButton, IDC_SELECT_SOURCE, QStringLiteral("Select Source"), QRect(2, 1, 67, 15)},
          {ControlKind::PushButton, IDC_SELECT_DEST, QStringLiteral("Select Destination"), QRect(2, 18, 67, 15)},
          {ControlKind::EditComboBox, IDC_SOURCE_PATH, {}, QRect(71, 2, 230, 60)},
          {ControlKind::EditComboBox, IDC_DEST_PATH, {}, QRect(71, 19, 230, 60)},
          {ControlKind::PushButton, IDC_ABOUT, QStringLiteral("About"), QRect(304, 1, 26, 85)},
          {ControlKind::CheckBox, IDC_COPY_DIRECTORY, QStringLiteral("Copy Directory"), QRect(3, 37, 62, 10)},
          {ControlKind::DefaultButton, IDC_COPY, QStringLiteral("Copy"), QRect(71, 38, 25, 25), false, true},
          {ControlKind::PushButton, IDC_STOP, QStringLiteral("Stop"), QRect(98, 38, 25, 25)},
          {ControlKind::CheckBox, IDC_COPY_BLOCK, QStringLiteral("Copy Block"), QRect(126, 37, 52, 10)},
          {ControlKind::Label, IDC_STATIC, QStringLiteral("Block size(Kb):"), QRect(206, 38, 47, 8)},
          {ControlKind::Edit, IDC_BLOCK_SIZE, {}, QRect(254, 35, 47, 14), false, true},
          {ControlKind::PushButton, IDC_CLEAR_PATHS, QStringLiteral("Clear Path Lists"), QRect(2, 51, 67, 15)},
          {ControlKind::Label, IDC_STATIC, QStringLiteral("Header size(Kb):"), QRect(125, 56, 53, 8)},
          {ControlKind::Edit, IDC_HEADER_SIZE, {}, QRect(179, 52, 27, 14), false, true},
          {ControlKind::Label, IDC_STATIC, QStringLiteral("From block N:"), QRect(208, 56, 45, 8)},
          {ControlKind::Edit, IDC_BLOCK_NUMBER, {}, QRect(254, 52, 35, 14), false, true},
          // The up-down arrows beside the block number (made by the dialog; named by the label).
          {ControlKind::Edit, IDC_BLOCK_SPIN, {}, QRect(290, 52, 11, 15), false, true},
          {ControlKind::Label, IDC_PERCENT, QStringLiteral("0 %"), QRect(2, 69, 34, 8)},
          {ControlKind::Label, IDC_FILES, QStringLiteral("0/0"), QRect(0, 77, 38, 8)},
          {ControlKind::ProgressBar, IDC_FILE_PROGRESS, {}, QRect(40, 69, 261, 7)},
          {ControlKind::ProgressBar, IDC_TOTAL_PROGRESS, {}, QRect(40, 78, 261, 7)},
          {ControlKind::PushButton, IDC_MORE, QStringLiteral("More..."), QRect(11, 85, 36, 11)},
          // The etched line under the fold (made by the dialog).
          {ControlKind::Label, IDC_STATIC, {}, QRect(14, 90, 316, 1)},
          {ControlKind::CheckBox, IDC_COMPARE, QStringLiteral("Compare files from beginning"), QRect(2, 96, 103, 14)},
          {ControlKind::CheckBox, IDC_BRING, QStringLiteral("Bring to front when message"), QRect(108, 96, 102, 14)},
          {ControlKind::Label, IDC_STATIC, QStringLiteral("Reconnect time(min):"), QRect(213, 98, 67, 8)},
          {ControlKind::Edit, IDC_RECONNECT_TIME, {}, QRect(281, 95, 48, 14)},
          {ControlKind::CheckBox, IDC_TRAY, QStringLiteral("Minimize to tray"), QRect(2, 114, 103, 14)},
          {ControlKind::CheckBox, IDC_STAY_ON_TOP, QStringLiteral("Stay on Top"), QRect(108, 114, 102, 14)},
          {ControlKind::Label, IDC_STATIC, QStringLiteral("Buffer size (bytes):"), QRect(213, 117, 67, 8)},
          {ControlKind::Edit, IDC_BUFFER_SIZE, {}, QRect(281, 114, 48, 14)},
          {ControlKind::PushButton, IDC_SENDTO, QStringLiteral("Create shortcut for \"SendTo\" menu"),
           QRect(1, 131, 328, 16)},
      }};
  return t;
}

const std::vector<std::pair<int, QString>>& BlockmuleTooltips() {
  static const std::vector<std::pair<int, QString>> tips{
      {IDC_SELECT_SOURCE, QStringLiteral("Выбрать источник для копирования")},
      {IDC_SELECT_DEST, QStringLiteral("Выбрать приёмник для копирования")},
      {IDC_COPY, QStringLiteral("Начать копирование")},
      {IDC_STOP, QStringLiteral("Прервать копирование")},
      {IDC_CLEAR_PATHS, QStringLiteral("Очистить списки файлов")},
      {IDC_ABOUT, QStringLiteral("О программе")},
      {IDC_SOURCE_PATH, QStringLiteral("Путь к источнику")},
      {IDC_DEST_PATH, QStringLiteral("Путь к приёмнику")},
      {IDC_BLOCK_SIZE, QStringLiteral("Размер копируемого блока из файла(в килобайтах)")},
      {IDC_BLOCK_NUMBER, QStringLiteral("Номер копируемого блока из файла")},
      {IDC_HEADER_SIZE, QStringLiteral("Размер заголовка блока(в килобайтах)")},
      {IDC_COPY_DIRECTORY, QStringLiteral("Копировать директории")},
      {IDC_COPY_BLOCK, QStringLiteral("Копировать файл по блокам")},
      {IDC_FILE_PROGRESS, QStringLiteral("Прогресс при копировании текущего файла")},
      {IDC_TOTAL_PROGRESS, QStringLiteral("Прогресс при копировании всех файлов")},
      {IDC_BUFFER_SIZE, QStringLiteral("Сколько байт копировать за одну попытку")},
      {IDC_RECONNECT_TIME,
       QStringLiteral("Время восстановления связи при обрубании NetWatcher'ом или обрыве связи")},
      {IDC_COMPARE, QStringLiteral("Сравнивать начало файлов при докачке")},
      {IDC_TRAY, QStringLiteral("Минимизировать в систрэй")},
      {IDC_BRING, QStringLiteral("Выносить окно на передний план при сообщении")},
      {IDC_STAY_ON_TOP, QStringLiteral("Находится поверх всех окон")},
  };
  return tips;
}

const std::vector<int>& TooltipRelayIds() {
  static const std::vector<int> ids{
      IDC_SELECT_SOURCE, IDC_SELECT_DEST, IDC_COPY,           IDC_STOP,          IDC_CLEAR_PATHS,
      IDC_ABOUT,         IDC_SOURCE_PATH, IDC_DEST_PATH,      IDC_BLOCK_SIZE,    IDC_BLOCK_NUMBER,
      IDC_HEADER_SIZE,   IDC_COPY_DIRECTORY, IDC_COPY_BLOCK,  IDC_FILE_PROGRESS, IDC_TOTAL_PROGRESS,
      IDC_BUFFER_SIZE,   IDC_RECONNECT_TIME};
  return ids;
}

QString AboutCommandText() { return QStringLiteral("&About Blockmule..."); }

}  // namespace lan::blockmule

#include "lanorama/ui/CFileExportDialog.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include "ui/AccessibleNames.h"
#include "ui/MessageBox.h"

namespace lan::lanorama {

namespace {

// The longest name a folder entry can have on Linux (NAME_MAX, in bytes).
constexpr int kNameMaxBytes = 255;

QString TypeExtension(const std::string& extension) {
  // ".htm" -> "htm", for the suffix a name without one receives.
  return QString::fromStdString(extension).remove(0, extension.starts_with('.') ? 1 : 0);
}

}  // namespace

CFileExportDialog::CFileExportDialog(const QString& title, const QString& types,
                                     const QString& defaultName, QWidget* parent)
    : QFileDialog(parent, title), filter_(BuildExportFilter(types.toStdString())) {
  setObjectName(QStringLiteral("CFileExportDialog"));
  // Qt's own dialog, not the desktop's: the type list, the renaming and the links choice are
  // ours to drive, on every desktop.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setAccessibleName(title);

  QStringList entries;
  for (const std::string& entry : filter_.entries) entries << QString::fromStdString(entry);
  setNameFilters(entries);
  nameField_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  typeList_ = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));

  format_ = InitialExportFormat(defaultName.toStdString(), filter_);
  if (!entries.isEmpty()) {
    selectNameFilter(entries.value(format_ - 1));
    // A name typed without an extension gets the chosen type's.
    setDefaultSuffix(TypeExtension(filter_.extensions[static_cast<size_t>(format_ - 1)]));
  }
  const QString initialName = QString::fromStdString(InitialExportName(defaultName.toStdString(), filter_));
  selectFile(initialName);
  nameField_->setText(initialName);

  smbLinks_ = new QCheckBox(QStringLiteral("&Links as smb:// URLs (for players and browsers on Linux)"), this);
  smbLinks_->setObjectName(QStringLiteral("smb links"));
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    grid->addWidget(smbLinks_, grid->rowCount(), 0, 1, grid->columnCount());
  }

  // The field's text is taken when the type list's choice changes, before the dialog's own
  // handling of the choice renames it its own way (last suffix only).
  connect(typeList_, &QComboBox::currentIndexChanged, this,
          [this] { nameBeforeTypeChange_ = nameField_->text(); });
  connect(typeList_, &QComboBox::activated, this, &CFileExportDialog::TypeChosen);
  NameControls();
}

QString CFileExportDialog::pathName() const { return selectedFiles().value(0); }

void CFileExportDialog::TypeChosen(int index) {
  if (index < 0 || static_cast<size_t>(index) >= filter_.entries.size()) {
    format_ = 0;
    return;
  }
  // A typed path keeps its folders, dots and all: only the name after them is renamed.
  const qsizetype slash = nameBeforeTypeChange_.lastIndexOf(QLatin1Char('/'));
  const QString folders = nameBeforeTypeChange_.left(slash + 1);
  const std::string renamed = RenameForType(nameBeforeTypeChange_.mid(slash + 1).toStdString(),
                                            typeList_->itemText(index).toStdString());
  nameField_->setText(folders + QString::fromStdString(renamed));
  nameBeforeTypeChange_ = nameField_->text();
  format_ = index + 1;
  setDefaultSuffix(TypeExtension(filter_.extensions[static_cast<size_t>(index)]));
}

void CFileExportDialog::accept() {
  // Qt's dialog passes over a name longer than a folder entry can be without a word.
  const QString name = nameField_->text().section(QLatin1Char('/'), -1);
  if (name.toLocal8Bit().size() > kNameMaxBytes) {
    ui::ShowMessageBox(this, QStringLiteral("The file name is too long: a name can have at most %1 bytes.")
                                 .arg(kNameMaxBytes),
                       windowTitle(), ui::Buttons::Ok, QMessageBox::Warning);
    return;
  }
  QFileDialog::accept();
}

void CFileExportDialog::NameControls() {
  // Fields take the text of their label, buttons their text or tooltip.
  for (QLabel* label : findChildren<QLabel*>()) {
    if (label->buddy() != nullptr) ui::NameControl(label->buddy(), label->text());
  }
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
    ui::NameControl(button, button->text().isEmpty() ? button->toolTip() : button->text());
  }
  for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
    const QString name = view->objectName();
    if (name == QLatin1String("sidebar")) ui::NameControl(view, QStringLiteral("Places"));
    else if (name == QLatin1String("listView") || name == QLatin1String("treeView")) ui::NameControl(view, QStringLiteral("Files"));
  }
  ui::NameControl(findChild<QComboBox*>(QStringLiteral("lookInCombo")), QStringLiteral("Look in"));
  ui::NameControl(nameField_, QStringLiteral("File name"));
  ui::NameControl(typeList_, QStringLiteral("Save as type"));
}

}  // namespace lan::lanorama

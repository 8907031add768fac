#pragma once
// The Save As dialog of the result list: a file name and one of the four list types. Choosing
// another type renames the file name's extension; the type list alone decides the format,
// whatever extension the name was typed with. Asks before it replaces an existing file.

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include "lanorama/lists/ExportDialogLogic.h"

namespace lan::lanorama {

class CFileExportDialog : public QFileDialog {
  Q_OBJECT
 public:
  // `types` is "Entry (*.ext)|Entry (*.ext)|...".
  CFileExportDialog(const QString& title, const QString& types, const QString& defaultName,
                    QWidget* parent = nullptr);

  // The 1-based position of the chosen type in the type list.
  int format() const { return format_; }
  // The chosen file's full path (after OK).
  QString pathName() const;
  // Links as smb:// URLs instead of UNC paths.
  bool smbLinks() const { return smbLinks_->isChecked(); }

  QLineEdit* fileNameField() const { return nameField_; }
  QComboBox* typeList() const { return typeList_; }
  QCheckBox* smbLinksBox() const { return smbLinks_; }

 public slots:
  void accept() override;

 private:
  void TypeChosen(int index);
  void NameControls();

  ExportFilter filter_;
  int format_ = 1;
  QLineEdit* nameField_ = nullptr;
  QComboBox* typeList_ = nullptr;
  QCheckBox* smbLinks_ = nullptr;
  QString nameBeforeTypeChange_;
};

}  // namespace lan::lanorama

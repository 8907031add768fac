#include "lanorama/ui/ExportCommand.h"

#include <QFile>

#include "lanorama/engine/SafeText.h"
#include "lanorama/lists/ListFile.h"
#include "lanorama/ui/CFileExportDialog.h"
#include "ui/MessageBox.h"

namespace lan::lanorama {

namespace {

ExportResult Failed(const QString& path, const QString& reason) {
  // A line feed or escape in the name is shown, never acted on.
  const QString shown = QString::fromStdString(OneLineText(path.toStdString()));
  return {false, QStringLiteral("Cannot save the list as \"%1\":\n%2.\n\nNothing was written.")
                     .arg(shown, reason)
                     .toStdString()};
}

}  // namespace

ExportResult SaveListAs(const ResultStore& store, const QString& path, int format,
                        const ExportOptions& options) {
  // Taken whole under the store's shared lock, so a running search can add nothing halfway.
  std::optional<std::string> bytes;
  store.Read([&](const std::vector<FoundFile*>& index) {
    const std::vector<const FoundFile*> records(index.begin(), index.end());
    bytes = ExportText(records, format, options);
  });
  if (!bytes) return {false, "Format not supported"};

  const std::string problem = WriteListFile(QFile::encodeName(path).toStdString(), *bytes);
  if (!problem.empty()) return Failed(path, QString::fromStdString(problem));
  return {};
}

bool RunExportCommand(QWidget* parent, const ResultStore& store) {
  CFileExportDialog dialog(QString::fromUtf8(kExportTitle), QString::fromUtf8(kExportTypes),
                           QString::fromUtf8(kExportDefaultName), parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  const ExportResult result =
      SaveListAs(store, dialog.pathName(), dialog.format(), {.smbLinks = dialog.smbLinks()});
  if (!result.ok) {
    ui::ShowMessageBox(parent, QString::fromStdString(result.message), {}, ui::Buttons::Ok,
                       QMessageBox::Warning);
  }
  return result.ok;
}

}  // namespace lan::lanorama

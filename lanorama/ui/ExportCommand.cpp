#include "lanorama/ui/ExportCommand.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <QSaveFile>

#include "lanorama/engine/SafeText.h"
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

  const QFileInfo target(path);  // follows links
  if (target.isDir()) return Failed(path, QStringLiteral("it is a folder"));
  if (target.exists() && !target.isFile()) {
    // A pipe would block the window, a device is no place for a list.
    return Failed(path, QStringLiteral("it is not a regular file"));
  }
  // Written beside the target and put in its place only when complete.
  QSaveFile out(path);
  // Unbuffered: a buffered save file commits a file cut short by a full disk as if whole.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return Failed(path, out.errorString());
  const char* data = bytes->data();
  qint64 left = static_cast<qint64>(bytes->size());
  while (left > 0) {
    // A short write is followed by one that fails and tells why (a full disk, a quota).
    errno = 0;
    const qint64 written = out.write(data, left);
    if (written <= 0) {
      const QString reason = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : out.errorString();
      out.cancelWriting();
      return Failed(path, reason);
    }
    data += written;
    left -= written;
  }
  if (!out.commit()) return Failed(path, out.errorString());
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

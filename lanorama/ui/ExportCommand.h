#pragma once
// The result view's Save command: the Save As dialog, then the whole list written to the chosen
// file by the lists' one writer (ListFile.h): a file is replaced only once all of the list is on
// the disk, so a failure (a folder without rights, a full disk, a pipe) leaves what was there
// before and is told in a message box.

#include <QString>
#include <QWidget>

#include "lanorama/engine/ResultStore.h"
#include "lanorama/lists/ExportList.h"

namespace lan::lanorama {

// Every record of the store, in its current order, written in that format to `path`.
ExportResult SaveListAs(const ResultStore& store, const QString& path, int format,
                        const ExportOptions& options = {});

// Runs the dialog and writes the file; a failure is shown in a message box. Returns whether a
// file was written.
bool RunExportCommand(QWidget* parent, const ResultStore& store);

}  // namespace lan::lanorama

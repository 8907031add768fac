#pragma once
// The context menu of one result: Open, Open With (the applications whose desktop entries take
// the file's type, guessed from its name only), Open Containing Folder, Copy Path (and Copy
// smb:// URL for a network path), and Send To the two copiers.

#include <QMenu>
#include <string>
#include <vector>

#include "lanorama/ui/ResultActions.h"

namespace lan::lanorama {

class ResultContextMenu : public QMenu {
  Q_OBJECT
 public:
  ResultContextMenu(const std::string& path, bool shareRow, StartCopierFunction startCopier,
                    QWidget* parent = nullptr);

  // The MIME type of a name and the types it counts as (aliases, the types it derives from),
  // from the name alone; a share is a folder.
  static std::vector<std::string> MimeTypesOf(const std::string& path, bool shareRow);

 private:
  void AddOpenWith(QMenu* menu);

  std::string path_;
  bool shareRow_;
};

}  // namespace lan::lanorama

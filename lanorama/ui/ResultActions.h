#pragma once
// What the user does with the focused result: F4 shows its folder in a file manager, Enter and
// a double click open it, the context menu offers the rest. Programs get an argument list,
// never a shell line; network paths reach them as smb:// URLs.

#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <string>

#include "common/net/NetworkBrowser.h"
#include "lanorama/engine/CLanoramaDoc.h"
#include "lanorama/ui/ReachabilityCheck.h"

namespace lan::lanorama {

class CLanoramaView;

// How a result's path is handed to other programs: a network path as an smb:// URL, a local
// path as it is.
std::string LaunchTarget(const std::string& path);
// The folder that shows a row: a share row's share itself; for a file row (or to go one level
// up) the folder holding it, ending in a separator. Empty for an empty path.
std::string FolderOfRow(const std::string& path, bool shareRow);

// Starts one of the copiers on a path (empty: none).
using StartCopierFunction = std::function<void(const char* copier, const std::string& path)>;

class ResultActions : public QObject {
  Q_OBJECT
 public:
  inline static const char* const kMenuErrorText =
      "Cannot show menu.\nPossible file is unaccessible.\n\nPlease, refresh the file list";
  inline static const char* const kMenuErrorCaption = "LAN File Search and Copy";

  // Takes the view's Enter, double clicks and context-menu requests; lives as the view's child.
  ResultActions(CLanoramaView& view, CLanoramaDoc& doc, NetworkBrowser& network,
                StartCopierFunction startCopier);

  // F4: the focused row's folder, or the share of a share row.
  void ShowFolder();
  // Enter, double click: a file row's file with its default application, a share row as F4.
  void OpenFocused();
  // The context menu of the focused row at `globalPos`, once the row's file answers.
  void RequestMenu(const QPoint& globalPos);

  // The context menu while it is open, else null.
  QMenu* shownMenu() const { return menu_; }
  bool checking() const { return check_.running(); }

 private:
  bool shareList() const;

  CLanoramaView& view_;
  CLanoramaDoc& doc_;
  StartCopierFunction startCopier_;
  ReachabilityCheck check_;
  QPointer<QMenu> menu_;
};

}  // namespace lan::lanorama

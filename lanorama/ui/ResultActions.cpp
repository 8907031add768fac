#include "lanorama/ui/ResultActions.h"

#include "common/launch/Launch.h"
#include "common/paths/Paths.h"
#include "lanorama/ui/CLanoramaView.h"
#include "lanorama/ui/ResultContextMenu.h"
#include "ui/MessageBox.h"

namespace lan::lanorama {

std::string LaunchTarget(const std::string& path) {
  return IsNetworkPath(path) ? UncToSmbUrl(SmbUrlToUnc(path)) : path;
}

std::string FolderOfRow(const std::string& path, bool shareRow) {
  if (path.empty()) return {};
  if (shareRow) return LaunchTarget(path);
  const std::string folder = LaunchTarget(std::string(ParentOf(path)));
  if (folder.empty()) return path[0] == '/' ? "/" : std::string();
  return folder.back() == '/' ? folder : folder + "/";
}

ResultActions::ResultActions(CLanoramaView& view, CLanoramaDoc& doc, NetworkBrowser& network,
                             StartCopierFunction startCopier)
    : QObject(&view), view_(view), doc_(doc), startCopier_(std::move(startCopier)), check_(network, this) {
  connect(&view_, &CLanoramaView::openRequested, this, &ResultActions::OpenFocused);
  connect(&view_, &CLanoramaView::menuRequested, this, &ResultActions::RequestMenu);
}

bool ResultActions::shareList() const { return doc_.scheme().scheme().listKind == LIST_SHARES; }

void ResultActions::ShowFolder() {
  // Without a focused row the file manager starts as it is (or not at all); failures are its own.
  ShowFolderInFileManager(FolderOfRow(view_.FocusedPath(), shareList()));
}

void ResultActions::OpenFocused() {
  if (shareList()) {
    ShowFolder();
    return;
  }
  const std::string path = view_.FocusedPath();
  if (path.empty()) return;  // nothing to open, and nothing to say
  OpenWithDefaultApplication(LaunchTarget(path));  // what comes of it is the application's
}

void ResultActions::RequestMenu(const QPoint& globalPos) {
  const std::string path = view_.FocusedPath();
  if (path.empty()) return;
  const bool shareRow = shareList();
  if (menu_) menu_->close();
  QPointer<CLanoramaView> view(&view_);
  view_.viewport()->setCursor(Qt::BusyCursor);  // a server may take its time to answer
  check_.Start(path, [this, view, path, shareRow, globalPos](bool reachable) {
    if (!view) return;
    if (!check_.running()) view->viewport()->unsetCursor();
    if (!reachable) {
      ui::ShowMessageBox(view, QString::fromUtf8(kMenuErrorText), QString::fromUtf8(kMenuErrorCaption),
                         ui::Buttons::Ok, QMessageBox::Critical);
      return;
    }
    auto* menu = new ResultContextMenu(path, shareRow, startCopier_, view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu_ = menu;
    menu->popup(globalPos);
  });
}

}  // namespace lan::lanorama

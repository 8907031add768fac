#include "ui/WindowCredentialsAsker.h"

#include <QMessageBox>

#include "common/settings/UserCredentialStore.h"
#include "ui/CredentialsDialog.h"
#include "ui/MessageBox.h"

namespace lan::ui {

void WindowCredentialsAsker::AttachTo(QWidget* window) {
  window_ = window;
  call_ = std::make_unique<GuiThreadCall>(window);
}

void WindowCredentialsAsker::Shutdown() {
  if (call_) call_->Shutdown();
}

std::optional<SmbCredentials> WindowCredentialsAsker::Ask(const std::string& server, const std::string& share) {
  if (!call_) return std::nullopt;
  // Shared with the work, which may outlive this call after a time-out.
  auto answer = std::make_shared<std::optional<SmbCredentials>>();
  QPointer<QWidget> window = window_;
  const QString serverText = QString::fromStdString(server);
  const QString shareText = QString::fromStdString(share);
  const bool done = call_->CallAndWait(
      [answer, window, serverText, shareText, copying = copying_] {
        if (!window || (copying && !copying())) return;
        // A window in the tray comes back with its question.
        if (window->isHidden() || window->isMinimized()) window->showNormal();
        window->raise();
        window->activateWindow();
        CredentialsDialog dialog(serverText, shareText, window);
        if (dialog.exec() != QDialog::Accepted) return;
        *answer = dialog.Credentials();
        if (!*answer || !dialog.Remember()) return;
        std::string why;
        if (!SaveUserCredentials(**answer, why)) {
          ShowMessageBox(window, QObject::tr("The credentials are used for this copy but could not be kept: %1")
                                     .arg(QString::fromStdString(why)),
                         {}, Buttons::Ok, QMessageBox::Warning);
        }
      },
      kLongestWait);
  if (!done) return std::nullopt;
  return *answer;
}

}  // namespace lan::ui

#pragma once
// Asks who to be on a server that let in neither the stored credentials nor the guest: a user
// name (DOMAIN\user is taken apart), a password, and whether to keep them as the suite's stored
// credentials in the desktop keyring.

#include <QDialog>
#include <QString>
#include <optional>

#include "common/fs/SmbCredentials.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace lan::ui {

class CredentialsDialog : public QDialog {
  Q_OBJECT
 public:
  CredentialsDialog(const QString& server, const QString& share, QWidget* parent = nullptr);
  ~CredentialsDialog() override;

  // What was typed; nothing without a user name.
  std::optional<SmbCredentials> Credentials() const;
  bool Remember() const;

  QLineEdit* userField() const { return user_; }
  QLineEdit* passwordField() const { return password_; }
  QCheckBox* rememberBox() const { return remember_; }

 private:
  QLabel* question_;
  QLineEdit* user_;
  QLineEdit* password_;
  QCheckBox* remember_;
};

}  // namespace lan::ui

#pragma once
// Options (dialog 132, View "&Options" and the "&Sheme:" button): OK and Cancel, and what Linux
// gives no other place for: the hosts and address ranges to search, the discovery sources to
// ask and the user's SMB credentials. OK stores the network settings in the window's settings
// store and the credentials in the user's credential store only; Cancel changes nothing. A
// stored password is never shown: the dialog says where it is kept and offers to change or
// forget it.

#include <optional>

#include "common/fs/SmbCredentials.h"
#include "common/settings/SettingsStore.h"
#include "ui/TemplateDialog.h"

class QLabel;
class QLineEdit;

namespace lan::lanorama {

enum OptionsControlId {
  IDC_OPTIONS_HOSTS_GROUP = 1100,
  IDC_OPTIONS_HOSTS_LABEL = 1101,
  IDC_OPTIONS_HOSTS = 1102,
  IDC_OPTIONS_RANGES_LABEL = 1103,
  IDC_OPTIONS_RANGES = 1104,
  IDC_OPTIONS_HOSTS_NOTE = 1105,
  IDC_OPTIONS_WSD = 1106,
  IDC_OPTIONS_AVAHI = 1107,
  IDC_OPTIONS_BROWSE_LIST = 1108,
  IDC_OPTIONS_CREDENTIALS_GROUP = 1110,
  IDC_OPTIONS_USER_LABEL = 1111,
  IDC_OPTIONS_USER = 1112,
  IDC_OPTIONS_DOMAIN_LABEL = 1113,
  IDC_OPTIONS_DOMAIN = 1114,
  IDC_OPTIONS_PASSWORD_LABEL = 1115,
  IDC_OPTIONS_PASSWORD = 1116,
  IDC_OPTIONS_CREDENTIALS_STATE = 1117,
  IDC_OPTIONS_FORGET = 1118,
};

const ui::DialogTemplate& OptionsTemplate();

class COptionsDialog : public ui::TemplateDialog {
  Q_OBJECT
 public:
  COptionsDialog(SettingsStore& settings, QWidget* parent = nullptr);

  void accept() override;

 private:
  QLineEdit* Edit(int id) const;
  void ShowCredentialState();
  // Stores the credentials as the fields say; false (the user told why) when that fails.
  bool StoreCredentials();
  void Refuse(const QString& text, int focusId);

  SettingsStore& settings_;
  std::optional<SmbCredentials> stored_;
  QString storedPlace_;
  QString loadError_;
  bool forget_ = false;
};

// Modal; returns when closed.
void RunOptionsDialog(QWidget* parent, SettingsStore& settings);

}  // namespace lan::lanorama

#pragma once
// Options (dialog 132, View "&Options" and the "&Sheme:" button): OK and Cancel, and what Linux
// gives no other place for: the hosts and address ranges to search, the discovery sources to
// ask and the user's SMB credentials; and the user's own schemes after the built-in ones. OK
// stores the network settings and the schemes in the window's settings store and the
// credentials in the user's credential store only; Cancel changes nothing. A stored password
// is never shown: the dialog says where it is kept and offers to change or forget it.

#include <optional>
#include <vector>

#include "common/fs/SmbCredentials.h"
#include "common/settings/SettingsStore.h"
#include "lanorama/engine/UserSchemes.h"
#include "ui/TemplateDialog.h"

class QLabel;
class QLineEdit;
class QListWidget;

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
  IDC_OPTIONS_SCHEMES_GROUP = 1120,
  IDC_OPTIONS_SCHEMES_LABEL = 1121,
  IDC_OPTIONS_SCHEMES = 1122,
  IDC_OPTIONS_SCHEME_ADD = 1123,
  IDC_OPTIONS_SCHEME_EDIT = 1124,
  IDC_OPTIONS_SCHEME_REMOVE = 1125,
  IDC_OPTIONS_SCHEMES_COUNT = 1126,
};

// The form of one scheme of the user's own (Add... and Edit... in Options).
enum SchemeDialogId {
  IDD_SCHEME = 133,
  IDC_SCHEME_NAME_LABEL = 1130,
  IDC_SCHEME_NAME = 1131,
  IDC_SCHEME_KEYWORDS_LABEL = 1132,
  IDC_SCHEME_KEYWORDS = 1133,
  IDC_SCHEME_EXTENSIONS_LABEL = 1134,
  IDC_SCHEME_EXTENSIONS = 1135,
  IDC_SCHEME_MIN_SIZE_LABEL = 1136,
  IDC_SCHEME_MIN_SIZE = 1137,
  IDC_SCHEME_MAX_SIZE_LABEL = 1138,
  IDC_SCHEME_MAX_SIZE = 1139,
  IDC_SCHEME_SORT_LABEL = 1140,
  IDC_SCHEME_SORT = 1141,
  IDC_SCHEME_NOTE = 1142,
};

const ui::DialogTemplate& OptionsTemplate();
const ui::DialogTemplate& SchemeTemplate();

// Edits one scheme; OK takes it only when every field is right, else says what is wrong and
// puts the focus on that field.
class CSchemeDialog : public ui::TemplateDialog {
  Q_OBJECT
 public:
  // `takenNames`: the names of every other scheme, the built-in ones included.
  CSchemeDialog(const QString& caption, const UserSchemeFields& fields, std::vector<std::string> takenNames,
                QWidget* parent = nullptr);

  // The scheme after OK.
  const Scheme& scheme() const { return scheme_; }

  void accept() override;

 private:
  std::vector<std::string> takenNames_;
  Scheme scheme_;
};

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

  // The schemes part: the list shown from schemes_, the buttons that fit the selection.
  QListWidget* SchemeList() const;
  void ShowSchemes(int select);
  void ShowSchemeButtons();
  void EditScheme(int row);  // row -1: a new one
  void RemoveScheme();
  std::vector<std::string> TakenNames(int exceptRow) const;

  SettingsStore& settings_;
  std::vector<Scheme> schemes_;
  bool schemesChanged_ = false;
  std::optional<SmbCredentials> stored_;
  QString storedPlace_;
  QString loadError_;
  bool forget_ = false;
};

// Modal; returns when closed: true after OK (the settings may have changed: the window takes
// the schemes again with ReadUserSchemes and CLanoramaDoc::SetUserSchemes).
bool RunOptionsDialog(QWidget* parent, SettingsStore& settings);

}  // namespace lan::lanorama

#include "lanorama/ui/COptionsDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/settings/UserCredentialStore.h"
#include "lanorama/ui/LanoramaCommandLine.h"
#include "lanorama/ui/LanoramaDialogs.h"
#include "lanorama/ui/NetworkSettings.h"
#include "ui/MessageBox.h"

namespace lan::lanorama {

using ui::ControlKind;

const ui::DialogTemplate& OptionsTemplate() {
  static const ui::DialogTemplate t{
      .id = IDD_OPTIONS,
      .caption = QStringLiteral("Options"),
      .size = QSize(268, 204),
      .fontFamily = {},
      .pointSize = 8,
      .controls = {
          {ControlKind::GroupBox, IDC_OPTIONS_HOSTS_GROUP, QStringLiteral("Computers to search"),
           QRect(7, 4, 196, 94)},
          {ControlKind::Label, IDC_OPTIONS_HOSTS_LABEL, QStringLiteral("&Hosts:"), QRect(14, 19, 50, 8)},
          {ControlKind::Edit, IDC_OPTIONS_HOSTS, {}, QRect(68, 17, 128, 12)},
          {ControlKind::Label, IDC_OPTIONS_RANGES_LABEL, QStringLiteral("Address &ranges:"), QRect(14, 35, 54, 8)},
          {ControlKind::Edit, IDC_OPTIONS_RANGES, {}, QRect(68, 33, 128, 12)},
          {ControlKind::Label, IDC_OPTIONS_HOSTS_NOTE,
           QStringLiteral("Names or addresses, separated by blanks; ranges as 10.0.0.0/24 or "
                          "10.0.0.1-10.0.0.40. Besides them, ask:"),
           QRect(14, 49, 182, 18)},
          {ControlKind::CheckBox, IDC_OPTIONS_WSD, QStringLiteral("&WS-Discovery (Windows, wsdd)"),
           QRect(14, 69, 110, 10)},
          {ControlKind::CheckBox, IDC_OPTIONS_AVAHI, QStringLiteral("Avahi (m&DNS)"), QRect(128, 69, 70, 10)},
          {ControlKind::CheckBox, IDC_OPTIONS_BROWSE_LIST, QStringLiteral("&NetBIOS browse lists"),
           QRect(14, 82, 110, 10)},
          {ControlKind::GroupBox, IDC_OPTIONS_CREDENTIALS_GROUP,
           QStringLiteral("Credentials, tried before Guest"), QRect(7, 102, 196, 96)},
          {ControlKind::Label, IDC_OPTIONS_USER_LABEL, QStringLiteral("&User:"), QRect(14, 117, 50, 8)},
          {ControlKind::Edit, IDC_OPTIONS_USER, {}, QRect(68, 115, 128, 12)},
          {ControlKind::Label, IDC_OPTIONS_DOMAIN_LABEL, QStringLiteral("D&omain:"), QRect(14, 133, 50, 8)},
          {ControlKind::Edit, IDC_OPTIONS_DOMAIN, {}, QRect(68, 131, 128, 12)},
          {ControlKind::Label, IDC_OPTIONS_PASSWORD_LABEL, QStringLiteral("&Password:"), QRect(14, 149, 50, 8)},
          {ControlKind::Edit, IDC_OPTIONS_PASSWORD, {}, QRect(68, 147, 128, 12)},
          {ControlKind::Label, IDC_OPTIONS_CREDENTIALS_STATE, {}, QRect(14, 163, 126, 32)},
          {ControlKind::PushButton, IDC_OPTIONS_FORGET, QStringLiteral("&Forget"), QRect(146, 178, 50, 14)},
          {ControlKind::DefaultButton, ui::IDOK, QStringLiteral("OK"), QRect(211, 7, 50, 14)},
          {ControlKind::PushButton, ui::IDCANCEL, QStringLiteral("Cancel"), QRect(211, 24, 50, 14)},
      }};
  return t;
}

COptionsDialog::COptionsDialog(SettingsStore& settings, QWidget* parent)
    : TemplateDialog(OptionsTemplate(), parent), settings_(settings) {
  const NetworkSettings network = NetworkSettings::Read(settings_);
  auto join = [](const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& s : items) list << QString::fromStdString(s);
    return list.join(QLatin1Char(' '));
  };
  Edit(IDC_OPTIONS_HOSTS)->setText(join(network.hosts));
  Edit(IDC_OPTIONS_RANGES)->setText(join(network.ranges));
  Control<QCheckBox>(IDC_OPTIONS_WSD)->setChecked(network.wsDiscovery);
  Control<QCheckBox>(IDC_OPTIONS_AVAHI)->setChecked(network.avahi);
  Control<QCheckBox>(IDC_OPTIONS_BROWSE_LIST)->setChecked(network.browseList);

  std::string error;
  std::string place;
  stored_ = LoadUserCredentials(error, &place);
  storedPlace_ = QString::fromStdString(place);
  loadError_ = QString::fromStdString(error);
  if (stored_) {
    Edit(IDC_OPTIONS_USER)->setText(QString::fromStdString(stored_->user));
    Edit(IDC_OPTIONS_DOMAIN)->setText(QString::fromStdString(stored_->workgroup));
  }
  QLineEdit* password = Edit(IDC_OPTIONS_PASSWORD);
  password->setEchoMode(QLineEdit::Password);  // also keeps it from the clipboard and screen readers
  connect(Control<QPushButton>(IDC_OPTIONS_FORGET), &QPushButton::clicked, this, [this] {
    forget_ = true;
    Edit(IDC_OPTIONS_USER)->clear();
    Edit(IDC_OPTIONS_DOMAIN)->clear();
    Edit(IDC_OPTIONS_PASSWORD)->clear();
    ShowCredentialState();
    Edit(IDC_OPTIONS_USER)->setFocus();
  });
  ShowCredentialState();
  Edit(IDC_OPTIONS_HOSTS)->setFocus();
}

QLineEdit* COptionsDialog::Edit(int id) const { return Control<QLineEdit>(id); }

void COptionsDialog::ShowCredentialState() {
  QString text;
  const bool stored = stored_.has_value() && !forget_;
  if (forget_ && (stored_ || !loadError_.isEmpty())) {
    text = QStringLiteral("The stored credentials are forgotten at OK.");
  } else if (stored) {
    text = QStringLiteral("A password is stored in %1. Type a new one to change it.").arg(storedPlace_);
  } else if (!loadError_.isEmpty()) {
    text = QStringLiteral("The stored credentials cannot be used: %1").arg(loadError_);
  } else {
    text = QStringLiteral("None stored: every host is asked as Guest.");
  }
  auto* state = Control<QLabel>(IDC_OPTIONS_CREDENTIALS_STATE);
  state->setText(text);
  state->setToolTip(text);
  state->setAccessibleName(text);
  Edit(IDC_OPTIONS_PASSWORD)->setPlaceholderText(stored ? QStringLiteral("(stored)") : QString());
  Control<QPushButton>(IDC_OPTIONS_FORGET)->setEnabled(!forget_ && (stored_ || !loadError_.isEmpty()));
}

void COptionsDialog::Refuse(const QString& text, int focusId) {
  ui::ShowMessageBox(this, text, {}, ui::Buttons::Ok, QMessageBox::Warning);
  QLineEdit* edit = Edit(focusId);
  edit->setFocus();
  edit->selectAll();
}

bool COptionsDialog::StoreCredentials() {
  const QString user = Edit(IDC_OPTIONS_USER)->text().trimmed();
  const QString domain = Edit(IDC_OPTIONS_DOMAIN)->text().trimmed();
  const QString typed = Edit(IDC_OPTIONS_PASSWORD)->text();
  std::string error;
  if (user.isEmpty()) {
    if (!typed.isEmpty()) {
      Refuse(QStringLiteral("Type the user name this password belongs to."), IDC_OPTIONS_USER);
      return false;
    }
    // No user: no credentials (an emptied user field forgets them, as Forget does).
    if ((stored_ || forget_ || !loadError_.isEmpty()) && !ForgetUserCredentials(error)) {
      Refuse(QStringLiteral("The credentials cannot be forgotten: %1").arg(QString::fromStdString(error)),
             IDC_OPTIONS_USER);
      return false;
    }
    return true;
  }
  const bool same = stored_ && !forget_ && typed.isEmpty() && stored_->user == user.toStdString() &&
                    stored_->workgroup == domain.toStdString();
  if (same) return true;
  SmbCredentials credentials{domain.toStdString(), user.toStdString(), typed.toStdString()};
  // A changed user or domain without a new password keeps the stored password.
  if (typed.isEmpty() && stored_ && !forget_) credentials.password = stored_->password;
  if (!SaveUserCredentials(credentials, error)) {
    Refuse(QStringLiteral("The credentials cannot be stored: %1").arg(QString::fromStdString(error)),
           error.find("password") != std::string::npos ? IDC_OPTIONS_PASSWORD : IDC_OPTIONS_USER);
    return false;
  }
  return true;
}

void COptionsDialog::accept() {
  QString error;
  const auto hosts = ParseHosts(SplitEntries(Edit(IDC_OPTIONS_HOSTS)->text()), error);
  if (!hosts) return Refuse(error, IDC_OPTIONS_HOSTS);
  const auto ranges = ParseRanges(SplitEntries(Edit(IDC_OPTIONS_RANGES)->text()), error);
  if (!ranges) return Refuse(error, IDC_OPTIONS_RANGES);
  if (!StoreCredentials()) return;
  NetworkSettings network;
  network.hosts = *hosts;
  network.ranges = *ranges;
  network.wsDiscovery = Control<QCheckBox>(IDC_OPTIONS_WSD)->isChecked();
  network.avahi = Control<QCheckBox>(IDC_OPTIONS_AVAHI)->isChecked();
  network.browseList = Control<QCheckBox>(IDC_OPTIONS_BROWSE_LIST)->isChecked();
  if (!network.Write(settings_)) {
    ui::ShowMessageBox(this, QStringLiteral("The options cannot be stored."), {}, ui::Buttons::Ok,
                       QMessageBox::Warning);
    return;
  }
  TemplateDialog::accept();
}

void RunOptionsDialog(QWidget* parent, SettingsStore& settings) {
  COptionsDialog dialog(settings, parent);
  dialog.exec();
}

}  // namespace lan::lanorama

#include "lanorama/ui/COptionsDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "common/settings/UserCredentialStore.h"
#include "lanorama/engine/Columns.h"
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
      .size = QSize(268, 292),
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
          {ControlKind::GroupBox, IDC_OPTIONS_SCHEMES_GROUP,
           QStringLiteral("Schemes of your own, after the built-in ones"), QRect(7, 202, 196, 84)},
          {ControlKind::Label, IDC_OPTIONS_SCHEMES_LABEL, QStringLiteral("Sche&mes:"), QRect(14, 215, 40, 8)},
          // A list box (made by the dialog), between its label and buttons in the Tab order.
          {ControlKind::MultiLineEdit, IDC_OPTIONS_SCHEMES, {}, QRect(14, 225, 126, 55)},
          {ControlKind::PushButton, IDC_OPTIONS_SCHEME_ADD, QStringLiteral("&Add..."), QRect(146, 225, 50, 14)},
          {ControlKind::PushButton, IDC_OPTIONS_SCHEME_EDIT, QStringLiteral("&Edit..."), QRect(146, 242, 50, 14)},
          {ControlKind::PushButton, IDC_OPTIONS_SCHEME_REMOVE, QStringLiteral("Remo&ve"), QRect(146, 259, 50, 14)},
          {ControlKind::Label, IDC_OPTIONS_SCHEMES_COUNT, {}, QRect(56, 215, 84, 8)},
          {ControlKind::DefaultButton, ui::IDOK, QStringLiteral("OK"), QRect(211, 7, 50, 14)},
          {ControlKind::PushButton, ui::IDCANCEL, QStringLiteral("Cancel"), QRect(211, 24, 50, 14)},
      }};
  return t;
}

const ui::DialogTemplate& SchemeTemplate() {
  static const ui::DialogTemplate t{
      .id = IDD_SCHEME,
      .caption = QStringLiteral("Scheme"),
      .size = QSize(232, 160),
      .fontFamily = {},
      .pointSize = 8,
      .controls = {
          {ControlKind::Label, IDC_SCHEME_NAME_LABEL, QStringLiteral("&Name:"), QRect(7, 9, 60, 8)},
          {ControlKind::Edit, IDC_SCHEME_NAME, {}, QRect(70, 7, 155, 12)},
          {ControlKind::Label, IDC_SCHEME_KEYWORDS_LABEL, QStringLiteral("Share &keywords:"), QRect(7, 25, 60, 8)},
          {ControlKind::Edit, IDC_SCHEME_KEYWORDS, {}, QRect(70, 23, 155, 12)},
          {ControlKind::Label, IDC_SCHEME_EXTENSIONS_LABEL, QStringLiteral("E&xtensions:"), QRect(7, 41, 60, 8)},
          {ControlKind::Edit, IDC_SCHEME_EXTENSIONS, {}, QRect(70, 39, 155, 12)},
          {ControlKind::Label, IDC_SCHEME_MIN_SIZE_LABEL, QStringLiteral("&Larger than:"), QRect(7, 57, 60, 8)},
          {ControlKind::Edit, IDC_SCHEME_MIN_SIZE, {}, QRect(70, 55, 70, 12)},
          {ControlKind::Label, IDC_SCHEME_MAX_SIZE_LABEL, QStringLiteral("S&maller than:"), QRect(7, 73, 60, 8)},
          {ControlKind::Edit, IDC_SCHEME_MAX_SIZE, {}, QRect(70, 71, 70, 12)},
          {ControlKind::Label, IDC_SCHEME_SORT_LABEL, QStringLiteral("&Sort by:"), QRect(7, 89, 60, 8)},
          {ControlKind::ComboBox, IDC_SCHEME_SORT, {}, QRect(70, 87, 70, 60)},
          {ControlKind::Label, IDC_SCHEME_NOTE,
           QStringLiteral("Words are separated by blanks or commas. Without share keywords every share is "
                          "searched; a backslash ties a keyword to the start or end of a share name (kino\\). "
                          "Sizes in bytes or as 700 MB, 4.7 GB; empty: no limit."),
           QRect(7, 106, 218, 32)},
          {ControlKind::DefaultButton, ui::IDOK, QStringLiteral("OK"), QRect(121, 140, 50, 14)},
          {ControlKind::PushButton, ui::IDCANCEL, QStringLiteral("Cancel"), QRect(175, 140, 50, 14)},
      }};
  return t;
}

CSchemeDialog::CSchemeDialog(const QString& caption, const UserSchemeFields& fields,
                             std::vector<std::string> takenNames, QWidget* parent)
    : TemplateDialog(SchemeTemplate(), parent), takenNames_(std::move(takenNames)) {
  setWindowTitle(caption);
  setAccessibleName(caption);
  auto set = [this](int id, const std::string& text) { Control<QLineEdit>(id)->setText(QString::fromStdString(text)); };
  set(IDC_SCHEME_NAME, fields.name);
  set(IDC_SCHEME_KEYWORDS, fields.shareKeywords);
  set(IDC_SCHEME_EXTENSIONS, fields.extensions);
  set(IDC_SCHEME_MIN_SIZE, fields.minSize);
  set(IDC_SCHEME_MAX_SIZE, fields.maxSize);
  // The window keeps the last scheme's name in 63 UTF-16 units, as a line edit counts them.
  Control<QLineEdit>(IDC_SCHEME_NAME)->setMaxLength(static_cast<int>(kMaxSchemeName));
  auto* sort = Control<QComboBox>(IDC_SCHEME_SORT);
  for (int column : ColumnSetFor(LIST_FILES)) sort->addItem(QString::fromUtf8(kColumns[column].header));
  sort->setCurrentIndex(fields.sortColumn);
  Control<QLineEdit>(IDC_SCHEME_NAME)->setFocus();
}

void CSchemeDialog::accept() {
  auto text = [this](int id) { return Control<QLineEdit>(id)->text().toStdString(); };
  const UserSchemeFields fields{text(IDC_SCHEME_NAME),     text(IDC_SCHEME_KEYWORDS), text(IDC_SCHEME_EXTENSIONS),
                                text(IDC_SCHEME_MIN_SIZE), text(IDC_SCHEME_MAX_SIZE),
                                Control<QComboBox>(IDC_SCHEME_SORT)->currentIndex()};
  ParsedScheme parsed = ParseUserScheme(fields, takenNames_);
  if (!parsed.scheme) {
    ui::ShowMessageBox(this, QString::fromStdString(parsed.refusal.message), {}, ui::Buttons::Ok, QMessageBox::Warning);
    const int field = parsed.refusal.field == SchemeField::Name            ? IDC_SCHEME_NAME
                      : parsed.refusal.field == SchemeField::ShareKeywords ? IDC_SCHEME_KEYWORDS
                      : parsed.refusal.field == SchemeField::Extensions    ? IDC_SCHEME_EXTENSIONS
                      : parsed.refusal.field == SchemeField::MinSize       ? IDC_SCHEME_MIN_SIZE
                      : parsed.refusal.field == SchemeField::MaxSize       ? IDC_SCHEME_MAX_SIZE
                                                                           : IDC_SCHEME_SORT;
    Control(field)->setFocus();
    if (auto* edit = Control<QLineEdit>(field)) edit->selectAll();
    return;
  }
  scheme_ = std::move(*parsed.scheme);
  TemplateDialog::accept();
}

COptionsDialog::COptionsDialog(SettingsStore& settings, QWidget* parent)
    : TemplateDialog(OptionsTemplate(), parent,
                     [](const ui::ControlTemplate& c, QWidget*) -> QWidget* {
                       return c.id == IDC_OPTIONS_SCHEMES ? new QListWidget : nullptr;
                     }),
      settings_(settings) {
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

  schemes_ = ReadUserSchemes(settings_);
  QListWidget* list = SchemeList();
  list->setAccessibleName(QStringLiteral("Schemes"));
  connect(list, &QListWidget::currentRowChanged, this, [this] { ShowSchemeButtons(); });
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { EditScheme(SchemeList()->currentRow()); });
  connect(Control<QPushButton>(IDC_OPTIONS_SCHEME_ADD), &QPushButton::clicked, this, [this] { EditScheme(-1); });
  connect(Control<QPushButton>(IDC_OPTIONS_SCHEME_EDIT), &QPushButton::clicked, this,
          [this] { EditScheme(SchemeList()->currentRow()); });
  connect(Control<QPushButton>(IDC_OPTIONS_SCHEME_REMOVE), &QPushButton::clicked, this, [this] { RemoveScheme(); });
  ShowSchemes(schemes_.empty() ? -1 : 0);

  Edit(IDC_OPTIONS_HOSTS)->setFocus();
}

QListWidget* COptionsDialog::SchemeList() const { return Control<QListWidget>(IDC_OPTIONS_SCHEMES); }

void COptionsDialog::ShowSchemes(int select) {
  QListWidget* list = SchemeList();
  {
    const QSignalBlocker quiet(list);
    list->clear();
    for (const Scheme& s : schemes_) {
      auto* item = new QListWidgetItem(QString::fromStdString(s.name), list);
      const UserSchemeFields f = FieldsOf(s);
      QString details = QString::fromStdString(f.extensions);
      if (!f.minSize.empty()) details += QStringLiteral("; larger than ") + QString::fromStdString(f.minSize);
      if (!f.maxSize.empty()) details += QStringLiteral("; smaller than ") + QString::fromStdString(f.maxSize);
      details += f.shareKeywords.empty() ? QStringLiteral("; every share")
                                         : QStringLiteral("; shares with ") + QString::fromStdString(f.shareKeywords);
      item->setToolTip(details);
    }
    list->setCurrentRow(select);
  }
  const int room = kMaxUserSchemes - static_cast<int>(schemes_.size());
  auto* count = Control<QLabel>(IDC_OPTIONS_SCHEMES_COUNT);
  count->setAlignment(Qt::AlignRight | Qt::AlignTop);
  count->setText(room > 0 ? QStringLiteral("room for %1 more").arg(room) : QStringLiteral("no room for more"));
  count->setAccessibleName(count->text());
  ShowSchemeButtons();
}

void COptionsDialog::ShowSchemeButtons() {
  const bool room = schemes_.size() < static_cast<size_t>(kMaxUserSchemes);
  const bool selected = SchemeList()->currentRow() >= 0;
  auto* add = Control<QPushButton>(IDC_OPTIONS_SCHEME_ADD);
  add->setEnabled(room);
  add->setToolTip(room ? QString() : QStringLiteral("Every free place is taken: remove a scheme first."));
  Control<QPushButton>(IDC_OPTIONS_SCHEME_EDIT)->setEnabled(selected);
  Control<QPushButton>(IDC_OPTIONS_SCHEME_REMOVE)->setEnabled(selected);
}

std::vector<std::string> COptionsDialog::TakenNames(int exceptRow) const {
  std::vector<std::string> names;
  for (const auto& builtIn : BuildDefaultSchemes()) {
    if (builtIn) names.push_back(builtIn->name);
  }
  for (size_t i = 0; i < schemes_.size(); ++i) {
    if (static_cast<int>(i) != exceptRow) names.push_back(schemes_[i].name);
  }
  return names;
}

void COptionsDialog::EditScheme(int row) {
  const bool adding = row < 0 || row >= static_cast<int>(schemes_.size());
  if (adding && schemes_.size() >= static_cast<size_t>(kMaxUserSchemes)) return;
  CSchemeDialog dialog(adding ? QStringLiteral("Add Scheme") : QStringLiteral("Edit Scheme"),
                       adding ? UserSchemeFields{} : FieldsOf(schemes_[static_cast<size_t>(row)]),
                       TakenNames(adding ? -1 : row), this);
  if (dialog.exec() == QDialog::Accepted) {
    if (adding) {
      schemes_.push_back(dialog.scheme());
      row = static_cast<int>(schemes_.size()) - 1;
    } else {
      schemes_[static_cast<size_t>(row)] = dialog.scheme();
    }
    schemesChanged_ = true;
    ShowSchemes(row);
  }
  SchemeList()->setFocus();
}

void COptionsDialog::RemoveScheme() {
  const int row = SchemeList()->currentRow();
  if (row < 0 || row >= static_cast<int>(schemes_.size())) return;
  schemes_.erase(schemes_.begin() + row);
  schemesChanged_ = true;
  ShowSchemes(std::min(row, static_cast<int>(schemes_.size()) - 1));
  SchemeList()->setFocus();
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
  if (!network.Write(settings_) || (schemesChanged_ && !WriteUserSchemes(settings_, schemes_))) {
    ui::ShowMessageBox(this, QStringLiteral("The options cannot be stored."), {}, ui::Buttons::Ok,
                       QMessageBox::Warning);
    return;
  }
  TemplateDialog::accept();
}

bool RunOptionsDialog(QWidget* parent, SettingsStore& settings) {
  COptionsDialog dialog(settings, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace lan::lanorama

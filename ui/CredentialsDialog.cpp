#include "ui/CredentialsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lan::ui {

CredentialsDialog::CredentialsDialog(const QString& server, const QString& share, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(tr("Log on to %1").arg(server));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  // Server and share names come from the user or the network: shown as text, never markup.
  question_ = new QLabel(tr("\\\\%1\\%2 lets in neither the stored credentials nor the guest. "
                            "Log on as:").arg(server, share), this);
  question_->setTextFormat(Qt::PlainText);
  question_->setWordWrap(true);
  layout->addWidget(question_);

  auto* form = new QFormLayout;
  user_ = new QLineEdit(this);
  user_->setPlaceholderText(tr("user or DOMAIN\\user"));
  user_->setAccessibleName(tr("User name"));
  password_ = new QLineEdit(this);
  password_->setEchoMode(QLineEdit::Password);
  password_->setAccessibleName(tr("Password"));
  form->addRow(tr("&User name:"), user_);
  form->addRow(tr("&Password:"), password_);
  layout->addLayout(form);

  remember_ = new QCheckBox(tr("&Keep them for every server (desktop keyring)"), this);
  layout->addWidget(remember_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setText(tr("Log on"));
  ok->setEnabled(false);
  connect(user_, &QLineEdit::textChanged, ok, [ok](const QString& text) { ok->setEnabled(!text.trimmed().isEmpty()); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  setAccessibleDescription(question_->text());
  user_->setFocus();
}

CredentialsDialog::~CredentialsDialog() {
  // The password lives no longer than the dialog.
  password_->setText(QString(password_->text().size(), QLatin1Char(' ')));
  password_->clear();
}

std::optional<SmbCredentials> CredentialsDialog::Credentials() const {
  QString user = user_->text().trimmed();
  if (user.isEmpty()) return std::nullopt;
  SmbCredentials credentials;
  const qsizetype slash = user.indexOf(QLatin1Char('\\'));
  if (slash > 0) {
    credentials.workgroup = user.left(slash).toStdString();
    user = user.mid(slash + 1);
  }
  credentials.user = user.toStdString();
  credentials.password = password_->text().toStdString();
  return credentials;
}

bool CredentialsDialog::Remember() const { return remember_->isChecked(); }

}  // namespace lan::ui

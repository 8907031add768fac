// Options: the hosts, ranges and discovery sources kept in the window's settings, the
// credentials in the user's credential store (here its 0600 file: no session bus), the user's
// own schemes, all driven by keyboard; a search after OK uses what was stored; the password
// shows up nowhere else; the console reads the stored schemes from the same file without Qt.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "LanoramaTestNetwork.h"
#include "common/settings/IniSettingsFile.h"
#include "common/settings/UserCredentialStore.h"
#include "lanorama/engine/UserSchemes.h"
#include "lanorama/ui/CMainFrame.h"
#include "lanorama/ui/COptionsDialog.h"
#include "lanorama/ui/ConfiguredNetwork.h"
#include "lanorama/ui/LanoramaCommandLine.h"
#include "lanorama/ui/NetworkSettings.h"
#include "tests/support/RefusedCredentialsFiles.h"
#include "ui/QSettingsStore.h"
#include "tests/ui/Screenshot.h"

using namespace lan::lanorama;

namespace {

constexpr int kSearchTimeoutMs = 30000;
const QString kPassword = QStringLiteral("Pä55=w0rd#%;\"x");

// The settings folder, a runtime folder without a session bus: credentials go to the file.
struct UserFolders {
  QTemporaryDir config;
  QTemporaryDir runtime;
  UserFolders() {
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  ~UserFolders() { qunsetenv("XDG_CONFIG_HOME"); }
  QString settingsFile() const { return config.filePath(QStringLiteral("QV/Lanorama.conf")); }
};

// A window on a settings file, searching through ConfiguredNetwork; each search's options are
// recorded and the folder network stands in for the hosts.
struct Window {
  LanoramaTestNetwork folders;
  std::shared_ptr<lan::ui::QSettingsStore> settings;
  std::vector<lan::SmbNetworkOptions> searches;
  ConfiguredNetwork network;
  CMainFrame frame;

  Window(const QString& settingsFile, lan::SmbNetworkOptions thisRun = {})
      : settings(std::make_shared<lan::ui::QSettingsStore>(settingsFile)),
        network(settings, std::move(thisRun),
                [this](const lan::SmbNetworkOptions& o) {
                  searches.push_back(o);
                  return std::shared_ptr<lan::NetworkBrowser>(&folders, [](lan::NetworkBrowser*) {});
                }),
        frame(*settings, network) {
    frame.show();
    frame.activateWindow();
    (void)QTest::qWaitForWindowActive(&frame);  // keys reach the commands of the active window only
  }
  ~Window() { settings->Sync(); }
};

COptionsDialog* OpenDialog() { return qobject_cast<COptionsDialog*>(QApplication::activeModalWidget()); }

// Runs `act` on the next modal window of type T once it is up. A mnemonic "clicks" its button
// a moment after the key, so the window is looked for until it comes. True when it came.
template <class T>
bool WhenModal(const std::function<void()>& open, const std::function<void(T&)>& act) {
  bool came = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    if (window == nullptr) return;
    poll.stop();
    came = true;
    act(*window);
  });
  poll.start();
  open();
  (void)QTest::qWaitFor([&] { return came; }, 5000);
  poll.stop();
  return came;
}

// The offscreen platform gives the activation back to no one when a dialog closes (a window
// manager gives it to the parent); keys reach the window's commands only while it is active.
void Activate(QWidget& window) {
  window.activateWindow();
  (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; });
}

// Opens Options with the "&Sheme:" button's key (Alt+S) and runs `drive` on it; whatever
// `drive` leaves open is cancelled, so a failing check never leaves the test waiting.
void DriveOptions(CMainFrame& frame, const std::function<void(COptionsDialog&)>& drive) {
  Activate(frame);
  const bool came = WhenModal<COptionsDialog>([&] { QTest::keyClick(&frame, Qt::Key_S, Qt::AltModifier); },
                                              [&](COptionsDialog& dialog) {
                                                // Keys reach the dialog once the application, not
                                                // just the window system, has made it active.
                                                (void)QTest::qWaitFor(
                                                    [&] { return QApplication::activeWindow() == &dialog; });
                                                drive(dialog);
                                                if (OpenDialog() == &dialog) dialog.reject();
                                              });
  QVERIFY2(came, "Alt+S opens Options");
}

// Toggles a check box or presses a button by its mnemonic, and waits until it has happened.
void PressMnemonic(QWidget& dialog, Qt::Key key, QAbstractButton* button) {
  bool pressed = false;
  auto connection = QObject::connect(button, &QAbstractButton::clicked, [&] { pressed = true; });
  QTest::keyClick(&dialog, key, Qt::AltModifier);
  (void)QTest::qWaitFor([&] { return pressed; }, 2000);
  QObject::disconnect(connection);
  QVERIFY2(pressed, "the mnemonic reaches its button");
}

// Types into the control that `mnemonic` (Alt+letter) reaches, replacing its text.
void TypeAt(QWidget& dialog, Qt::Key mnemonic, const QString& text) {
  QTest::keyClick(&dialog, mnemonic, Qt::AltModifier);
  QWidget* focused = dialog.focusWidget();
  QVERIFY(focused != nullptr);
  QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(focused, Qt::Key_Delete);
  for (QChar c : text) {
    if (!c.isPrint()) {
      qobject_cast<QLineEdit*>(focused)->insert(QString(c));  // control characters come only by pasting
    } else if (c.unicode() < 0x80) {
      QTest::keyClick(focused, c.toLatin1());
    } else {
      QTest::sendKeyEvent(QTest::Click, focused, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

// Presses Enter, expecting a message box: its text (the box closed with Enter).
QString RefusalOnEnter(QWidget& dialog) {
  QString text;
  WhenModal<QMessageBox>([&] { QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Return); },
                         [&](QMessageBox& box) {
                           text = box.text();
                           QTest::keyClick(&box, Qt::Key_Return);
                         });
  return text;
}

QLineEdit* Edit(COptionsDialog& d, int id) { return d.Control<QLineEdit>(id); }

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Standard output and error of this process, caught in a file while it lives.
class CapturedOutput {
 public:
  CapturedOutput() : file_(dir_.filePath(QStringLiteral("output"))) {
    std::fflush(nullptr);
    savedOut_ = ::dup(1);
    savedErr_ = ::dup(2);
    const int fd = ::open(file_.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::close(fd);
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
      std::fprintf(stderr, "%s\n", qPrintable(message));
    });
  }
  ~CapturedOutput() { Stop(); }
  QByteArray Stop() {
    if (savedOut_ < 0) return {};
    qInstallMessageHandler(previous_);
    std::fflush(nullptr);
    ::dup2(savedOut_, 1);
    ::dup2(savedErr_, 2);
    ::close(savedOut_);
    ::close(savedErr_);
    savedOut_ = savedErr_ = -1;
    return ReadAll(file_);
  }

 private:
  QTemporaryDir dir_;
  QString file_;
  int savedOut_ = -1;
  int savedErr_ = -1;
  QtMessageHandler previous_ = nullptr;
};

// The schemes part and the scheme form.

QListWidget* SchemeListOf(COptionsDialog& d) { return d.Control<QListWidget>(IDC_OPTIONS_SCHEMES); }

QStringList ListedSchemes(COptionsDialog& d) {
  QStringList names;
  for (int i = 0; i < SchemeListOf(d)->count(); ++i) names << SchemeListOf(d)->item(i)->text();
  return names;
}

QStringList SchemeNames(const std::vector<Scheme>& schemes) {
  QStringList names;
  for (const Scheme& s : schemes) names << QString::fromStdString(s.name);
  return names;
}

// Opens the scheme form with Add's or Edit's mnemonic and runs `drive` on it; whatever `drive`
// leaves open is cancelled.
void DriveSchemeForm(COptionsDialog& options, Qt::Key mnemonic, const std::function<void(CSchemeDialog&)>& drive) {
  const bool came = WhenModal<CSchemeDialog>([&] { QTest::keyClick(&options, mnemonic, Qt::AltModifier); },
                                             [&](CSchemeDialog& form) {
                                               (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; });
                                               drive(form);
                                               if (QApplication::activeModalWidget() == &form) form.reject();
                                             });
  QVERIFY2(came, "the mnemonic opens the scheme form");
  Activate(options);
}

// Fills the form by its mnemonics; the sort column by arrow keys from the first.
void FillSchemeForm(CSchemeDialog& form, const QString& name, const QString& keywords, const QString& extensions,
                    const QString& larger, const QString& smaller, int sortDowns) {
  TypeAt(form, Qt::Key_N, name);
  TypeAt(form, Qt::Key_K, keywords);
  TypeAt(form, Qt::Key_X, extensions);
  TypeAt(form, Qt::Key_L, larger);
  TypeAt(form, Qt::Key_M, smaller);
  QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
  QTest::keyClick(form.focusWidget(), Qt::Key_Home);
  for (int i = 0; i < sortDowns; ++i) QTest::keyClick(form.focusWidget(), Qt::Key_Down);
}

// Puts the list's current row on `name` by keys alone.
void PickScheme(COptionsDialog& d, const QString& name) {
  QTest::keyClick(&d, Qt::Key_M, Qt::AltModifier);
  QCOMPARE(d.focusWidget(), qobject_cast<QWidget*>(SchemeListOf(d)));
  QTest::keyClick(SchemeListOf(d), Qt::Key_Home);
  for (int i = 0; i < SchemeListOf(d)->count() && SchemeListOf(d)->currentItem()->text() != name; ++i) {
    QTest::keyClick(SchemeListOf(d), Qt::Key_Down);
  }
  QCOMPARE(SchemeListOf(d)->currentItem()->text(), name);
}

// The object names of the focus stops met by Tab from the focused control round to it again;
// every stop must have an accessible name.
QStringList TabStops(QWidget& dialog) {
  QStringList stops;
  QWidget* first = dialog.focusWidget();
  for (int i = 0; i < 40; ++i) {
    QWidget* w = dialog.focusWidget();
    if (w == nullptr || (i > 0 && w == first)) break;
    stops << w->objectName();
    if (w->accessibleName().isEmpty()) stops << QStringLiteral("(unnamed)");
    QTest::keyClick(w, Qt::Key_Tab);
  }
  return stops;
}

// Mnemonic letters used more than once among the dialog's own controls.
QString MnemonicClashes(QWidget& dialog) {
  QMap<QChar, QStringList> users;
  for (QWidget* w : dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
    if (auto* group = qobject_cast<QGroupBox*>(w)) text = group->title();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != QLatin1Char('&')) continue;
      if (text[i + 1] != QLatin1Char('&')) users[text[i + 1].toLower()] << text;
      ++i;
    }
  }
  QString clashes;
  for (auto it = users.begin(); it != users.end(); ++it) {
    if (it->size() > 1) clashes += it->join(QStringLiteral(" / ")) + QLatin1Char(';');
  }
  return clashes;
}

bool SearchDone(CMainFrame& frame) {
  return !frame.doc().searching() && frame.statusText().startsWith(QStringLiteral("Search complete"));
}

}  // namespace

class OptionsDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void firstOpenShowsTheDefaults() {
    UserFolders user;
    Window w(user.settingsFile());
    DriveOptions(w.frame, [&](COptionsDialog& d) {
      QCOMPARE(d.windowTitle(), QStringLiteral("Options"));
      QCOMPARE(d.objectName(), QStringLiteral("132"));
      QVERIFY(d.isActiveWindow());
      QCOMPARE(d.focusWidget(), Edit(d, IDC_OPTIONS_HOSTS));
      QCOMPARE(Edit(d, IDC_OPTIONS_HOSTS)->text(), QString());
      QVERIFY(d.Control<QCheckBox>(IDC_OPTIONS_WSD)->isChecked());
      QVERIFY(d.Control<QCheckBox>(IDC_OPTIONS_AVAHI)->isChecked());
      QVERIFY(d.Control<QCheckBox>(IDC_OPTIONS_BROWSE_LIST)->isChecked());
      QCOMPARE(Edit(d, IDC_OPTIONS_PASSWORD)->echoMode(), QLineEdit::Password);
      QVERIFY(d.Control<QLabel>(IDC_OPTIONS_CREDENTIALS_STATE)->text().startsWith(QStringLiteral("None stored")));
      QVERIFY(!d.Control<QPushButton>(IDC_OPTIONS_FORGET)->isEnabled());
      QCOMPARE(Edit(d, IDC_OPTIONS_USER)->accessibleName(), QStringLiteral("User:"));
      Screenshot(d, "options-dialog-first-start");
    });
  }

  void okStoresEverythingCancelNothingAndARestartShowsIt() {
    UserFolders user;
    {
      Window w(user.settingsFile());
      // Cancel (Escape) after typing everything: nothing is kept.
      DriveOptions(w.frame, [&](COptionsDialog& d) {
        TypeAt(d, Qt::Key_H, QStringLiteral("nas"));
        TypeAt(d, Qt::Key_U, QStringLiteral("anna"));
        TypeAt(d, Qt::Key_P, kPassword);
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
      });
      QVERIFY(!w.settings->ReadString(kNetworkKey, "Hosts").has_value());
      QVERIFY(!QFile::exists(QString::fromStdString(lan::UserCredentialsFilePath())));

      DriveOptions(w.frame, [&](COptionsDialog& d) {
        TypeAt(d, Qt::Key_H, QStringLiteral("nas, 10.0.0.7;fileserver.lan"));
        TypeAt(d, Qt::Key_R, QStringLiteral("192.168.5.0/30 10.1.1.1-10.1.1.3"));
        PressMnemonic(d, Qt::Key_D, d.Control<QCheckBox>(IDC_OPTIONS_AVAHI));  // Avahi (m&DNS) off
        TypeAt(d, Qt::Key_U, QStringLiteral("Анна Ивановна"));
        TypeAt(d, Qt::Key_O, QStringLiteral("WORKGROUP"));
        TypeAt(d, Qt::Key_P, kPassword);
        QTest::keyClick(d.focusWidget(), Qt::Key_Return);
        QVERIFY(!d.isVisible());
      });
    }
    // The credentials file: owner only, in the format --credentials reads.
    const QString credentialsFile = QString::fromStdString(lan::UserCredentialsFilePath());
    struct stat st {};
    QCOMPARE(::stat(credentialsFile.toLocal8Bit().constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    QString error;
    const auto cli = ParseCommandLine({"Lanorama", "--credentials", credentialsFile}, error);
    QVERIFY2(cli.has_value(), qPrintable(error));
    QCOMPARE(QString::fromStdString(cli->smb.credentials->CredentialsFor("x", "")->password), kPassword);

    // After a restart: the same fields, the password only said to be stored.
    Window w(user.settingsFile());
    DriveOptions(w.frame, [&](COptionsDialog& d) {
      QCOMPARE(Edit(d, IDC_OPTIONS_HOSTS)->text(), QStringLiteral("nas 10.0.0.7 fileserver.lan"));
      QCOMPARE(Edit(d, IDC_OPTIONS_RANGES)->text(), QStringLiteral("192.168.5.0/30 10.1.1.1-10.1.1.3"));
      QVERIFY(d.Control<QCheckBox>(IDC_OPTIONS_WSD)->isChecked());
      QVERIFY(!d.Control<QCheckBox>(IDC_OPTIONS_AVAHI)->isChecked());
      QVERIFY(d.Control<QCheckBox>(IDC_OPTIONS_BROWSE_LIST)->isChecked());
      QCOMPARE(Edit(d, IDC_OPTIONS_USER)->text(), QStringLiteral("Анна Ивановна"));
      QCOMPARE(Edit(d, IDC_OPTIONS_DOMAIN)->text(), QStringLiteral("WORKGROUP"));
      QCOMPARE(Edit(d, IDC_OPTIONS_PASSWORD)->text(), QString());
      const QString state = d.Control<QLabel>(IDC_OPTIONS_CREDENTIALS_STATE)->text();
      QVERIFY2(state.contains(credentialsFile), qPrintable(state));
      QVERIFY(d.Control<QPushButton>(IDC_OPTIONS_FORGET)->isEnabled());
      Screenshot(d, "options-dialog-stored");
      QTest::keyClick(&d, Qt::Key_Escape);
    });
  }

  void aSearchAfterOkUsesTheStoredHostsAndCredentials() {
    UserFolders user;
    Window w(user.settingsFile());
    CapturedOutput output;
    DriveOptions(w.frame, [&](COptionsDialog& d) {
      TypeAt(d, Qt::Key_H, QStringLiteral("nas 10.0.0.7"));
      TypeAt(d, Qt::Key_R, QStringLiteral("192.168.5.0/30"));
      PressMnemonic(d, Qt::Key_W, d.Control<QCheckBox>(IDC_OPTIONS_WSD));  // WS-Discovery off
      TypeAt(d, Qt::Key_U, QStringLiteral("anna"));
      TypeAt(d, Qt::Key_O, QStringLiteral("LAN"));
      TypeAt(d, Qt::Key_P, kPassword);
      QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    });
    Activate(w.frame);
    QTest::keyClick(&w.frame, Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(SearchDone(w.frame), kSearchTimeoutMs);
    const QString status = w.frame.statusText();
    w.settings->Sync();
    const QByteArray captured = output.Stop();

    QCOMPARE(w.searches.size(), size_t(1));
    const lan::SmbNetworkOptions& used = w.searches[0];
    QCOMPARE(used.hosts, std::vector<std::string>({"nas", "10.0.0.7"}));
    QCOMPARE(used.ranges, std::vector<std::string>({"192.168.5.0/30"}));
    QVERIFY(used.discovery && !used.wsDiscovery && used.avahi && used.browseList);
    QVERIFY(used.credentials != nullptr);
    const auto credentials = used.credentials->CredentialsFor("NAS", "films");
    QCOMPARE(QString::fromStdString(credentials->user), QStringLiteral("anna"));
    QCOMPARE(QString::fromStdString(credentials->workgroup), QStringLiteral("LAN"));
    QCOMPARE(QString::fromStdString(credentials->password), kPassword);

    // The password is in the credential store only.
    const QByteArray secret = kPassword.toUtf8();
    const QByteArray settingsText = ReadAll(w.settings->fileName());
    QVERIFY(settingsText.contains("nas 10.0.0.7"));
    QVERIFY(!settingsText.contains(secret));
    QVERIFY(!settingsText.contains("anna"));
    QVERIFY(!captured.contains(secret));
    QVERIFY(!status.contains(kPassword));
    QDir config(user.config.path());
    for (const QString& name : config.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
      QVERIFY2(!ReadAll(config.filePath(name)).contains(secret), qPrintable(name));
    }
  }

  void theCommandLineTakesThePlaceOfTheStoredValuesForThisRunOnly() {
    UserFolders user;
    std::string error;
    QVERIFY(lan::SaveUserCredentials({"LAN", "stored-user", "storedpw"}, error));
    QTemporaryDir dir;
    const QString cliCredentials = dir.filePath(QStringLiteral("creds"));
    QFile file(cliCredentials);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("username = cli-user\npassword = clipw\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    auto settings = std::make_shared<lan::ui::QSettingsStore>(user.settingsFile());
    NetworkSettings stored;
    stored.hosts = {"stored-host"};
    stored.ranges = {"10.9.9.0/30"};
    stored.avahi = false;
    QVERIFY(stored.Write(*settings));

    struct Case {
      QStringList arguments;
      std::vector<std::string> hosts, ranges;
      bool discovery;
      std::string user;
    };
    const std::vector<Case> cases = {
        {{"Lanorama"}, {"stored-host"}, {"10.9.9.0/30"}, true, "stored-user"},
        {{"Lanorama", "--host", "cli-host"}, {"cli-host"}, {}, true, "stored-user"},
        {{"Lanorama", "--range", "10.0.0.1-10.0.0.2"}, {}, {"10.0.0.1-10.0.0.2"}, true, "stored-user"},
        {{"Lanorama", "--no-discovery"}, {"stored-host"}, {"10.9.9.0/30"}, false, "stored-user"},
        {{"Lanorama", "--credentials", cliCredentials}, {"stored-host"}, {"10.9.9.0/30"}, true, "cli-user"},
    };
    for (const Case& c : cases) {
      const auto line = ParseCommandLine(c.arguments, error_);
      QVERIFY2(line.has_value(), qPrintable(error_));
      auto network = MakeNetwork(*line, settings);
      auto* configured = dynamic_cast<ConfiguredNetwork*>(network.get());
      QVERIFY(configured != nullptr);
      const lan::SmbNetworkOptions used = configured->OptionsForSearch();
      QCOMPARE(used.hosts, c.hosts);
      QCOMPARE(used.ranges, c.ranges);
      QCOMPARE(used.discovery, c.discovery);
      QVERIFY(!used.avahi);
      QCOMPARE(used.credentials->CredentialsFor("h", "s")->user, c.user);
    }
    // Nothing of a run's options is stored.
    QVERIFY(NetworkSettings::Read(*settings) == stored);
    QCOMPARE(lan::LoadUserCredentials(error)->user, std::string("stored-user"));
  }

  void aBadEntryIsNamedAndNothingIsStored_data() {
    QTest::addColumn<int>("mnemonic");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("message");
    QTest::newRow("host with a slash") << int(Qt::Key_H) << "nas smb://nas" << "\"smb://nas\" is not a host";
    QTest::newRow("host with a backslash") << int(Qt::Key_H) << "\\\\nas" << "is not a host";
    QTest::newRow("host with a control character") << int(Qt::Key_H) << "na\x01s" << "\"na\u2401s\" is not a host";
    QTest::newRow("range that is none") << int(Qt::Key_R) << "10.0.0" << "\"10.0.0\" is not a range";
    QTest::newRow("reversed range") << int(Qt::Key_R) << "10.0.0.9-10.0.0.1" << "ends before it starts";
    QTest::newRow("range too big") << int(Qt::Key_R) << "10.0.0.0/8" << "at most 65536";
    QTest::newRow("ranges too big together") << int(Qt::Key_R) << "10.0.0.0/16 10.1.0.0/24" << "together";
    QTest::newRow("password without a user") << int(Qt::Key_P) << "lonelypw" << "user name";
    QTest::newRow("password with outer blanks") << int(Qt::Key_P) << " padded " << "blank";
  }
  void aBadEntryIsNamedAndNothingIsStored() {
    QFETCH(int, mnemonic);
    QFETCH(QString, entry);
    QFETCH(QString, message);
    UserFolders user;
    Window w(user.settingsFile());
    DriveOptions(w.frame, [&](COptionsDialog& d) {
      if (entry == QStringLiteral(" padded ")) TypeAt(d, Qt::Key_U, QStringLiteral("anna"));
      TypeAt(d, Qt::Key(mnemonic), entry);
      const QString refusal = RefusalOnEnter(d);
      QVERIFY2(refusal.contains(message), qPrintable(refusal));
      if (mnemonic == Qt::Key_P) QVERIFY(!refusal.contains(entry.trimmed()));
      QVERIFY2(d.isVisible(), "the dialog stays open for the mistake to be mended");
      QCOMPARE(d.focusWidget(), qobject_cast<QWidget*>(Edit(d, mnemonic == Qt::Key_H   ? IDC_OPTIONS_HOSTS
                                                                            : mnemonic == Qt::Key_R ? IDC_OPTIONS_RANGES
                                                                            : entry == QStringLiteral(" padded ")
                                                                                ? IDC_OPTIONS_PASSWORD
                                                                                : IDC_OPTIONS_USER)));
    });
    QVERIFY(!w.settings->ReadString(kNetworkKey, "Hosts").has_value());
    QVERIFY(!QFile::exists(QString::fromStdString(lan::UserCredentialsFilePath())));
  }

  void forgetRemovesTheStoredCredentialsAtOkOnly() {
    UserFolders user;
    std::string error;
    QVERIFY(lan::SaveUserCredentials({"", "anna", "secretpw"}, error));
    Window w(user.settingsFile());
    DriveOptions(w.frame, [&](COptionsDialog& d) {
      PressMnemonic(d, Qt::Key_F, d.Control<QPushButton>(IDC_OPTIONS_FORGET));
      QCOMPARE(Edit(d, IDC_OPTIONS_USER)->text(), QString());
      QVERIFY(d.Control<QLabel>(IDC_OPTIONS_CREDENTIALS_STATE)->text().contains(QStringLiteral("forgotten at OK")));
      QTest::keyClick(&d, Qt::Key_Escape);
    });
    QVERIFY(lan::LoadUserCredentials(error).has_value());
    DriveOptions(w.frame, [&](COptionsDialog& d) {
      PressMnemonic(d, Qt::Key_F, d.Control<QPushButton>(IDC_OPTIONS_FORGET));
      QTest::keyClick(d.focusWidget(), Qt::Key_Return);
      QVERIFY(!d.isVisible());
    });
    QVERIFY(!lan::LoadUserCredentials(error).has_value());
    QVERIFY(!QFile::exists(QString::fromStdString(lan::UserCredentialsFilePath())));
  }

  void aChangedUserKeepsTheStoredPassword() {
    UserFolders user;
    std::string error;
    QVERIFY(lan::SaveUserCredentials({"", "anna", "secretpw"}, error));
    Window w(user.settingsFile());
    DriveOptions(w.frame, [&](COptionsDialog& d) {
      TypeAt(d, Qt::Key_O, QStringLiteral("OFFICE"));
      QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    });
    const auto now = lan::LoadUserCredentials(error);
    QVERIFY(now.has_value());
    QCOMPARE(now->workgroup, std::string("OFFICE"));
    QCOMPARE(now->password, std::string("secretpw"));
  }

  // A stored file it must not trust is named in the dialog with the reason, and can be forgotten.
  void aStoredFileItMustNotTrustIsNamedInTheDialog_data() {
    QTest::addColumn<int>("index");
    const auto refusals = lan::test::RefusedCredentialsFiles();
    for (size_t i = 0; i < refusals.size(); ++i) QTest::newRow(refusals[i].what) << int(i);
  }
  void aStoredFileItMustNotTrustIsNamedInTheDialog() {
    QFETCH(int, index);
    const lan::test::RefusedCredentialsFile refused = lan::test::RefusedCredentialsFiles()[size_t(index)];
    UserFolders user;
    std::string error;
    QVERIFY(lan::SaveUserCredentials({"", "anna", "secretpw"}, error));
    std::filesystem::remove(lan::UserCredentialsFilePath());
    QVERIFY(refused.make(lan::UserCredentialsFilePath(), "username = anna\npassword = secretpw\n"));
    Window w(user.settingsFile());
    DriveOptions(w.frame, [&](COptionsDialog& d) {
      const QString state = d.Control<QLabel>(IDC_OPTIONS_CREDENTIALS_STATE)->text();
      QVERIFY2(state.contains(QString::fromUtf8(refused.reason)), qPrintable(state));
      QVERIFY(!state.contains(QStringLiteral("secretpw")));
      QVERIFY(d.Control<QPushButton>(IDC_OPTIONS_FORGET)->isEnabled());
    });
  }

  void theSchemesPartIsReachedByKeyboardAlone() {
    UserFolders user;
    Window w(user.settingsFile());
    DriveOptions(w.frame, [&](COptionsDialog& d) {
      QCOMPARE(ListedSchemes(d), QStringList({"Video", "Audio", "Books", "Disc Images"}));
      QCOMPARE(SchemeListOf(d)->currentRow(), 0);
      QCOMPARE(d.Control<QLabel>(IDC_OPTIONS_SCHEMES_COUNT)->text(), QStringLiteral("room for 5 more"));
      QCOMPARE(MnemonicClashes(d), QString());
      // Forget is left out while nothing is stored.
      QCOMPARE(TabStops(d), QStringList({"1102", "1104", "1106", "1107", "1108", "1112", "1114", "1116", "1122",
                                          "1123", "1124", "1125", "1", "2"}));
      QCOMPARE(SchemeListOf(d)->accessibleName(), QStringLiteral("Schemes"));
      Screenshot(d, "options-dialog-schemes");
      DriveSchemeForm(d, Qt::Key_E, [&](CSchemeDialog& form) {
        QCOMPARE(form.windowTitle(), QStringLiteral("Edit Scheme"));
        QCOMPARE(form.objectName(), QStringLiteral("133"));
        QCOMPARE(form.Control<QLineEdit>(IDC_SCHEME_NAME)->text(), QStringLiteral("Video"));
        QCOMPARE(form.Control<QLineEdit>(IDC_SCHEME_KEYWORDS)->text(), QString());
        QCOMPARE(form.Control<QLineEdit>(IDC_SCHEME_EXTENSIONS)->text(), QStringLiteral("mkv mp4 m4v avi webm mov ts wmv"));
        QCOMPARE(form.Control<QLineEdit>(IDC_SCHEME_MIN_SIZE)->text(), QStringLiteral("1 MB"));
        QCOMPARE(form.Control<QComboBox>(IDC_SCHEME_SORT)->currentText(), QStringLiteral("File Name"));
        QCOMPARE(MnemonicClashes(form), QString());
        QCOMPARE(TabStops(form), QStringList({"1131", "1133", "1135", "1137", "1139", "1141", "1", "2"}));
        QCOMPARE(form.Control<QLineEdit>(IDC_SCHEME_EXTENSIONS)->accessibleName(), QStringLiteral("Extensions:"));
        QCOMPARE(form.Control<QComboBox>(IDC_SCHEME_SORT)->accessibleName(), QStringLiteral("Sort by:"));
        Screenshot(form, "options-scheme-form");
        QTest::keyClick(&form, Qt::Key_Escape);
      });
      QCOMPARE(d.focusWidget(), qobject_cast<QWidget*>(SchemeListOf(d)));
    });
  }

  void schemesAddedEditedAndRemovedAreStoredAtOkOnly() {
    UserFolders user;
    {
      Window w(user.settingsFile());
      // Added, then Cancel: nothing is kept.
      DriveOptions(w.frame, [&](COptionsDialog& d) {
        DriveSchemeForm(d, Qt::Key_A, [&](CSchemeDialog& form) {
          QCOMPARE(form.windowTitle(), QStringLiteral("Add Scheme"));
          FillSchemeForm(form, QStringLiteral("Lost"), {}, QStringLiteral("x"), {}, {}, 0);
          QTest::keyClick(form.focusWidget(), Qt::Key_Return);
          QVERIFY(!form.isVisible());
        });
        QCOMPARE(ListedSchemes(d).size(), 5);
        QTest::keyClick(&d, Qt::Key_Escape);
      });
      QVERIFY(!w.settings->ReadDword(kSchemesKey, "Count").has_value());

      DriveOptions(w.frame, [&](COptionsDialog& d) {
        DriveSchemeForm(d, Qt::Key_A, [&](CSchemeDialog& form) {
          FillSchemeForm(form, QStringLiteral("Сериалы"), QStringLiteral("serial, сериал tv\\"), QStringLiteral("*.mkv .avi"),
                         QStringLiteral("100 MB"), QStringLiteral("8 GB"), 1);
          QTest::keyClick(form.focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(SchemeListOf(d)->currentItem()->text(), QStringLiteral("Сериалы"));
        PickScheme(d, QStringLiteral("Books"));
        PressMnemonic(d, Qt::Key_V, d.Control<QPushButton>(IDC_OPTIONS_SCHEME_REMOVE));
        QCOMPARE(SchemeListOf(d)->currentItem()->text(), QStringLiteral("Disc Images"));
        PickScheme(d, QStringLiteral("Video"));
        DriveSchemeForm(d, Qt::Key_E, [&](CSchemeDialog& form) {
          TypeAt(form, Qt::Key_N, QStringLiteral("Films"));
          TypeAt(form, Qt::Key_X, QStringLiteral("mkv, webm"));
          QTest::keyClick(form.focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(d.Control<QLabel>(IDC_OPTIONS_SCHEMES_COUNT)->text(), QStringLiteral("room for 5 more"));
        // Enter in the list is the dialog's OK.
        QCOMPARE(d.focusWidget(), qobject_cast<QWidget*>(SchemeListOf(d)));
        QTest::keyClick(d.focusWidget(), Qt::Key_Return);
        QVERIFY(!d.isVisible());
      });
      w.settings->Sync();
      const std::vector<Scheme> stored = ReadUserSchemes(*w.settings);
      QCOMPARE(SchemeNames(stored), QStringList({"Films", "Audio", "Disc Images", "Сериалы"}));
      QCOMPARE(stored[0].extensions, std::string("mkv\twebm\t"));
      QCOMPARE(stored[0].minSize, uint64_t(1'000'000));
      QCOMPARE(stored[3].shareKeywords, std::string("serial\tсериал\ttv\\\t"));
      QCOMPARE(stored[3].extensions, std::string("mkv\tavi\t"));
      QCOMPARE(stored[3].flags, uint32_t(0x1C8));
      QCOMPARE(stored[3].minSize, uint64_t(100'000'000));
      QCOMPARE(stored[3].maxSize, uint64_t(8'000'000'000));
      QCOMPARE(stored[3].defaultSortColumn, 1);

      // The console reads the same schemes from the same file, without Qt.
      const std::vector<Scheme> console =
          ReadUserSchemes(lan::IniSettingsFile::Load(lan::UserSettingsFilePath("QV", "Lanorama")));
      QCOMPARE(QString::fromStdString(lan::UserSettingsFilePath("QV", "Lanorama")), w.settings->fileName());
      QCOMPARE(SchemeNames(console), SchemeNames(stored));
      for (size_t i = 0; i < stored.size(); ++i) {
        QCOMPARE(console[i].shareKeywords, stored[i].shareKeywords);
        QCOMPARE(console[i].extensions, stored[i].extensions);
        QCOMPARE(console[i].flags, stored[i].flags);
        QCOMPARE(console[i].minSize, stored[i].minSize);
        QCOMPARE(console[i].maxSize, stored[i].maxSize);
        QCOMPARE(console[i].defaultSortColumn, stored[i].defaultSortColumn);
      }
    }
    // After a restart: the same list in the same order.
    Window w(user.settingsFile());
    DriveOptions(w.frame, [&](COptionsDialog& d) {
      QCOMPARE(ListedSchemes(d), QStringList({"Films", "Audio", "Disc Images", "Сериалы"}));
    });
  }

  void anEmptiedListStaysEmptyAndAFullOneTakesNoMore() {
    UserFolders user;
    Window w(user.settingsFile());
    DriveOptions(w.frame, [&](COptionsDialog& d) {
      auto* remove = d.Control<QPushButton>(IDC_OPTIONS_SCHEME_REMOVE);
      for (int i = 0; i < 4; ++i) {
        QTest::keyClick(&d, Qt::Key_M, Qt::AltModifier);
        PressMnemonic(d, Qt::Key_V, remove);
      }
      QCOMPARE(ListedSchemes(d), QStringList());
      QVERIFY(!remove->isEnabled());
      QVERIFY(!d.Control<QPushButton>(IDC_OPTIONS_SCHEME_EDIT)->isEnabled());
      QCOMPARE(d.Control<QLabel>(IDC_OPTIONS_SCHEMES_COUNT)->text(), QStringLiteral("room for 9 more"));
      QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(w.settings->ReadDword(kSchemesKey, "Count"), std::optional<uint32_t>(0));
    QVERIFY(ReadUserSchemes(*w.settings).empty());

    DriveOptions(w.frame, [&](COptionsDialog& d) {
      QCOMPARE(ListedSchemes(d), QStringList());
      for (int i = 1; i <= kMaxUserSchemes; ++i) {
        DriveSchemeForm(d, Qt::Key_A, [&](CSchemeDialog& form) {
          FillSchemeForm(form, QStringLiteral("S%1").arg(i), {}, QStringLiteral("e%1").arg(i), {}, {}, 0);
          QTest::keyClick(form.focusWidget(), Qt::Key_Return);
        });
      }
      QCOMPARE(ListedSchemes(d).size(), kMaxUserSchemes);
      auto* add = d.Control<QPushButton>(IDC_OPTIONS_SCHEME_ADD);
      QVERIFY(!add->isEnabled());
      QVERIFY(!add->toolTip().isEmpty());
      QCOMPARE(d.Control<QLabel>(IDC_OPTIONS_SCHEMES_COUNT)->text(), QStringLiteral("no room for more"));
      QTest::keyClick(&d, Qt::Key_A, Qt::AltModifier);
      QTest::qWait(100);
      QCOMPARE(QApplication::activeModalWidget(), qobject_cast<QWidget*>(&d));
      Screenshot(d, "options-dialog-schemes-full");
      QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(ReadUserSchemes(*w.settings).size(), size_t(kMaxUserSchemes));
  }

  void aBadSchemeIsRefusedAtItsField_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extensions");
    QTest::addColumn<QString>("larger");
    QTest::addColumn<QString>("smaller");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << "" << "mkv" << "" << "" << int(IDC_SCHEME_NAME) << "Type a name";
    QTest::newRow("a built-in name") << "music" << "mkv" << "" << "" << int(IDC_SCHEME_NAME) << "already a scheme named \"Music\"";
    QTest::newRow("another user scheme's name") << "AUDIO" << "mkv" << "" << "" << int(IDC_SCHEME_NAME) << "\"Audio\"";
    QTest::newRow("a tab in the name") << "a\tb" << "mkv" << "" << "" << int(IDC_SCHEME_NAME) << "tabs";
    QTest::newRow("no extension") << "Mine" << " , " << "" << "" << int(IDC_SCHEME_EXTENSIONS) << "at least one extension";
    QTest::newRow("two dots") << "Mine" << "tar.gz" << "" << "" << int(IDC_SCHEME_EXTENSIONS) << "cannot match";
    QTest::newRow("no size") << "Mine" << "mkv" << "big" << "" << int(IDC_SCHEME_MIN_SIZE) << "\"big\" is not a size";
    QTest::newRow("crossed sizes") << "Mine" << "mkv" << "2 GB" << "1 GB" << int(IDC_SCHEME_MAX_SIZE) << "No file is larger than 2 GB";
  }
  void aBadSchemeIsRefusedAtItsField() {
    QFETCH(QString, name);
    QFETCH(QString, extensions);
    QFETCH(QString, larger);
    QFETCH(QString, smaller);
    QFETCH(int, field);
    QFETCH(QString, message);
    UserFolders user;
    Window w(user.settingsFile());
    DriveOptions(w.frame, [&](COptionsDialog& d) {
      DriveSchemeForm(d, Qt::Key_A, [&](CSchemeDialog& form) {
        FillSchemeForm(form, name, {}, extensions, larger, smaller, 0);
        const QString refusal = RefusalOnEnter(form);
        QVERIFY2(refusal.contains(message), qPrintable(refusal));
        QVERIFY2(form.isVisible(), "the form stays open for the mistake to be mended");
        QCOMPARE(form.focusWidget(), form.Control(field));
      });
      QCOMPARE(ListedSchemes(d).size(), 4);
      QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    });
    QVERIFY2(!w.settings->ReadDword(kSchemesKey, "Count").has_value(), "nothing changed, nothing stored");
  }

  // The console's reader of the window's file gives back what QSettings wrote, whatever it is.
  void theFileReadsTheSameWithoutQt() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Lanorama.conf"));
    const std::vector<std::string> texts = {
        "", "plain", " outer blanks ", "a,b", "a, b ,c", "a;b", "x=y", "\"quoted\"", "back\\slash", "ends\\",
        "tab\tlist\t", "line\nfeed\r\n", "\x01\x1f\x7f", "Кириллица и ё", "emoji \xF0\x9F\x98\x80", "@at", "@@twice",
        "@ByteArray(not bytes)", "#hash", "[bracket]", "\\x41", "%41", std::string(5000, 'w')};
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"Software\\QV\\Lanorama\\Schemes\\1", "Name"}, {"General", "Name"}, {"Software\\Пробный ключ", "Имя значения"},
        {"Software\\odd%key", "with blank=and equals"}};
    {
      lan::ui::QSettingsStore store(file);
      for (size_t k = 0; k < keys.size(); ++k) {
        for (size_t i = 0; i < texts.size(); ++i) {
          QVERIFY(store.WriteString(keys[k].first, keys[k].second + std::to_string(i), texts[i]));
        }
        QVERIFY(store.WriteDword(keys[k].first, "Number", 4'000'000'000u));
        QVERIFY(store.WriteBytes(keys[k].first, "Bytes", {0, 1, 2}));
      }
      store.Sync();
    }
    const lan::IniSettingsFile read = lan::IniSettingsFile::Load(file.toStdString());
    const lan::ui::QSettingsStore qt(file);
    for (const auto& [key, name] : keys) {
      for (size_t i = 0; i < texts.size(); ++i) {
        const std::string value = name + std::to_string(i);
        QCOMPARE(read.ReadString(key, value), qt.ReadString(key, value));
        QVERIFY2(read.ReadString(key, value).has_value(), value.c_str());
      }
      QCOMPARE(read.ReadDword(key, "Number"), std::optional<uint32_t>(4'000'000'000u));
      QVERIFY(!read.ReadString(key, "Bytes").has_value());
      QVERIFY(!read.ReadString(key, "Missing").has_value());
    }
  }

 private:
  QString error_;
};

// A program of its own: these tests change the process's environment (the user's folders).
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("QV"));
  QApplication::setApplicationName(QStringLiteral("Lanorama"));
  OptionsDialogTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "OptionsDialogTest.moc"

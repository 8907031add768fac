#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "LanoramaFileTestSupport.h"
#include "lanorama/ui/RecentFiles.h"
#include "ui/QSettingsStore.h"

using namespace lan::lanorama;
using filetest::OnModal;

namespace {

QMenu* FileMenu(CMainFrame& frame) {
  for (QMenu* menu : frame.findChildren<QMenu*>()) {
    if (menu->title() == QStringLiteral("&File")) return menu;
  }
  return nullptr;
}

// The File menu's texts from Print Setup down, as the user sees the list.
QStringList RecentEntries(CMainFrame& frame) {
  QStringList texts;
  for (QAction* action : FileMenu(frame)->actions()) {
    const int id = action->objectName().toInt();
    if (id >= RecentFiles::kFirstCommand && id < RecentFiles::kFirstCommand + 16) {
      texts << (action->isEnabled() ? action->text() : QStringLiteral("[disabled] ") + action->text());
    }
  }
  return texts;
}

QAction* RecentEntry(CMainFrame& frame, int index) {
  for (QAction* action : FileMenu(frame)->actions()) {
    if (action->objectName().toInt() == RecentFiles::kFirstCommand + index) return action;
  }
  return nullptr;
}

QString MakeFile(const QTemporaryDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  return path;
}

std::string Stored(lan::SettingsStore& settings, int i) {
  return settings.ReadString(kRecentFileKey, "File" + std::to_string(i)).value_or("<none>");
}

}  // namespace

class RecentFilesTest : public QObject {
  Q_OBJECT
 private slots:
  void menuTexts_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short") << 0 << "/tmp/a.lan" << "&1 /tmp/a.lan";
    QTest::newRow("thirty exactly") << 1 << "/home/user/films/list-2024.lan" << "&2 /home/user/films/list-2024.lan";
    QTest::newRow("folders give way") << 2 << "/home/user/films/foreign/2024/list.lan"
                                      << "&3 /.../foreign/2024/list.lan";
    QTest::newRow("only the last folder fits") << 3 << "/home/user/a-long-folder-name/list-of-films.lan"
                                               << "&4 /.../list-of-films.lan";
    QTest::newRow("a long name alone") << 4 << "/home/user/a-very-long-name-of-a-list-file.lan"
                                       << "&5 a-very-long-name-of-a-list-file.lan";
    QTest::newRow("ampersands doubled") << 5 << "/tmp/Tom & Jerry.lan" << "&6 /tmp/Tom && Jerry.lan";
    QTest::newRow("control characters shown") << 6 << "/tmp/a\tb\nc\x1b.lan" << "&7 /tmp/a␉b␊c␛.lan";
    QTest::newRow("non-ASCII") << 7 << "/tmp/Фильмы.lan" << "&8 /tmp/Фильмы.lan";
  }
  void menuTexts() {
    QFETCH(int, index);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(RecentFiles::MenuText(index, path), expected);
  }

  void aFileOfTheCurrentFolderGoesByItsName() {
    QCOMPARE(RecentFiles::MenuText(0, QDir::currentPath() + QStringLiteral("/list.lan")), QStringLiteral("&1 list.lan"));
  }

  void survivesARestartNewestFirst() {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Lanorama.conf"));
    const QString a = MakeFile(dir, "a.lan"), b = MakeFile(dir, "b.lan"), c = MakeFile(dir, "c d.lan");
    filetest::MusicNetwork net(0);
    {
      lan::ui::QSettingsStore settings(ini);
      CMainFrame frame(settings, net.network());
      QCOMPARE(RecentEntries(frame), QStringList({"[disabled] Recent File"}));
      for (const QString& path : {a, b, c}) QVERIFY(frame.OpenDocumentFile(path));
      settings.Sync();
    }
    lan::ui::QSettingsStore settings(ini);
    QCOMPARE(Stored(settings, 1), c.toStdString());
    QCOMPARE(Stored(settings, 2), b.toStdString());
    QCOMPARE(Stored(settings, 3), a.toStdString());
    CMainFrame frame(settings, net.network());
    QCOMPARE(frame.recentFiles().files(), QStringList({c, b, a}));
    QCOMPARE(RecentEntries(frame), QStringList({RecentFiles::MenuText(0, c), RecentFiles::MenuText(1, b),
                                                RecentFiles::MenuText(2, a)}));
    QMenu* file = FileMenu(frame);
    file->popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(file));
    filetest::Screenshot(*file, "file-menu-recent-files");
    file->close();
    // Choosing the third opens it and puts it first.
    RecentEntry(frame, 2)->trigger();
    QCOMPARE(frame.recentFiles().files(), QStringList({a, c, b}));
    QCOMPARE(Stored(settings, 1), a.toStdString());
  }

  void theOpenCommandAddsTheFile() {
    QTemporaryDir dir;
    const QString a = MakeFile(dir, "opened by hand.lan");
    filetest::MusicNetwork net(0);
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, net.network());
    frame.show();
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    OnModal("QFileDialog", [&](QWidget* dialog) {
      auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(field != nullptr);
      field->setText(a);
      QTest::keyClick(field, Qt::Key_Return);
    });
    QTest::keyClick(&frame.resultView(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(frame.recentFiles().files(), QStringList({a}));
    QCOMPARE(Stored(settings, 1), a.toStdString());
  }

  void eightAtMostWithoutDuplicates() {
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 10; ++i) paths << MakeFile(dir, QStringLiteral("list%1.lan").arg(i));
    filetest::MusicNetwork net(0);
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, net.network());
    for (const QString& path : paths) QVERIFY(frame.OpenDocumentFile(path));
    QStringList expected;
    for (int i = 9; i >= 2; --i) expected << paths[i];
    QCOMPARE(frame.recentFiles().files(), expected);
    QCOMPARE(RecentEntries(frame).size(), 8);
    QVERIFY(RecentEntries(frame)[7].startsWith(QStringLiteral("&8 ")));
    // Opening a listed one again moves it up, and nothing drops off.
    QVERIFY(frame.OpenDocumentFile(paths[5]));
    QCOMPARE(frame.recentFiles().files().size(), 8);
    QCOMPARE(frame.recentFiles().files().first(), paths[5]);
    QCOMPARE(frame.recentFiles().files().count(paths[5]), 1);
    QCOMPARE(frame.recentFiles().files().last(), paths[2]);
    // The same file by another spelling is the same entry.
    QVERIFY(frame.OpenDocumentFile(dir.path() + QStringLiteral("/./sub/../list2.lan")));
    QCOMPARE(frame.recentFiles().files().first(), paths[2]);
    QCOMPARE(frame.recentFiles().files().size(), 8);
    for (int i = 1; i <= 8; ++i) QCOMPARE(Stored(settings, i), frame.recentFiles().files()[i - 1].toStdString());
  }

  void hostileStoredValues() {
    QTemporaryDir dir;
    const QString real = MakeFile(dir, "real.lan");
    lan::MemorySettingsStore settings;
    const std::string controls = "/tmp/a\tb\nc\x1b[31m\x7f.lan";
    settings.WriteString(kRecentFileKey, "File1", controls);
    settings.WriteString(kRecentFileKey, "File2", "/" + std::string(10240, 'x'));
    settings.WriteString(kRecentFileKey, "File3", "relative/list.lan");
    settings.WriteString(kRecentFileKey, "File4", "");
    settings.WriteString(kRecentFileKey, "File5", real.toStdString());
    settings.WriteString(kRecentFileKey, "File6", real.toStdString());
    settings.WriteString(kRecentFileKey, "File7", "/" + std::string(200, 'y') + "/" + std::string(3000, 'z'));
    settings.WriteDword(kRecentFileKey, "File8", 12345);
    filetest::MusicNetwork net(0);
    CMainFrame frame(settings, net.network());
    frame.show();
    const QString longOne = QString::fromStdString("/" + std::string(200, 'y') + "/" + std::string(3000, 'z'));
    QCOMPARE(frame.recentFiles().files(), QStringList({QString::fromStdString(controls), real, longOne}));
    for (const QString& text : RecentEntries(frame)) {
      QVERIFY2(text.size() <= 80, qPrintable(text));
      for (QChar ch : text) QVERIFY2(ch.unicode() >= 0x20 && ch.unicode() != 0x7f, qPrintable(text));
    }
    QCOMPARE(RecentEntries(frame)[0], QStringLiteral("&1 /tmp/a␉b␊c␛[31m␡.lan"));
    // The file is not there: said so, shown harmless, and off the list and the store.
    QString message;
    OnModal("QMessageBox", [&](QWidget* w) {
      message = static_cast<QMessageBox*>(w)->text();
      static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
    });
    RecentEntry(frame, 0)->trigger();
    QCOMPARE(message, QStringLiteral("Cannot open \"/tmp/a␉b␊c␛[31m␡.lan\": it was not found.\nIt is taken off the recent file list."));
    QCOMPARE(frame.recentFiles().files(), QStringList({real, longOne}));
    QCOMPARE(Stored(settings, 1), real.toStdString());
    QCOMPARE(Stored(settings, 3), std::string());
  }

  void aVanishedFileIsDroppedWithAMessage() {
    QTemporaryDir dir;
    const QString gone = MakeFile(dir, "gone.lan"), kept = MakeFile(dir, "kept.lan");
    filetest::MusicNetwork net(0);
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, net.network());
    frame.show();
    QVERIFY(frame.OpenDocumentFile(gone));
    QVERIFY(frame.OpenDocumentFile(kept));
    QVERIFY(QFile::remove(gone));
    QString message;
    OnModal("QMessageBox", [&](QWidget* w) {
      message = static_cast<QMessageBox*>(w)->text();
      static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
    });
    RecentEntry(frame, 1)->trigger();
    QCOMPARE(message, QStringLiteral("Cannot open \"%1\": it was not found.\nIt is taken off the recent file list.").arg(gone));
    QCOMPARE(frame.recentFiles().files(), QStringList({kept}));
    QCOMPARE(RecentEntries(frame), QStringList({RecentFiles::MenuText(0, kept)}));
    // The last one gone too: the disabled placeholder again.
    QVERIFY(QFile::remove(kept));
    OnModal("QMessageBox", [&](QWidget* w) { static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click(); });
    RecentEntry(frame, 0)->trigger();
    QCOMPARE(RecentEntries(frame), QStringList({"[disabled] Recent File"}));
  }

  void aFolderOrAPipeIsNoDocument_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("pipe") << "pipe";
  }
  void aFolderOrAPipeIsNoDocument() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thing"));
    if (kind == "folder") QVERIFY(QDir().mkdir(path));
    else QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    filetest::MusicNetwork net(0);
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, net.network());
    frame.show();
    QString message;
    OnModal("QMessageBox", [&](QWidget* w) {
      message = static_cast<QMessageBox*>(w)->text();
      static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
    });
    QVERIFY(!frame.OpenDocumentFile(path));  // returns: a pipe is never opened
    QCOMPARE(message, QStringLiteral("Cannot open \"%1\": it is not a file.").arg(path));
    QVERIFY(frame.recentFiles().files().isEmpty());
  }

  void aRelativeNameIsKeptWhole() {
    QTemporaryDir dir;
    MakeFile(dir, "here.lan");
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    filetest::MusicNetwork net(0);
    lan::MemorySettingsStore settings;
    CMainFrame frame(settings, net.network());
    const bool opened = frame.OpenDocumentFile(QStringLiteral("here.lan"));
    QDir::setCurrent(before);
    QVERIFY(opened);
    QCOMPARE(frame.recentFiles().files(), QStringList({QDir(dir.path()).absoluteFilePath("here.lan")}));
  }
};

int RunRecentFilesTest(int argc, char** argv) {
  RecentFilesTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "RecentFilesTest.moc"

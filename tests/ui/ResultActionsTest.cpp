// What the result list does with its focused row: F4, Enter and double clicks hand it to stand-in
// programs on a test PATH (Double Commander, xdg-open, a player with a desktop entry) that write
// down their arguments; the context menu's items; the box for a file that cannot be reached.

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "common/net/FolderNetwork.h"
#include "common/settings/MemorySettingsStore.h"
#include "lanorama/ui/CMainFrame.h"
#include "lanorama/ui/ResultActions.h"

using namespace lan::lanorama;

namespace {

const QString kFileName = QStringLiteral("a b \"q\" 100% #1 Фильм; $(touch x).avi");
const QString kFolderName = QStringLiteral("Series #2");
const QString kShareName = QStringLiteral("Фильмы a b \"q\" 100% #1; $(x)");
const QString kFileUnc = QStringLiteral("\\\\HOST\\films\\Series #2\\") + kFileName;
const QString kFileUrl = QStringLiteral(
    "smb://HOST/films/Series%20%232/"
    "a%20b%20%22q%22%20100%25%20%231%20%D0%A4%D0%B8%D0%BB%D1%8C%D0%BC%3B%20%24%28touch%20x%29.avi");
const QString kFolderUrl = QStringLiteral("smb://HOST/films/Series%20%232/");
const QString kShareUrl = QStringLiteral(
    "smb://HOST/%D0%A4%D0%B8%D0%BB%D1%8C%D0%BC%D1%8B%20a%20b%20%22q%22%20100%25%20%231%3B%20%24%28x%29");

// One host with a film under a hostile name and a share with one. StatusOf can be made to hang
// like a server that froze, until it is told to stop.
class ActionsNetwork : public lan::NetworkBrowser {
 public:
  ActionsNetwork() : folders_(dir_.path().toStdString()) {
    QDir().mkpath(dir_.filePath(QStringLiteral("HOST/films/") + kFolderName));
    QDir().mkpath(dir_.filePath(QStringLiteral("HOST/") + kShareName));
    QFile film(filmPath());
    film.open(QIODevice::WriteOnly);
    film.resize(200'000'000);  // sparse; big enough for the Film scheme
  }
  QString filmPath() const { return dir_.filePath(QStringLiteral("HOST/films/") + kFolderName + "/" + kFileName); }

  std::atomic<bool> frozen{false};
  std::atomic<bool> stopSeen{false};

  bool EnumerateHosts(std::vector<lan::HostInfo>& hosts, const std::atomic<bool>& stop) override {
    return folders_.EnumerateHosts(hosts, stop);
  }
  std::optional<lan::ShareListing> ListShares(const lan::HostInfo& host, const std::atomic<bool>& stop) override {
    return folders_.ListShares(host, stop);
  }
  lan::FsResult<lan::FileStatus> StatusOf(const std::string& path, const std::atomic<bool>& stop) override {
    if (!frozen) return folders_.StatusOf(path, stop);
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stopSeen = true;
    return {{}, ECANCELED};
  }

 private:
  QTemporaryDir dir_;
  lan::FolderNetwork folders_;
};

void WriteStub(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile stub(path);
  QVERIFY(stub.open(QIODevice::WriteOnly));
  stub.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.args.part\"\n"
             "/bin/mv \"$0.args.part\" \"$0.args\"\n");
  stub.close();
  stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The arguments a stub was started with, or "<not started>".
QStringList ArgumentsSeen(const QString& stub) {
  QFile file(stub + ".args");
  if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<not started>")};
  QStringList arguments;
  for (const QByteArray& a : file.readAll().split('\0')) arguments << QString::fromUtf8(a);
  arguments.removeLast();  // after the last NUL
  return arguments;
}

// Waits for the stub's arguments, then forgets them for the next run.
#define COMPARE_ARGUMENTS(stub, expected)              \
  do {                                                 \
    QTRY_COMPARE(ArgumentsSeen(stub), (expected));     \
    QFile::remove((stub) + ".args");                   \
  } while (false)

// What a message box showed; the box is answered with OK as soon as it is up.
struct SeenBox {
  bool shown = false;
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

void AnswerBoxes(QObject* owner, SeenBox& seen) {
  auto* timer = new QTimer(owner);
  QObject::connect(timer, &QTimer::timeout, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen = {true, box->windowTitle(), box->text(), box->icon()};
    box->button(QMessageBox::Ok)->click();
  });
  timer->start(20);
}

QAction* Item(QMenu* menu, const char* name) { return menu->findChild<QAction*>(QString::fromUtf8(name)); }

}  // namespace

class ResultActionsTest : public QObject {
  Q_OBJECT

  QTemporaryDir place_;
  QByteArray oldPath_, oldDataHome_, oldDataDirs_;
  QString bin() const { return place_.filePath(QStringLiteral("bin")); }
  QString utils() const { return place_.filePath(QStringLiteral("program/Utils")); }

  // A window that has searched the network with `scheme`.
  std::unique_ptr<CMainFrame> Searched(ActionsNetwork& network, lan::MemorySettingsStore& settings,
                                       const QString& scheme) {
    auto frame = std::make_unique<CMainFrame>(settings, network);
    frame->SetProgramFolder(place_.filePath(QStringLiteral("program")));
    frame->show();
    frame->schemeBox().setCurrentText(scheme);
    frame->Command(ID_FIND)->trigger();
    [&] {
      QTRY_VERIFY_WITH_TIMEOUT(!frame->doc().searching() && !frame->resultView().refreshing() &&
                                   frame->resultView().model().rowCount() > 0,
                               30000);
    }();
    return frame;
  }

  // Focuses the row whose path ends in `name`.
  static bool Focus(CLanoramaView& view, const QString& name) {
    for (int row = 0; row < view.model().rowCount(); ++row) {
      view.setCurrentIndex(view.model().index(row, 0));
      if (QString::fromStdString(view.FocusedPath()).endsWith(name)) return true;
    }
    return false;
  }

  static QPoint FocusedRowCentre(CLanoramaView& view) {
    return view.visualRect(view.currentIndex()).center();
  }

  static void RightClick(CLanoramaView& view) {
    const QPoint at = FocusedRowCentre(view);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
  }

 private slots:
  void initTestCase() {
    oldPath_ = qgetenv("PATH");
    oldDataHome_ = qgetenv("XDG_DATA_HOME");
    oldDataDirs_ = qgetenv("XDG_DATA_DIRS");
    WriteStub(utils() + "/Fetchwise");
    WriteStub(utils() + "/Blockmule");
    WriteStub(bin() + "/xdg-open");
    WriteStub(bin() + "/stubplayer");
    // A player for films, and one entry for another type that must not be offered.
    const QString apps = place_.filePath(QStringLiteral("data/applications"));
    QDir().mkpath(apps);
    QFile player(apps + "/org.example.StubPlayer.desktop");
    QVERIFY(player.open(QIODevice::WriteOnly));
    player.write("[Desktop Entry]\nType=Application\nName=Stub & Player\nExec=stubplayer --play %U\n"
                 "MimeType=video/x-msvideo;video/vnd.avi;\n");
    player.close();
    QFile editor(apps + "/editor.desktop");
    QVERIFY(editor.open(QIODevice::WriteOnly));
    editor.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=stubplayer %f\nMimeType=text/plain;\n");
    editor.close();
    qputenv("PATH", bin().toUtf8());
    qputenv("XDG_DATA_HOME", place_.filePath(QStringLiteral("data")).toUtf8());
    // The system's folders give the MIME types, none of their applications.
    const QString system = place_.filePath(QStringLiteral("system"));
    QDir().mkpath(system);
    QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"), system + "/mime"));
    qputenv("XDG_DATA_DIRS", system.toUtf8());
  }

  void cleanupTestCase() {
    qputenv("PATH", oldPath_);
    oldDataHome_.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", oldDataHome_);
    oldDataDirs_.isNull() ? qunsetenv("XDG_DATA_DIRS") : qputenv("XDG_DATA_DIRS", oldDataDirs_);
  }

  void cleanup() {
    QFile::remove(bin() + "/doublecmd");
    for (const QString& stub : {bin() + "/doublecmd", bin() + "/xdg-open", bin() + "/stubplayer",
                                utils() + "/Fetchwise", utils() + "/Blockmule"}) {
      QFile::remove(stub + ".args");
    }
  }

  void rowsGoToTheFileManagerOrTheirApplication_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("row");  // the end of the focused row's path; empty: none focused
    QTest::addColumn<bool>("doubleCommander");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("program");  // empty: nothing is started
    QTest::addColumn<QStringList>("arguments");
    const QString film = QStringLiteral("Film"), shares = QStringLiteral("All Sharing");
    const QStringList left = {QStringLiteral("--client"), QStringLiteral("-L")};
    QTest::newRow("F4 on a file: its folder in Double Commander")
        << film << kFileName << true << "F4" << "doublecmd" << left + QStringList{kFolderUrl};
    QTest::newRow("F4 on a file without Double Commander: the file manager")
        << film << kFileName << false << "F4" << "xdg-open" << QStringList{kFolderUrl};
    QTest::newRow("Enter on a file: the file itself")
        << film << kFileName << true << "Enter" << "xdg-open" << QStringList{kFileUrl};
    QTest::newRow("double click on a file: the file itself")
        << film << kFileName << true << "double click" << "xdg-open" << QStringList{kFileUrl};
    QTest::newRow("F4 on a share: the share") << shares << kShareName << true << "F4" << "doublecmd"
                                               << left + QStringList{kShareUrl};
    QTest::newRow("Enter on a share: the share as F4") << shares << kShareName << true << "Enter"
                                                       << "doublecmd" << left + QStringList{kShareUrl};
    QTest::newRow("double click on a share without Double Commander")
        << shares << kShareName << false << "double click" << "xdg-open" << QStringList{kShareUrl};
    QTest::newRow("F4 without a focused row: Double Commander as it is")
        << film << QString() << true << "F4" << "doublecmd" << QStringList();
    QTest::newRow("F4 without a focused row or Double Commander: nothing")
        << film << QString() << false << "F4" << QString() << QStringList();
    QTest::newRow("Enter without a focused row: nothing")
        << film << QString() << true << "Enter" << QString() << QStringList();
  }

  void rowsGoToTheFileManagerOrTheirApplication() {
    QFETCH(QString, scheme);
    QFETCH(QString, row);
    QFETCH(bool, doubleCommander);
    QFETCH(QString, how);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    if (doubleCommander) WriteStub(bin() + "/doublecmd");
    ActionsNetwork network;
    lan::MemorySettingsStore settings;
    auto frame = Searched(network, settings, scheme);
    CLanoramaView& view = frame->resultView();
    view.setFocus();
    if (!row.isEmpty()) QVERIFY(Focus(view, row));
    else QVERIFY(!view.currentIndex().isValid());

    if (how == "F4") QTest::keyClick(&view, Qt::Key_F4);
    if (how == "Enter") QTest::keyClick(&view, Qt::Key_Return);
    if (how == "double click") QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, FocusedRowCentre(view));

    if (program.isEmpty()) {
      QTest::qWait(200);
      QCOMPARE(ArgumentsSeen(bin() + "/doublecmd"), QStringList{"<not started>"});
      QCOMPARE(ArgumentsSeen(bin() + "/xdg-open"), QStringList{"<not started>"});
    } else {
      COMPARE_ARGUMENTS(bin() + "/" + program, arguments);
    }
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  void theContextMenuOffersTheRowsActions() {
    WriteStub(bin() + "/doublecmd");
    ActionsNetwork network;
    lan::MemorySettingsStore settings;
    auto frame = Searched(network, settings, QStringLiteral("Film"));
    CLanoramaView& view = frame->resultView();
    ResultActions& actions = frame->resultActions();
    QVERIFY(Focus(view, kFileName));

    auto openMenu = [&]() -> QMenu* {
      RightClick(view);
      for (int i = 0; i < 250 && !(actions.shownMenu() != nullptr && actions.shownMenu()->isVisible()); ++i) {
        QTest::qWait(20);
      }
      return actions.shownMenu();
    };
    QMenu* menu = openMenu();
    QVERIFY(menu != nullptr);
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(texts, QStringList({"&Open", "Open &With", "Open Containing &Folder", "-", "&Copy Path",
                                 "Copy smb:// &URL", "-", "Se&nd To"}));
    QMenu* openWith = Item(menu, "open with")->menu();
    QStringList applications;
    for (QAction* a : openWith->actions()) applications << a->text();
    QCOMPARE(applications, QStringList{"Stub && Player"});  // the editor takes no films
    QMenu* sendTo = Item(menu, "send to")->menu();
    QCOMPARE(sendTo->actions().size(), 2);

    // A picture of the menu with its Open With list, over the window.
    menu->setActiveAction(Item(menu, "open with"));
    QTest::keyClick(menu, Qt::Key_Right);
    QTRY_VERIFY(openWith->isVisible());
    QPixmap shot = frame->grab();
    {
      QPainter painter(&shot);
      const QPoint origin = frame->mapToGlobal(QPoint(0, 0));
      painter.drawPixmap(menu->pos() - origin, menu->grab());
      painter.drawPixmap(openWith->pos() - origin, openWith->grab());
    }
    QDir().mkpath(QStringLiteral(UI_SCREENSHOTS));
    QVERIFY(shot.save(QStringLiteral(UI_SCREENSHOTS "/lanorama-context-menu.png")));

    struct Step {
      const char* item;
      QString program;
      QStringList arguments;
    };
    const Step steps[] = {
        {"open", bin() + "/xdg-open", {kFileUrl}},
        {"org.example.StubPlayer.desktop", bin() + "/stubplayer", {QStringLiteral("--play"), kFileUrl}},
        {"open containing folder", bin() + "/doublecmd", {QStringLiteral("--client"), QStringLiteral("-L"), kFolderUrl}},
        {"send to Fetchwise", utils() + "/Fetchwise", {kFileUnc}},
        {"send to Blockmule", utils() + "/Blockmule", {kFileUnc}},
    };
    for (const Step& step : steps) {
      menu = actions.shownMenu() ? actions.shownMenu() : openMenu();
      QVERIFY(menu != nullptr);
      QAction* item = Item(menu, step.item);
      QVERIFY2(item != nullptr, step.item);
      item->trigger();
      menu->close();
      COMPARE_ARGUMENTS(step.program, step.arguments);
    }
    menu = openMenu();
    QVERIFY(menu != nullptr);
    QGuiApplication::clipboard()->clear();
    Item(menu, "copy path")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), kFileUnc);
    menu->close();
    menu = openMenu();
    QVERIFY(menu != nullptr);
    Item(menu, "copy url")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), kFileUrl);
    menu->close();
  }

  void theMenuKeyAndShiftF10OpenTheMenuOfTheFocusedRowOnly() {
    ActionsNetwork network;
    lan::MemorySettingsStore settings;
    auto frame = Searched(network, settings, QStringLiteral("Film"));
    CLanoramaView& view = frame->resultView();
    ResultActions& actions = frame->resultActions();
    SeenBox box;
    AnswerBoxes(frame.get(), box);
    view.setFocus();

    QTest::keyClick(&view, Qt::Key_Menu);  // no focused row: nothing at all
    QTest::qWait(100);
    QVERIFY(actions.shownMenu() == nullptr && !actions.checking() && !box.shown);

    QVERIFY(Focus(view, kFileName));
    for (auto [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
      QTest::keyClick(&view, key, modifiers);
      QTRY_VERIFY(actions.shownMenu() != nullptr && actions.shownMenu()->isVisible());
      // Under the focused row, wherever the pointer is.
      const QRect row = view.visualRect(view.currentIndex());
      QCOMPARE(actions.shownMenu()->pos(), view.viewport()->mapToGlobal(row.bottomLeft()));
      actions.shownMenu()->close();
      QTRY_VERIFY(actions.shownMenu() == nullptr);
    }

    // The right button, through the window system: the row under the pointer gets the focus and
    // its menu comes where the pointer is.
    const QPoint rowCentre = FocusedRowCentre(view);
    view.setCurrentIndex(QModelIndex());
    const QPoint inWindow = view.viewport()->mapTo(frame.get(), rowCentre);
    QTest::mouseClick(frame->windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
    QTRY_VERIFY(actions.shownMenu() != nullptr && actions.shownMenu()->isVisible());
    QVERIFY(QString::fromStdString(view.FocusedPath()).endsWith(kFileName));
    QCOMPARE(actions.shownMenu()->pos(), view.viewport()->mapToGlobal(rowCentre));
    actions.shownMenu()->close();
    QVERIFY(!box.shown);
  }

  void aFileThatCannotBeReachedGivesTheBoxInsteadOfTheMenu() {
    ActionsNetwork network;
    lan::MemorySettingsStore settings;
    auto frame = Searched(network, settings, QStringLiteral("Film"));
    CLanoramaView& view = frame->resultView();
    QVERIFY(Focus(view, kFileName));
    QVERIFY(QFile::remove(network.filmPath()));  // gone from the server since the search
    SeenBox box;
    AnswerBoxes(frame.get(), box);
    RightClick(view);
    QTRY_VERIFY(box.shown);
    QCOMPARE(box.text, QStringLiteral("Cannot show menu.\nPossible file is unaccessible.\n\nPlease, refresh the file list"));
    QCOMPARE(box.caption, QStringLiteral("LAN File Search and Copy"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY(frame->resultActions().shownMenu() == nullptr);
  }

  void aFrozenServerGivesTheBoxWhileTheWindowRunsOn() {
    ActionsNetwork network;
    lan::MemorySettingsStore settings;
    auto frame = Searched(network, settings, QStringLiteral("Film"));
    CLanoramaView& view = frame->resultView();
    QVERIFY(Focus(view, kFileName));
    network.frozen = true;
    SeenBox box;
    AnswerBoxes(frame.get(), box);
    int turns = 0;  // event-loop turns while the server does not answer
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { if (!box.shown) ++turns; });
    ticker.start(50);
    RightClick(view);
    QVERIFY(frame->resultActions().checking());
    QTRY_VERIFY_WITH_TIMEOUT(box.shown, 10000);
    QCOMPARE(box.text, QStringLiteral("Cannot show menu.\nPossible file is unaccessible.\n\nPlease, refresh the file list"));
    QVERIFY2(turns >= 10, qPrintable(QString::number(turns)));
    QTRY_VERIFY(network.stopSeen);  // the check was told to give up, not left hanging
  }
};

QTEST_MAIN(ResultActionsTest)
#include "ResultActionsTest.moc"

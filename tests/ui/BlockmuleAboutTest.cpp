// The About box: its texts and links, OK, Escape and closing, one at a time, open again after
// Escape; a screenshot for a person to look at.

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "blockmule/ui/CAboutDlg.h"
#include "blockmule/ui/controls/CLinkLabel.h"
#include "blockmule/ui/controls/CRoundButton.h"

using lan::blockmule::CAboutDlg;
using lan::blockmule::CLinkLabel;
using lan::blockmule::CRoundButton;

namespace {

// Runs `inside` once the box is up (from the nested loop of its exec), then waits for Run to end.
bool RunWith(std::function<void(CAboutDlg&)> inside) {
  bool sawBox = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    sawBox = true;
    inside(*box);
  });
  const bool opened = CAboutDlg::Run(nullptr);
  return opened && sawBox;
}

}  // namespace

class BlockmuleAboutTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void theTextsLinksAndButtonAreThere() {
    CAboutDlg box;
    QCOMPARE(box.windowTitle(), QStringLiteral("About Blockmule"));
    QCOMPARE(box.templateId(), 100);
    // As the template, or a little taller where the desktop's font needs room for the links.
    QCOMPARE(box.width(), box.units().ToPixelsX(217));
    QVERIFY(box.height() >= box.units().ToPixelsY(86) && box.height() <= box.units().ToPixelsY(86 + 8));
    struct Text {
      int id;
      QString text;
    };
    for (const Text& t : {Text{CAboutDlg::kVersionId, QStringLiteral("Blockmule Version 1.75")},
                          Text{CAboutDlg::kPurposeId,
                               QStringLiteral("Программа для копирования файлов с возможностью докачки")},
                          Text{CAboutDlg::kReleaseId, QStringLiteral("Last release 17.06.2000")}}) {
      auto* label = box.Control<QLabel>(t.id);
      QVERIFY2(label != nullptr, qPrintable(QString::number(t.id)));
      QCOMPARE(label->text(), t.text);
    }
    QVERIFY(!box.Control<QLabel>(CAboutDlg::kCreditsId)->text().isEmpty());
    QVERIFY(!box.Control<QLabel>(CAboutDlg::kIconId)->pixmap().isNull());

    // The two links, in the group box, by their ids.
    auto* group = box.Control<QGroupBox>(CAboutDlg::kLinksGroupId);
    QVERIFY(group != nullptr);
    for (int id : {1040, 1041}) {
      auto* link = box.Control<CLinkLabel>(id);
      QVERIFY2(link != nullptr, qPrintable(QString::number(id)));
      QVERIFY(group->geometry().contains(link->geometry().center()));
      QVERIFY(!link->accessibleName().isEmpty());
    }
    QCOMPARE(box.mailLink(), box.Control<CLinkLabel>(1040));
    QCOMPARE(box.homeLink(), box.Control<CLinkLabel>(1041));
    QVERIFY(box.mailLink()->target().startsWith(QStringLiteral("mailto:")));
    QVERIFY(box.mailLink()->target().endsWith(QStringLiteral("@example.org")));
    QVERIFY(box.homeLink()->target().startsWith(QStringLiteral("https://example.org/")));
    QCOMPARE(box.mailLink()->cursor().shape(), Qt::BitmapCursor);  // our own hand

    auto* ok = box.Control<CRoundButton>(1);
    QVERIFY(ok != nullptr);
    QCOMPARE(ok, box.okButton());
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());
    QCOMPARE(ok->accessibleName(), QStringLiteral("OK"));
  }

  // OK, Escape and closing each end the box; while it is up it is the one About box, and it can
  // be opened again after each way of closing it.
  void okEscapeAndClosingEndItAndItOpensAgain() {
    struct Way {
      const char* name;
      std::function<void(CAboutDlg&)> close;
      int result;
    };
    const Way ways[] = {
        {"OK clicked", [](CAboutDlg& b) { QTest::mouseClick(b.okButton(), Qt::LeftButton, {}, b.okButton()->centre()); },
         QDialog::Accepted},
        {"Enter", [](CAboutDlg& b) { QTest::keyClick(&b, Qt::Key_Return); }, QDialog::Accepted},
        {"Space on OK", [](CAboutDlg& b) { QTest::keyClick(b.okButton(), Qt::Key_Space); }, QDialog::Accepted},
        {"Escape", [](CAboutDlg& b) { QTest::keyClick(&b, Qt::Key_Escape); }, QDialog::Rejected},
        {"closed", [](CAboutDlg& b) { b.close(); }, QDialog::Rejected},
    };
    for (int round = 0; round < 2; ++round) {
      for (const Way& w : ways) {
        int result = -1;
        bool secondOpened = true;
        bool openInside = false;
        QVERIFY2(RunWith([&](CAboutDlg& box) {
                   openInside = CAboutDlg::IsOpen();
                   secondOpened = CAboutDlg::Run(nullptr);  // a second one is refused at once
                   connect(&box, &QDialog::finished, &box, [&](int r) { result = r; });
                   w.close(box);
                 }),
                 w.name);
        QVERIFY2(openInside, w.name);
        QVERIFY2(!secondOpened, w.name);
        QCOMPARE(result, w.result);
        QVERIFY2(!CAboutDlg::IsOpen(), w.name);
      }
    }
  }

  void screenshot() {
    CAboutDlg box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QDir().mkpath(QStringLiteral(UI_SCREENSHOTS));
    QVERIFY(box.grab().save(QStringLiteral(UI_SCREENSHOTS "/blockmule-about.png")));
  }
};

int RunBlockmuleAboutTest(int argc, char** argv) {
  BlockmuleAboutTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "BlockmuleAboutTest.moc"

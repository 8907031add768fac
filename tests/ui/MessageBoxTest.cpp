#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "ui/MessageBox.h"

using lan::ui::Buttons;

namespace {

struct SeenBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QList<QMessageBox::StandardButton> buttons;
};

// Once the box is up: notes what it shows, then presses `press` (or Escape when none).
void AnswerNextBox(SeenBox& seen, QMessageBox::StandardButton press) {
  QTimer::singleShot(0, [&seen, press] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box != nullptr);
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    for (QAbstractButton* b : box->buttons()) seen.buttons << box->standardButton(b);
    if (press == QMessageBox::NoButton) QTest::keyClick(box, Qt::Key_Escape);
    else box->button(press)->click();
  });
}

}  // namespace

class MessageBoxTest : public QObject {
  Q_OBJECT
 private slots:
  void showsTextCaptionIconAndGivesThePressedButton() {
    SeenBox seen;
    AnswerNextBox(seen, QMessageBox::No);
    const auto pressed = lan::ui::ShowMessageBox(
        nullptr, QStringLiteral("Cannot show menu.\nPossible file is unaccessible."),
        QStringLiteral("Fetchwise"), Buttons::YesNo, QMessageBox::Warning);
    QCOMPARE(pressed, QMessageBox::No);
    QCOMPARE(seen.caption, QStringLiteral("Fetchwise"));
    QCOMPARE(seen.text, QStringLiteral("Cannot show menu.\nPossible file is unaccessible."));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.buttons.size(), 2);
    QVERIFY(seen.buttons.contains(QMessageBox::Yes) && seen.buttons.contains(QMessageBox::No));
  }

  void emptyCaptionIsTheProgramsName() {
    SeenBox seen;
    AnswerNextBox(seen, QMessageBox::Ok);
    QCOMPARE(lan::ui::ShowMessageBox(nullptr, QStringLiteral("x")), QMessageBox::Ok);
    QCOMPARE(seen.caption, QApplication::applicationName());
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
  }

  void escapeGivesCancelOrNo_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("answer");
    QTest::newRow("Ok") << int(Buttons::Ok) << int(QMessageBox::Ok);
    QTest::newRow("OkCancel") << int(Buttons::OkCancel) << int(QMessageBox::Cancel);
    QTest::newRow("YesNo") << int(Buttons::YesNo) << int(QMessageBox::No);
    QTest::newRow("YesNoCancel") << int(Buttons::YesNoCancel) << int(QMessageBox::Cancel);
    QTest::newRow("RetryCancel") << int(Buttons::RetryCancel) << int(QMessageBox::Cancel);
  }
  void escapeGivesCancelOrNo() {
    QFETCH(int, buttons);
    QFETCH(int, answer);
    SeenBox seen;
    AnswerNextBox(seen, QMessageBox::NoButton);
    QCOMPARE(int(lan::ui::ShowMessageBox(nullptr, QStringLiteral("?"), {}, Buttons(buttons))), answer);
  }
};

int RunMessageBoxTest(int argc, char** argv) {
  MessageBoxTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "MessageBoxTest.moc"

#include <QLabel>
#include <QTest>

#include "ui/AccessibleNames.h"

class AccessibleNamesTest : public QObject {
  Q_OBJECT
 private slots:
  void plainText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("mnemonic") << "&Sheme:" << "Sheme:";
    QTest::newRow("key after tab") << "Find now\tF5" << "Find now";
    QTest::newRow("mnemonic and key") << "&Sorrelby Fetchwise\tF8" << "Sorrelby Fetchwise";
    QTest::newRow("leading blank") << " &Find" << "Find";
    QTest::newRow("double ampersand") << "Copy && Paste" << "Copy & Paste";
    QTest::newRow("mnemonic inside") << "Print Pre&view" << "Print Preview";
    QTest::newRow("trailing ampersand") << "A&" << "A&";
    QTest::newRow("empty") << "" << "";
  }
  void plainText() {
    QFETCH(QString, text);
    QFETCH(QString, spoken);
    QCOMPARE(lan::ui::PlainText(text), spoken);
  }

  void nameControlKeepsAGivenName() {
    QLabel label;
    lan::ui::NameControl(&label, QStringLiteral("&First"));
    lan::ui::NameControl(&label, QStringLiteral("Second"));
    QCOMPARE(label.accessibleName(), QStringLiteral("First"));
  }
};

int RunAccessibleNamesTest(int argc, char** argv) {
  AccessibleNamesTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "AccessibleNamesTest.moc"

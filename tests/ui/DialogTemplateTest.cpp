#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui/TemplateDialog.h"

using lan::ui::ControlKind;
using lan::ui::DialogTemplate;
using lan::ui::DialogUnits;
using lan::ui::TemplateDialog;

namespace {

// A dialog with a label before an edit field and before a combo box, a group box and the two
// standard buttons.
DialogTemplate SampleTemplate() {
  return DialogTemplate{
      .id = 106,
      .caption = QStringLiteral("Sample"),
      .size = QSize(200, 80),
      .fontFamily = {},
      .pointSize = 9,
      .controls = {
          {ControlKind::GroupBox, lan::ui::IDC_STATIC, QStringLiteral("Where"), QRect(4, 2, 140, 60)},
          {ControlKind::Label, lan::ui::IDC_STATIC, QStringLiteral("Fi&nd what:"), QRect(7, 12, 40, 8)},
          {ControlKind::Edit, 1001, {}, QRect(50, 10, 90, 12)},
          {ControlKind::Label, lan::ui::IDC_STATIC, QStringLiteral("&Type:"), QRect(7, 30, 40, 8)},
          {ControlKind::ComboBox, 1002, {}, QRect(50, 28, 90, 60)},
          {ControlKind::CheckBox, 1003, QStringLiteral("Match &case"), QRect(7, 46, 80, 10)},
          {ControlKind::DefaultButton, lan::ui::IDOK, QStringLiteral("OK"), QRect(148, 6, 50, 14)},
          {ControlKind::PushButton, lan::ui::IDCANCEL, QStringLiteral("Cancel"), QRect(148, 24, 50, 14)},
      }};
}

}  // namespace

class DialogTemplateTest : public QObject {
  Q_OBJECT
 private slots:
  void toPixels_data() {
    QTest::addColumn<int>("baseX");
    QTest::addColumn<int>("baseY");
    QTest::addColumn<QRect>("units");
    QTest::addColumn<QRect>("pixels");
    // x * baseX / 4 and y * baseY / 8, to the nearest pixel, halves upwards.
    QTest::newRow("classic 6x13") << 6 << 13 << QRect(7, 7, 50, 14) << QRect(11, 11, 75, 23);
    QTest::newRow("exact quarters") << 8 << 16 << QRect(4, 8, 40, 16) << QRect(8, 16, 80, 32);
    QTest::newRow("fractions") << 7 << 15 << QRect(1, 1, 3, 3) << QRect(2, 2, 5, 6);
    QTest::newRow("zero") << 6 << 13 << QRect(0, 0, 0, 0) << QRect(0, 0, 0, 0);
    QTest::newRow("negative") << 6 << 13 << QRect(-7, -7, 2, 2) << QRect(-11, -11, 3, 3);
  }
  void toPixels() {
    QFETCH(int, baseX);
    QFETCH(int, baseY);
    QFETCH(QRect, units);
    QFETCH(QRect, pixels);
    QCOMPARE(DialogUnits(baseX, baseY).ToPixels(units), pixels);
  }

  void baseUnitsComeFromTheFontsAverageLetterAndHeight() {
    for (int points : {8, 9, 12, 20}) {
      QFont font = QApplication::font();
      font.setPointSize(points);
      const QFontMetrics metrics(font);
      const double average =
          metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
      const DialogUnits units = DialogUnits::ForFont(font);
      QVERIFY2(std::abs(units.baseX() - average) <= 0.5, qPrintable(QString::number(points)));
      QCOMPARE(units.baseY(), metrics.height());
    }
  }

  void controlsStandWhereTheTemplateSaysByTheirIds() {
    const DialogTemplate t = SampleTemplate();
    TemplateDialog dialog(t);
    const DialogUnits& u = dialog.units();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Sample"));
    QCOMPARE(dialog.size(), QSize(u.ToPixelsX(200), u.ToPixelsY(80)));
    auto* edit = dialog.Control<QLineEdit>(1001);
    QVERIFY(edit != nullptr);
    QCOMPARE(edit->geometry(), u.ToPixels(QRect(50, 10, 90, 12)));
    auto* ok = dialog.Control<QPushButton>(lan::ui::IDOK);
    QVERIFY(ok != nullptr);
    QVERIFY(ok->isDefault());
    QCOMPARE(ok->geometry(), u.ToPixels(QRect(148, 6, 50, 14)));
    // A combo box's template height is its dropped-down list; the field keeps its own height.
    auto* combo = dialog.Control<QComboBox>(1002);
    QVERIFY(combo != nullptr);
    QCOMPARE(combo->pos(), u.ToPixels(QRect(50, 28, 90, 60)).topLeft());
    QVERIFY(combo->height() < u.ToPixelsY(60));
  }

  void everyControlHasASpokenName() {
    TemplateDialog dialog(SampleTemplate());
    QCOMPARE(dialog.Control(1001)->accessibleName(), QStringLiteral("Find what:"));
    QCOMPARE(dialog.Control(1002)->accessibleName(), QStringLiteral("Type:"));
    QCOMPARE(dialog.Control(1003)->accessibleName(), QStringLiteral("Match case"));
    QCOMPARE(dialog.Control(lan::ui::IDCANCEL)->accessibleName(), QStringLiteral("Cancel"));
    for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    }
  }

  void aLabelsMnemonicFocusesTheFieldAfterIt() {
    TemplateDialog dialog(SampleTemplate());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), dialog.Control(1002));
    QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), dialog.Control(1001));
    QDir().mkpath(QStringLiteral(UI_SCREENSHOTS));
    dialog.grab().save(QStringLiteral(UI_SCREENSHOTS "/template-dialog.png"));
  }

  void groupBoxDoesNotCoverTheControlsInIt() {
    TemplateDialog dialog(SampleTemplate());
    auto* group = dialog.findChild<QGroupBox*>();
    QVERIFY(group != nullptr);
    const QWidget* edit = dialog.Control(1001);
    QCOMPARE(dialog.childAt(edit->geometry().center()), edit);
  }

  void editComboBoxAndHiddenControls() {
    const DialogTemplate t{
        .id = 7, .caption = QStringLiteral("x"), .size = QSize(100, 40), .fontFamily = {}, .pointSize = 8,
        .controls = {
            {ControlKind::Label, lan::ui::IDC_STATIC, QStringLiteral("Search for "), QRect(2, 2, 30, 8)},
            {ControlKind::EditComboBox, 1005, {}, QRect(34, 2, 60, 30)},
            {ControlKind::CheckBox, 1006, QStringLiteral("&Regular expression"), QRect(2, 20, 60, 10), true},
        }};
    TemplateDialog dialog(t);
    dialog.show();
    auto* combo = dialog.Control<QComboBox>(1005);
    QVERIFY(combo->isEditable());
    QCOMPARE(combo->accessibleName(), QStringLiteral("Search for"));
    QVERIFY(combo->isVisible());
    QVERIFY(!dialog.Control(1006)->isVisible());
  }

  void okAcceptsAndCancelRejects() {
    for (int id : {lan::ui::IDOK, lan::ui::IDCANCEL}) {
      TemplateDialog dialog(SampleTemplate());
      QTimer::singleShot(0, &dialog, [&] { dialog.Control<QPushButton>(id)->click(); });
      QCOMPARE(dialog.exec(), id == lan::ui::IDOK ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }
  }
};

int RunDialogTemplateTest(int argc, char** argv) {
  DialogTemplateTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "DialogTemplateTest.moc"

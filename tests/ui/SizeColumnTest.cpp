#include <QDir>
#include <QTest>
#include <limits>

#include "FilledResultList.h"

using namespace lan::lanorama;

class SizeColumnTest : public QObject {
  Q_OBJECT
 private slots:
  // The Size column at the width it is put up with holds every size a record can carry, whole
  // (the delegate cuts a text that needs more than the cell), in each grid mode.
  void everySizeShowsWholeAtTheDefaultWidth_data() {
    QTest::addColumn<QString>("showGrig");
    QTest::newRow("plain") << QString();
    QTest::newRow("Standart (grid lines)") << QStringLiteral("Standart");
    QTest::newRow("SelfDraw") << QStringLiteral("SelfDraw");
  }
  void everySizeShowsWholeAtTheDefaultWidth() {
    QFETCH(QString, showGrig);
    const QByteArray grid = showGrig.toUtf8();
    FilledResultList list(QSize(900, 400), showGrig.isEmpty() ? nullptr : grid.constData());
    const uint64_t sizes[] = {3'000'000'000ull, 99'999'999'999ull, 9'223'372'036'854'775'807ull,
                              std::numeric_limits<uint64_t>::max()};
    list.Fill(std::vector<uint64_t>(std::begin(sizes), std::end(sizes)));
    CLanoramaView& view = list.view();
    const int sizeColumn = 2;
    QCOMPARE(view.model().headerData(sizeColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Size"));
    for (int row = 0; row < view.model().rowCount(); ++row) {
      const QModelIndex cell = view.model().index(row, sizeColumn);
      QCOMPARE(cell.data().toString(), QString::number(sizes[row]));
      const int needed = view.sizeHintForIndex(cell).width();
      QVERIFY2(needed <= view.visualRect(cell).width(),
               qPrintable(QStringLiteral("%1 needs %2 pixels, the cell has %3")
                              .arg(cell.data().toString())
                              .arg(needed)
                              .arg(view.visualRect(cell).width())));
    }
    // The other columns keep the table's widths; the last one stretches.
    QCOMPARE(view.columnWidth(0), 180);
    QCOMPARE(view.columnWidth(1), 110);
    if (showGrig.isEmpty()) {
      QDir().mkpath(QStringLiteral(UI_SCREENSHOTS));
      QVERIFY(list.frame.grab().save(QStringLiteral(UI_SCREENSHOTS "/result-list-largest-sizes.png")));
    }
  }
};

int RunSizeColumnTest(int argc, char** argv) {
  SizeColumnTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "SizeColumnTest.moc"

#include <QDir>
#include <QTest>
#include <limits>

#include "FilledResultList.h"
#include "lanorama/engine/Columns.h"
#include "tests/ui/Screenshot.h"
#include <QHeaderView>
#include <ctime>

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

  // Decimal units, one decimal: the digits of the plain size read the same.
  void humanSizes_data() {
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << quint64(0) << "0 B";
    QTest::newRow("below a kB") << quint64(999) << "999 B";
    QTest::newRow("a kB") << quint64(1000) << "1.0 kB";
    QTest::newRow("rounds to tenths") << quint64(1'449'999) << "1.4 MB";
    QTest::newRow("rounds up") << quint64(1'450'000) << "1.5 MB";
    QTest::newRow("1000.0 kB is 1.0 MB") << quint64(999'950) << "1.0 MB";
    QTest::newRow("a film") << quint64(1'400'000'000) << "1.4 GB";
    QTest::newRow("past 32 bits") << quint64(5'000'000'000) << "5.0 GB";
    QTest::newRow("a disc of films") << quint64(123'456'789'012) << "123.5 GB";
    QTest::newRow("the largest") << quint64(std::numeric_limits<uint64_t>::max()) << "18.4 EB";
  }
  void humanSizes() {
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(lan::HumanSize(bytes)), text);
  }

  // From the View menu: the Modified column (the file's time in local time, to the minute,
  // sorting by it) and sizes at a glance; both off at first.
  void theModifiedColumnAndSizesAtAGlance() {
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "UTC");
    tzset();
    FilledResultList list(QSize(1000, 300));
    CLanoramaView& view = list.view();
    list.frame.doc().store().ClearResults();
    const auto at = [](int64_t unixSeconds) { return FileTimeFromUnixNs(unixSeconds * 1'000'000'000); };
    list.Add({"Late.avi"}, 1'400'000'000, at(1797376200));   // 2026-12-15 23:10 UTC
    list.Add({"Early.avi"}, 700'000'000, at(946684800));     // 2000-01-01 00:00
    list.Publish();
    QCOMPARE(view.model().columnCount(), 4);
    QVERIFY(!view.showModified() && !view.humanSizes());
    QCOMPARE(view.model().index(1, 2).data().toString(), QStringLiteral("1400000000"));

    view.SetShowModified(true);
    view.SetHumanSizes(true);
    QCOMPARE(view.model().headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Modified"));
    QCOMPARE(view.model().index(0, 4).data().toString(), QStringLiteral("2000-01-01 00:00"));
    QCOMPARE(view.model().index(1, 4).data().toString(), QStringLiteral("2026-12-15 23:10"));
    QCOMPARE(view.model().index(1, 2).data().toString(), QStringLiteral("1.4 GB"));
    const QModelIndex late = view.model().index(1, 4);
    QVERIFY2(view.sizeHintForIndex(late).width() <= view.visualRect(late).width(), "the time shows whole");
    // The newest first: a click on Modified, then another.
    QHeaderView* header = view.horizontalHeader();
    emit header->sectionClicked(4);
    emit header->sectionClicked(4);
    QCOMPARE(view.model().index(0, 0).data().toString(), QStringLiteral("Late"));
    QCOMPARE(header->sortIndicatorSection(), 4);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    view.setCurrentIndex(view.model().index(0, 0));
    Screenshot(list.frame, "result-list-modified-and-sizes-at-a-glance");

    view.SetShowModified(false);
    view.SetHumanSizes(false);
    QCOMPARE(view.model().columnCount(), 4);
    QCOMPARE(view.model().index(0, 2).data().toString(), QStringLiteral("1400000000"));
    QCOMPARE(view.FocusedPath(), std::string("\\\\FILMBOX\\films\\Late.avi"));
    oldTz.isNull() ? qunsetenv("TZ") : qputenv("TZ", oldTz);
    tzset();
  }
};

int RunSizeColumnTest(int argc, char** argv) {
  SizeColumnTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "SizeColumnTest.moc"

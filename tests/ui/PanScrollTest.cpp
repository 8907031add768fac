#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTest>

#include "FilledResultList.h"
#include "lanorama/ui/CPanWnd.h"

using namespace lan::lanorama;

Q_DECLARE_METATYPE(lan::lanorama::PanDirection)

namespace {

// The marker that is up, if any.
CPanWnd* ShownMarker() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* marker = qobject_cast<CPanWnd*>(widget);
    if (marker != nullptr && marker->isVisible()) return marker;
  }
  return nullptr;
}

// A click on the list through its window, as the platform delivers one, so that the widget
// holding the mouse gets it wherever it lands.
void Click(CLanoramaView& view, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
  QWidget* window = view.window();
  QTest::mouseClick(window->windowHandle(), button, modifiers, view.viewport()->mapTo(window, at));
}

// A middle click where the pointer is, as a user makes it: the pointer is there first.
void MiddleClick(CLanoramaView& view, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
  QCursor::setPos(view.viewport()->mapToGlobal(at));
  Click(view, Qt::MiddleButton, at, modifiers);
}

// Sizes that give a list scrolling both ways, only up and down, only sideways.
const QSize kNarrow(260, 300);
const QSize kWide(900, 300);

struct Scrolling {
  FilledResultList list;
  QPointer<CPanWnd> marker;
  QPoint pressedAt;  // global

  Scrolling(QSize windowSize, size_t rows) : list(windowSize) {
    list.Fill(rows);
    pressedAt = list.view().viewport()->mapToGlobal(QPoint(100, 60));
    MiddleClick(list.view(), QPoint(100, 60));
    marker = ShownMarker();
  }
  ~Scrolling() {
    if (marker) marker->End();
    QTest::qWait(0);  // lets the ended marker go
  }
  QScrollBar& vertical() { return *list.view().verticalScrollBar(); }
  QScrollBar& horizontal() { return *list.view().horizontalScrollBar(); }
  // Puts the pointer `offset` away from the anchor and lets one tick run.
  void TickAt(QPoint offset) {
    QCursor::setPos(list.view().mapToGlobal(marker->anchor() + offset));
    marker->Tick();
  }
};

}  // namespace

class PanScrollTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { QCOMPARE(QGuiApplication::overrideCursor(), nullptr); }

  void theMoveOfATick_data() {
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<PanDirection>("direction");
    QTest::addColumn<int>("steps");
    using D = PanDirection;
    QTest::newRow("at the anchor") << QPoint(0, 0) << D::Neutral << 0;
    QTest::newRow("4 down: neutral") << QPoint(0, 4) << D::Neutral << 0;
    QTest::newRow("4 left 4 up: neutral") << QPoint(-4, -4) << D::Neutral << 0;
    QTest::newRow("4 right: neutral") << QPoint(4, 0) << D::Neutral << 0;
    QTest::newRow("5 down: arrow, no scrolling") << QPoint(0, 5) << D::Down << 0;
    QTest::newRow("6 down: arrow, no scrolling") << QPoint(0, 6) << D::Down << 0;
    QTest::newRow("7 up: arrow, no scrolling") << QPoint(0, -7) << D::Up << 0;
    QTest::newRow("5 left: arrow") << QPoint(-5, 0) << D::Left << 0;
    QTest::newRow("5 right 4 down: right arrow") << QPoint(5, 4) << D::Right << 0;
    QTest::newRow("4 right 5 down: down arrow") << QPoint(4, 5) << D::Down << 0;
    QTest::newRow("8 down: 1") << QPoint(0, 8) << D::Down << 1;
    QTest::newRow("15 down: 1") << QPoint(0, 15) << D::Down << 1;
    QTest::newRow("16 down: 2") << QPoint(0, 16) << D::Down << 2;
    QTest::newRow("40 down: 5") << QPoint(0, 40) << D::Down << 5;
    QTest::newRow("40 up: 5") << QPoint(0, -40) << D::Up << 5;
    QTest::newRow("40 left: 5") << QPoint(-40, 0) << D::Left << 5;
    QTest::newRow("40 right: 5") << QPoint(40, 0) << D::Right << 5;
    QTest::newRow("equal: vertical, down") << QPoint(9, 9) << D::Down << 1;
    QTest::newRow("equal: vertical, up") << QPoint(-8, -8) << D::Up << 1;
    QTest::newRow("equal, 6: down arrow") << QPoint(6, 6) << D::Down << 0;
    QTest::newRow("more across than down") << QPoint(-17, 16) << D::Left << 2;
    QTest::newRow("more down than across") << QPoint(16, -17) << D::Up << 2;
    QTest::newRow("far") << QPoint(0, 1000) << D::Down << 125;
  }
  void theMoveOfATick() {
    QFETCH(QPoint, offset);
    QFETCH(PanDirection, direction);
    QFETCH(int, steps);
    const PanMove move = CPanWnd::MoveFor(offset);
    QCOMPARE(int(move.direction), int(direction));
    QCOMPARE(move.steps, steps);
  }

  void onlyTheMiddleButtonAloneStarts_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("starts");
    const int middle = Qt::MiddleButton;
    QTest::newRow("middle") << middle << middle << 0 << true;
    QTest::newRow("middle, Alt") << middle << middle << int(Qt::AltModifier) << true;
    QTest::newRow("middle, Ctrl") << middle << middle << int(Qt::ControlModifier) << false;
    QTest::newRow("middle, Shift") << middle << middle << int(Qt::ShiftModifier) << false;
    QTest::newRow("middle, left held") << middle << int(middle | Qt::LeftButton) << 0 << false;
    QTest::newRow("middle, right held") << middle << int(middle | Qt::RightButton) << 0 << false;
    QTest::newRow("left") << int(Qt::LeftButton) << int(Qt::LeftButton) << 0 << false;
    QTest::newRow("right") << int(Qt::RightButton) << int(Qt::RightButton) << 0 << false;
  }
  void onlyTheMiddleButtonAloneStarts() {
    QFETCH(int, button);
    QFETCH(int, buttons);
    QFETCH(int, modifiers);
    QFETCH(bool, starts);
    const QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10),
                            Qt::MouseButton(button), Qt::MouseButtons(buttons),
                            Qt::KeyboardModifiers(modifiers));
    QCOMPARE(CPanWnd::StartsPanning(press), starts);
  }

  void ctrlAndTheMiddleButtonLeaveTheListAsItIs() {
    FilledResultList list(kNarrow);
    list.Fill(300);
    MiddleClick(list.view(), QPoint(100, 60), Qt::ControlModifier);
    QCOMPARE(ShownMarker(), nullptr);
  }

  void aListThatCannotScrollShowsNothing() {
    FilledResultList list(kWide);
    list.Fill(3);
    const QPoint at = list.view().viewport()->mapToGlobal(QPoint(100, 30));
    MiddleClick(list.view(), QPoint(100, 30));
    QCOMPARE(ShownMarker(), nullptr);
    QCOMPARE(QCursor::pos(), at);  // the pointer stays where it was
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
  }

  // Which ways the list scrolls decides the marker's picture.
  void theMarkerShowsTheWaysTheListScrolls_data() {
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("horizontal");
    QTest::newRow("both ways") << kNarrow << 300 << int(CPanWnd::MARKER_BOTH) << true << true;
    QTest::newRow("up and down only") << kWide << 300 << int(CPanWnd::MARKER_VERTICAL) << true << false;
    QTest::newRow("sideways only") << kNarrow << 3 << int(CPanWnd::MARKER_HORIZONTAL) << false << true;
  }
  void theMarkerShowsTheWaysTheListScrolls() {
    QFETCH(QSize, windowSize);
    QFETCH(int, rows);
    QFETCH(int, offset);
    QFETCH(bool, vertical);
    QFETCH(bool, horizontal);
    Scrolling s(windowSize, static_cast<size_t>(rows));
    QVERIFY(s.marker);
    QCOMPARE(s.marker->markerOffset(), offset);
    QCOMPARE(s.marker->canScrollVertically(), vertical);
    QCOMPARE(s.marker->canScrollHorizontally(), horizontal);
    // The pointer went 15 up and left; the marker's corner is there, 30 x 30.
    QCOMPARE(QCursor::pos(), s.pressedAt - QPoint(15, 15));
    QCOMPARE(s.list.view().mapToGlobal(s.marker->anchor()), QCursor::pos());
    QCOMPARE(s.marker->geometry(), QRect(QCursor::pos(), QSize(30, 30)));
    QCOMPARE(QWidget::mouseGrabber(), s.marker.data());
    QCOMPARE(s.marker->timer().interval(), 20);
    QVERIFY(s.marker->timer().isActive());
    QVERIFY(!s.marker->cursorShown().has_value());  // the first tick sets it
  }

  // From the middle of a list that scrolls both ways: the cursor and how far the list moves in
  // one tick. Rows vertically, 17 pixels a step sideways.
  void eachTickScrollsByThePointersDistance_data() {
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<PanDirection>("cursor");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pixels");
    using D = PanDirection;
    QTest::newRow("still") << QPoint(0, 0) << D::Neutral << 0 << 0;
    QTest::newRow("4 down") << QPoint(0, 4) << D::Neutral << 0 << 0;
    QTest::newRow("6 down") << QPoint(0, 6) << D::Down << 0 << 0;
    QTest::newRow("7 left") << QPoint(-7, 2) << D::Left << 0 << 0;
    QTest::newRow("8 down") << QPoint(0, 8) << D::Down << 1 << 0;
    QTest::newRow("40 down") << QPoint(0, 40) << D::Down << 5 << 0;
    QTest::newRow("40 up") << QPoint(3, -40) << D::Up << -5 << 0;
    QTest::newRow("16 right") << QPoint(16, 0) << D::Right << 0 << 34;
    QTest::newRow("40 left") << QPoint(-40, 10) << D::Left << 0 << -85;
    QTest::newRow("9 and 9") << QPoint(9, 9) << D::Down << 1 << 0;
  }
  void eachTickScrollsByThePointersDistance() {
    QFETCH(QPoint, offset);
    QFETCH(PanDirection, cursor);
    QFETCH(int, rows);
    QFETCH(int, pixels);
    Scrolling s(kNarrow, 300);
    QVERIFY(s.marker);
    // Room for two ticks of 5 steps either way.
    QVERIFY2(s.horizontal().maximum() >= 4 * 85,
             qPrintable(QStringLiteral("%1 pixels to scroll sideways").arg(s.horizontal().maximum())));
    const int across = 2 * 85;
    s.vertical().setValue(100);
    s.horizontal().setValue(across);
    s.TickAt(offset);
    QCOMPARE(int(s.marker->cursorShown().value()), int(cursor));
    QCOMPARE(s.vertical().value(), 100 + rows);
    QCOMPARE(s.horizontal().value(), across + pixels);
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    // Every tick again, as long as the pointer stays there.
    s.TickAt(offset);
    QCOMPARE(s.vertical().value(), 100 + 2 * rows);
    QCOMPARE(s.horizontal().value(), across + 2 * pixels);
  }

  void scrollingStopsAtTheEnds() {
    Scrolling s(kNarrow, 300);
    QVERIFY(s.marker);
    const int bottom = s.vertical().maximum();
    const int right = s.horizontal().maximum();
    s.vertical().setValue(0);
    s.TickAt(QPoint(0, -40));
    QCOMPARE(s.vertical().value(), 0);
    s.vertical().setValue(bottom - 2);
    s.TickAt(QPoint(0, 40));
    QCOMPARE(s.vertical().value(), bottom);
    s.TickAt(QPoint(0, 40));
    QCOMPARE(s.vertical().value(), bottom);
    s.horizontal().setValue(0);
    s.TickAt(QPoint(-40, 0));
    QCOMPARE(s.horizontal().value(), 0);
    s.horizontal().setValue(right - 20);
    s.TickAt(QPoint(40, 0));
    QCOMPARE(s.horizontal().value(), right);
    QVERIFY(s.marker);
  }

  void aListThatScrollsOnlyUpAndDownNeverMovesSideways() {
    Scrolling s(kWide, 300);
    QVERIFY(s.marker);
    s.TickAt(QPoint(40, 0));
    QCOMPARE(int(s.marker->cursorShown().value()), int(PanDirection::Right));
    QCOMPARE(s.horizontal().value(), 0);
    QCOMPARE(s.vertical().value(), 0);
    s.TickAt(QPoint(2, 40));
    QCOMPARE(s.vertical().value(), 5);
  }

  void theNextMiddleClickEndsIt() {
    Scrolling s(kNarrow, 300);
    QVERIFY(s.marker);
    s.TickAt(QPoint(0, 40));
    QCOMPARE(s.vertical().value(), 5);
    const QPoint pointer = QCursor::pos();
    // Left and right clicks reach the marker and do nothing; the list does not see them.
    Click(s.list.view(), Qt::LeftButton, QPoint(20, 20));
    Click(s.list.view(), Qt::RightButton, QPoint(20, 20));
    QVERIFY(s.marker && s.marker->isVisible());
    QVERIFY(!s.list.view().currentIndex().isValid());
    Click(s.list.view(), Qt::MiddleButton, QPoint(20, 20));
    QCOMPARE(ShownMarker(), nullptr);
    QCOMPARE(QCursor::pos(), pointer + QPoint(15, 15));  // back by the start's shift
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QTRY_VERIFY(s.marker.isNull());  // it deletes itself
    // And the next middle click starts anew.
    MiddleClick(s.list.view(), QPoint(100, 60));
    s.marker = ShownMarker();
    QVERIFY(s.marker);
  }

  // Where the platform does not let the marker hold the mouse, the list gets the next middle
  // click itself: it ends the marker all the same, and starts none.
  void aMiddleClickThatReachesTheListEndsItToo() {
    Scrolling s(kNarrow, 300);
    QVERIFY(s.marker);
    QTest::mouseClick(s.list.view().viewport(), Qt::MiddleButton, {}, QPoint(40, 40));
    QCOMPARE(ShownMarker(), nullptr);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QTRY_VERIFY(s.marker.isNull());
  }

  void losingTheFocusEndsIt() {
    Scrolling s(kNarrow, 300);
    QVERIFY(s.marker);
    QTRY_VERIFY(s.marker->isActiveWindow());
    s.TickAt(QPoint(0, 20));
    QWidget other;
    other.setAccessibleName(QStringLiteral("another program"));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(ShownMarker(), nullptr);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    QTRY_VERIFY(s.marker.isNull());
  }

  // Under a window manager the marker may hold neither the mouse nor the focus: a middle press
  // on any window of the program, Escape, or another program taking the focus ends it too.
  void anyMiddleClickEscapeOrAnotherProgramEndsIt_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("middle click on another window") << "other window";
    QTest::newRow("middle click on the list, past the marker") << "list";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("another program takes the focus") << "inactive";
  }
  void anyMiddleClickEscapeOrAnotherProgramEndsIt() {
    QFETCH(QString, how);
    Scrolling s(kNarrow, 300);
    QVERIFY(s.marker);
    s.TickAt(QPoint(0, 20));
    // A command on Escape must not run: the key ends the scrolling and nothing else.
    int escapes = 0;
    QAction escape(&s.list.frame);
    escape.setShortcut(Qt::Key_Escape);
    s.list.frame.addAction(&escape);
    connect(&escape, &QAction::triggered, [&] { ++escapes; });
    QWidget other;
    other.setAccessibleName(QStringLiteral("another window"));
    if (how == "other window") {
      other.show();
      QTest::mouseClick(&other, Qt::MiddleButton, {}, QPoint(5, 5));
    } else if (how == "list") {
      QTest::mouseClick(s.list.view().viewport(), Qt::MiddleButton, {}, QPoint(150, 150));
    } else if (how == "Escape") {
      QTest::keyClick(&s.list.view(), Qt::Key_Escape);
    } else {
      // What the platform says when the user switches to another program.
      emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    }
    QCOMPARE(ShownMarker(), nullptr);  // and none started anew
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    QCOMPARE(escapes, 0);
    QTRY_VERIFY(s.marker.isNull());
    // The press that ended it went no further; the next one starts anew.
    MiddleClick(s.list.view(), QPoint(100, 60));
    s.marker = ShownMarker();
    QVERIFY(s.marker);
  }

  void theListClosingUnderItEndsIt() {
    QPointer<CPanWnd> marker;
    {
      Scrolling s(kNarrow, 300);
      marker = s.marker;
      QVERIFY(marker);
      s.TickAt(QPoint(0, 20));
      s.marker = nullptr;  // the window goes with the marker still up
    }
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QTRY_VERIFY(marker.isNull());
  }

  void screenshotOfTheMarkerOnTheList() {
    Scrolling s(kNarrow, 300);
    QVERIFY(s.marker);
    s.TickAt(QPoint(0, 30));
    // The marker is a window of its own: put it (round, as it shows) and the cursor onto a
    // picture of the main window.
    QPixmap picture = s.list.frame.grab();
    {
      QPainter painter(&picture);
      const QPoint at = s.list.frame.mapFromGlobal(s.marker->pos());
      painter.setClipRegion(s.marker->mask().translated(at));
      painter.drawPixmap(at, s.marker->grab());
      painter.setClipping(false);
      const QCursor cursor = CPanWnd::CursorFor(*s.marker->cursorShown());
      painter.drawPixmap(s.list.frame.mapFromGlobal(QCursor::pos()) - cursor.hotSpot(), cursor.pixmap());
    }
    QDir().mkpath(QStringLiteral(UI_SCREENSHOTS));
    QVERIFY(picture.save(QStringLiteral(UI_SCREENSHOTS "/result-list-middle-button-scrolling.png")));
    // The three markers and the five cursors, four times their size, for a look at the artwork.
    QImage sheet(4 * (78 + 5 * 32 + 30), 4 * 32, QImage::Format_ARGB32);
    sheet.fill(QColor(200, 210, 220));
    {
      QPainter painter(&sheet);
      painter.scale(4, 4);
      QSvgRenderer(QStringLiteral(":/lanorama/pan-marker.svg")).render(&painter, QRectF(0, 3, 78, 26));
      int x = 78 + 10;
      for (auto direction : {PanDirection::Neutral, PanDirection::Up, PanDirection::Down,
                             PanDirection::Left, PanDirection::Right}) {
        painter.drawPixmap(x, 0, CPanWnd::CursorFor(direction).pixmap());
        x += 32 + 4;
      }
    }
    QVERIFY(sheet.save(QStringLiteral(UI_SCREENSHOTS "/middle-button-scrolling-artwork.png")));
  }
};

int RunPanScrollTest(int argc, char** argv) {
  PanScrollTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "PanScrollTest.moc"

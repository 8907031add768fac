// Blockmule's hand-drawn controls, rendered on the offscreen platform: what they draw where, how
// the mouse and the keyboard drive them, what a screen reader learns of them.

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <climits>
#include <cmath>

#include "blockmule/ui/controls/CBarProgress.h"
#include "blockmule/ui/controls/CFoldButton.h"
#include "blockmule/ui/controls/CHoverButton.h"
#include "blockmule/ui/controls/CLinkLabel.h"
#include "blockmule/ui/controls/CRoundButton.h"
#include "blockmule/ui/controls/HyperlinkErrors.h"
#include "blockmule/ui/controls/TintColour.h"
#include "tests/support/TestNet.h"

using namespace lan::blockmule;

namespace {

// A palette whose system colours all differ, so every pixel tells which one was used.
QPalette TestPalette() {
  QPalette p;
  p.setColor(QPalette::Button, QColor(192, 192, 192));
  p.setColor(QPalette::Light, QColor(255, 255, 255));
  p.setColor(QPalette::Midlight, QColor(224, 224, 224));
  p.setColor(QPalette::Dark, QColor(128, 128, 128));
  p.setColor(QPalette::Mid, QColor(160, 160, 160));
  p.setColor(QPalette::Shadow, QColor(0, 0, 0));
  p.setColor(QPalette::WindowText, QColor(8, 8, 8));
  p.setColor(QPalette::Window, QColor(200, 196, 190));
  p.setColor(QPalette::Highlight, QColor(10, 36, 106));
  return p;
}

QPalette DarkPalette() {
  QPalette p;
  p.setColor(QPalette::Button, QColor(53, 53, 53));
  p.setColor(QPalette::Light, QColor(110, 110, 110));
  p.setColor(QPalette::Midlight, QColor(80, 80, 80));
  p.setColor(QPalette::Dark, QColor(35, 35, 35));
  p.setColor(QPalette::Mid, QColor(45, 45, 45));
  p.setColor(QPalette::Shadow, QColor(10, 10, 10));
  p.setColor(QPalette::WindowText, QColor(230, 230, 230));
  p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  p.setColor(QPalette::Window, QColor(45, 45, 45));
  p.setColor(QPalette::Highlight, QColor(42, 130, 218));
  return p;
}

QColor Face(const QWidget& w) { return w.palette().color(QPalette::Button); }

QColor Pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

QImage Render(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

bool Near(const QColor& a, const QColor& b, int tolerance = 1) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

QString Describe(const QColor& c) {
  return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

bool HaveFonts() { return !QFontDatabase::families().isEmpty(); }

// Skips a test whose part of the machine is missing (fonts to draw text with, xdg-open), except
// under CI, where it must be there.
#define REQUIRE_ON_MACHINE(have, missing)              \
  do {                                                  \
    if (!(have)) {                                      \
      if (::lan::test::UnderCi()) QFAIL(missing);       \
      QSKIP(missing);                                   \
    }                                                   \
  } while (0)
#define REQUIRE_FONTS() REQUIRE_ON_MACHINE(HaveFonts(), "no fonts to draw text with")

// Whether any pixel of `image` is `colour` exactly (the solid middle of a glyph).
bool Shows(const QImage& image, const QColor& colour) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y) == colour) return true;
    }
  }
  return false;
}

// A top-level window holding the control under test, shown, so mouse events are routed the way
// a user's are (masks, enter and leave).
struct Stage {
  QWidget window;
  Stage() {
    window.setPalette(TestPalette());
    window.resize(240, 160);
  }
  void Show() {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The mouse comes in at the corner, away from every control.
    Move(QPoint(2, 2));
  }
  // Mouse actions at a point of the window, delivered as the platform delivers a user's: to
  // whatever control is there (masks and enter/leave included).
  QWindow* Handle() { return window.windowHandle(); }
  void Move(QPoint at) { QTest::mouseMove(Handle(), at); }
  void Click(QPoint at) { QTest::mouseClick(Handle(), Qt::LeftButton, {}, at); }
  void Press(QPoint at) { QTest::mousePress(Handle(), Qt::LeftButton, {}, at); }
  void Release(QPoint at) { QTest::mouseRelease(Handle(), Qt::LeftButton, {}, at); }
  void DoubleClick(QPoint at) { QTest::mouseDClick(Handle(), Qt::LeftButton, {}, at); }
};

// Saves `image` at four times its size, each pixel a square, for a person to look at.
void SaveScreenshot(const QImage& image, const QString& name) {
  QDir().mkpath(QStringLiteral(UI_SCREENSHOTS));
  const QImage big = image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  QVERIFY(big.save(QStringLiteral(UI_SCREENSHOTS "/") + name + QStringLiteral(".png")));
}

// w x first + (1 - w) x second with w = (cos(phi) + 1) / 2, phi from the upper left.
QColor Shade(QPoint d, const QColor& first, const QColor& second) {
  const double phi = std::atan2(double(d.y()), double(d.x())) - (-3.0 * M_PI / 4.0);
  const double w = (std::cos(phi) + 1.0) / 2.0;
  auto mix = [w](int a, int b) { return int(std::lround(w * a + (1 - w) * b)); };
  return QColor(mix(first.red(), second.red()), mix(first.green(), second.green()),
                mix(first.blue(), second.blue()));
}

}  // namespace

class BlockmuleControlsTest : public QObject {
  Q_OBJECT

 private slots:
  // ---- tints ----------------------------------------------------------------------------------

  void tintsKeepOrLimitAChannelThatWouldLeaveTheRange_data() {
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QColor>("kept");
    QTest::addColumn<QColor>("limited");
    QTest::newRow("inside") << QColor(100, 100, 100) << 1 << QColor(151, 151, 151)
                            << QColor(151, 151, 151);
    QTest::newRow("up past 255") << QColor(10, 36, 230) << 1 << QColor(61, 87, 230)
                                 << QColor(61, 87, 255);
    QTest::newRow("down past 0") << QColor(10, 36, 230) << -1 << QColor(10, 36, 179)
                                 << QColor(0, 0, 179);
    QTest::newRow("three up") << QColor(10, 36, 106) << 3 << QColor(163, 189, 208)
                              << QColor(163, 189, 255);
    QTest::newRow("exactly 255") << QColor(204, 0, 0) << 1 << QColor(255, 51, 51)
                                 << QColor(255, 51, 51);
    QTest::newRow("exactly 0") << QColor(51, 255, 0) << -1 << QColor(0, 204, 0)
                               << QColor(0, 204, 0);
    QTest::newRow("two down") << QColor(120, 90, 60) << -2 << QColor(18, 39, 9)
                              << QColor(18, 0, 0);
    QTest::newRow("white up") << QColor(255, 255, 255) << 3 << QColor(255, 255, 255)
                              << QColor(255, 255, 255);
  }
  void tintsKeepOrLimitAChannelThatWouldLeaveTheRange() {
    QFETCH(QColor, colour);
    QFETCH(int, steps);
    QFETCH(QColor, kept);
    QFETCH(QColor, limited);
    QCOMPARE(TintKeepingChannels(colour, steps), kept);
    QCOMPARE(TintLimitingChannels(colour, steps), limited);
  }

  // ---- round button ---------------------------------------------------------------------------

  void roundButtonIsACircleOfTheSmallerSideAtTheTopLeft_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<int>("radius");
    QTest::newRow("square 38") << QSize(38, 38) << QPoint(19, 19) << 18;
    QTest::newRow("wide") << QSize(80, 40) << QPoint(20, 20) << 19;
    QTest::newRow("tall") << QSize(30, 90) << QPoint(15, 15) << 14;
    QTest::newRow("odd side") << QSize(37, 50) << QPoint(18, 18) << 17;
    QTest::newRow("one pixel") << QSize(1, 1) << QPoint(0, 0) << 0;
    QTest::newRow("one pixel high") << QSize(60, 1) << QPoint(0, 0) << 0;
    QTest::newRow("empty") << QSize(0, 0) << QPoint(0, 0) << 0;
  }
  void roundButtonIsACircleOfTheSmallerSideAtTheTopLeft() {
    QFETCH(QSize, size);
    QFETCH(QPoint, centre);
    QFETCH(int, radius);
    CRoundButton button;
    button.resize(size);
    button.Bind();
    QCOMPARE(button.centre(), centre);
    QCOMPARE(button.radius(), radius);
    Render(button);  // no crash, whatever the size
    if (size.isEmpty()) {
      QVERIFY(!button.hitButton(QPoint(0, 0)));
      return;
    }
    const QRegion region = button.mask();
    QVERIFY(region.contains(centre));
    QVERIFY(button.hitButton(centre));
    // Every corner of the control, and all beyond the circle's square, is outside.
    const int w = size.width(), h = size.height();
    for (const QPoint corner : {QPoint(w - 1, h - 1), QPoint(w - 1, 0), QPoint(0, h - 1)}) {
      if (corner == centre) continue;
      QVERIFY2(!button.hitButton(corner), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
      QVERIFY(!region.contains(corner));
    }
    if (radius >= 2) {
      QVERIFY(!button.hitButton(QPoint(0, 0)));
      QVERIFY(!region.contains(QPoint(0, 0)));
      // The circle's edge points are in; one step beyond them is out.
      for (const QPoint d : {QPoint(radius, 0), QPoint(-radius, 0), QPoint(0, radius), QPoint(0, -radius)}) {
        QVERIFY(button.hitButton(centre + d));
        QVERIFY(region.contains(centre + d));
        QVERIFY(!button.hitButton(centre + d + d / radius));
      }
      QCOMPARE(region.boundingRect(),
               QRect(centre - QPoint(radius, radius), QSize(2 * radius + 1, 2 * radius + 1)));
    }
  }

  void roundButtonClicksOnlyInsideItsCircle_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("clicks");
    // An 80 x 40 control: the circle has centre (20, 20) and radius 19.
    QTest::newRow("centre") << QPoint(20, 20) << true;
    QTest::newRow("near the edge") << QPoint(20, 2) << true;
    QTest::newRow("top left corner") << QPoint(2, 2) << false;
    QTest::newRow("bottom left corner") << QPoint(1, 38) << false;
    QTest::newRow("right of the circle") << QPoint(60, 20) << false;
    QTest::newRow("bottom right corner") << QPoint(78, 38) << false;
  }
  void roundButtonClicksOnlyInsideItsCircle() {
    QFETCH(QPoint, at);
    QFETCH(bool, clicks);
    Stage stage;
    auto* button = new CRoundButton(&stage.window);
    button->setText(QStringLiteral("Copy"));
    button->setGeometry(10, 10, 80, 40);
    button->Bind();
    stage.Show();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // Through the window, as a user's click arrives, and straight at the button.
    stage.Click(button->mapToParent(at));
    QCOMPARE(clicked.size(), clicks ? 1 : 0);
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
    QCOMPARE(clicked.size(), clicks ? 2 : 0);
  }

  void roundButtonRingsShadeFromTheUpperLeft_data() {
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<bool>("focused");
    QTest::newRow("raised") << false << false;
    QTest::newRow("pressed") << true << false;
    QTest::newRow("focused") << false << true;
  }
  void flatRoundButtonIsTwoPlainCircles() {
    CRoundButton button;
    button.setPalette(TestPalette());
    button.setFlat(true);
    button.resize(41, 41);
    button.Bind();
    const QImage image = Render(button);
    const QPoint c = button.centre();
    const int r = button.radius();
    for (const QPoint axis : {QPoint(0, -1), QPoint(-1, 0), QPoint(1, 0), QPoint(0, 1)}) {
      const QPoint onRim = c + axis * r;
      const QPoint inside = c + axis * (r - 1);
      QCOMPARE(Pixel(image, onRim.x(), onRim.y()), button.palette().color(QPalette::ButtonText));
      QCOMPARE(Pixel(image, inside.x(), inside.y()), button.palette().color(QPalette::Light));
    }
  }

  // A text too long for the circle is cut two pixels inside it, never drawn in the corners.
  void roundButtonTextStaysInsideTheCircle() {
    REQUIRE_FONTS();
    CRoundButton button;
    button.setPalette(TestPalette());
    button.setText(QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMM"));
    button.resize(90, 41);
    button.Bind();
    const QImage image = Render(button);
    SaveScreenshot(image, QStringLiteral("blockmule-round-long-text"));
    button.setText(QString());
    const QImage bare = Render(button);
    const QPoint c = button.centre();
    const int r = button.radius();
    const QColor face = Face(button);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const double d = std::hypot(x - c.x(), y - c.y());
        // The rings and all outside them look as they do without a text.
        if (d > r - 1.5) QCOMPARE(Pixel(image, x, y), Pixel(bare, x, y));
        else if (Pixel(image, x, y) != face) ++inked;
      }
    }
    QVERIFY(inked > 0);  // the text is there, inside
  }
  void roundButtonRingsShadeFromTheUpperLeft() {
    QFETCH(bool, pressed);
    QFETCH(bool, focused);
    Stage stage;
    auto* button = new CRoundButton(&stage.window);
    button->setGeometry(10, 10, 41, 41);
    button->Bind();
    stage.Show();
    if (focused) {
      button->setFocus();
      QTRY_VERIFY(button->hasFocus());
    } else {
      button->clearFocus();
    }
    button->setDown(pressed);
    const QImage image = Render(*button);
    const QPalette p = TestPalette();
    QColor outerFrom = p.color(QPalette::Light), outerTo = p.color(QPalette::Shadow);
    QColor innerFrom = p.color(QPalette::Midlight), innerTo = p.color(QPalette::Dark);
    if (pressed) std::swap(outerFrom, outerTo), std::swap(innerFrom, innerTo);
    const QPoint c = button->centre();
    const int outer = button->radius() - (focused ? 1 : 0);
    if (focused) {
      QCOMPARE(Pixel(image, c.x(), c.y() - button->radius()), QColor(Qt::black));
      QCOMPARE(Pixel(image, c.x() + button->radius(), c.y()), QColor(Qt::black));
      // The dotted circle four pixels inside.
      QCOMPARE(Pixel(image, c.x(), c.y() - (button->radius() - 4)), QColor(Qt::black));
    }
    // The four points on the axes belong to every circle: top and left lean to the first
    // colour, right and bottom to the second.
    for (const QPoint axis : {QPoint(0, -1), QPoint(-1, 0), QPoint(1, 0), QPoint(0, 1)}) {
      for (const int ring : {0, 1}) {
        const QPoint d = axis * (outer - ring);
        const QColor want = ring == 0 ? Shade(d, outerFrom, outerTo) : Shade(d, innerFrom, innerTo);
        const QColor got = Pixel(image, c.x() + d.x(), c.y() + d.y());
        QVERIFY2(Near(got, want), qPrintable(QStringLiteral("ring %1 at %2,%3: ").arg(ring).arg(d.x()).arg(d.y()) +
                                             Describe(got) + " != " + Describe(want)));
      }
    }
    // Along the diagonals the first pixel of the outer ring is (nearly) the pure colour.
    for (const int sign : {-1, 1}) {
      for (int t = outer + 1; t > 0; --t) {
        const QPoint d(sign * t, sign * t);
        for (const QPoint n : {d, d - QPoint(sign, 0)}) {
          const QColor got = Pixel(image, c.x() + n.x(), c.y() + n.y());
          if (got == Face(*button) || std::hypot(n.x(), n.y()) > outer + 0.5) continue;
          const QColor want = Shade(n, outerFrom, outerTo);
          QVERIFY2(Near(got, want), qPrintable(Describe(got) + " != " + Describe(want)));
          QVERIFY(Near(got, sign < 0 ? outerFrom : outerTo, 3));
          t = 0;
          break;
        }
      }
    }
    // Outside the circle the control shows nothing of its own (the mask cuts it off).
    QVERIFY(!button->mask().contains(QPoint(0, 0)));
  }

  // ---- hover ----------------------------------------------------------------------------------

  void hoverTextIsBlueUnderTheMouseAndBlackElsewhere_data() {
    QTest::addColumn<bool>("round");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outsideOnControl");  // (-1,-1): none
    QTest::newRow("hover button") << false << QPoint(40, 10) << QPoint(-1, -1);
    QTest::newRow("round button") << true << QPoint(20, 20) << QPoint(70, 35);
  }
  void hoverTextIsBlueUnderTheMouseAndBlackElsewhere() {
    QFETCH(bool, round);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outsideOnControl);
    REQUIRE_FONTS();
    Stage stage;
    CHoverButton* button = round ? new CRoundButton(&stage.window) : new CHoverButton(&stage.window);
    button->setText(QStringLiteral("MMMM"));
    button->setGeometry(20, 20, 80, 40);
    if (auto* r = qobject_cast<CRoundButton*>(button)) r->Bind();
    stage.Show();
    const QColor blue(0, 0, 255), black(0, 0, 0);
    stage.Move(QPoint(5, 5));
    QCOMPARE(button->textColour(), black);
    stage.Move(button->mapToParent(inside));
    QTRY_VERIFY(button->hot());
    QCOMPARE(button->textColour(), blue);
    QVERIFY(Shows(Render(*button), blue));
    if (outsideOnControl.x() >= 0) {
      // On the control but outside its circle.
      stage.Move(button->mapToParent(outsideOnControl));
      QTRY_VERIFY(!button->hot());
      stage.Move(button->mapToParent(inside));
      QTRY_VERIFY(button->hot());
    }
    stage.Move(QPoint(5, 150));
    QTRY_VERIFY(!button->hot());
    QCOMPARE(button->textColour(), black);
    QVERIFY(!Shows(Render(*button), blue));
  }

  void pressDragOutReleaseOutsideLeavesTextBlackAndDoesNotClick() {
    Stage stage;
    auto* button = new CHoverButton(&stage.window);
    button->setText(QStringLiteral("Select Source"));
    button->setGeometry(20, 20, 100, 25);
    stage.Show();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    const QPoint inside = button->mapToParent(QPoint(50, 12));
    const QPoint outside(200, 120);
    stage.Move(inside);
    QTRY_VERIFY(button->hot());
    stage.Press(inside);
    QVERIFY(button->isDown());
    stage.Move(outside);
    QTRY_VERIFY(!button->hot());
    stage.Release(outside);
    QCOMPARE(clicked.size(), 0);
    QVERIFY(!button->hot());
    QCOMPARE(button->textColour(), QColor(0, 0, 0));
    // An ordinary click still is one.
    stage.Click(inside);
    QCOMPARE(clicked.size(), 1);
  }

  void enablingOrDisablingClearsTheHoverState() {
    Stage stage;
    auto* button = new CHoverButton(&stage.window);
    button->setText(QStringLiteral("About"));
    button->setGeometry(20, 20, 100, 25);
    stage.Show();
    stage.Move(button->mapToParent(QPoint(50, 12)));
    QTRY_VERIFY(button->hot());
    button->setEnabled(false);
    QVERIFY(!button->hot());
    QCOMPARE(button->textColour(), QColor(0, 0, 0));
    // Disabled, the mouse does not light it.
    stage.Move(button->mapToParent(QPoint(52, 13)));
    QVERIFY(!button->hot());
    // Nor does it stay lit when hidden under the mouse (the fold hides controls so).
    button->setEnabled(true);
    stage.Move(button->mapToParent(QPoint(50, 12)));
    QTRY_VERIFY(button->hot());
    button->hide();
    QVERIFY(!button->hot());
  }

  void keyboardPressesTheButtons_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("key");
    for (int kind = 0; kind < 3; ++kind) {
      const char* names[] = {"hover", "round", "fold"};
      QTest::addRow("%s space", names[kind]) << kind << int(Qt::Key_Space);
      QTest::addRow("%s enter", names[kind]) << kind << int(Qt::Key_Return);
    }
  }
  void keyboardPressesTheButtons() {
    QFETCH(int, kind);
    QFETCH(int, key);
    QDialog dialog;  // Enter presses the focused button in a dialog
    dialog.resize(200, 100);
    QPushButton* button = kind == 0   ? static_cast<QPushButton*>(new CHoverButton(&dialog))
                          : kind == 1 ? static_cast<QPushButton*>(new CRoundButton(&dialog))
                                      : new CFoldButton(&dialog);
    button->setText(QStringLiteral("Go"));
    button->setGeometry(10, 10, 60, 30);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    button->setFocus();
    QTRY_VERIFY(button->hasFocus());
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // The focus shows: the button looks different with and without it.
    const QImage focused = Render(*button);
    button->clearFocus();
    QTRY_VERIFY(!button->hasFocus());
    const QImage unfocused = Render(*button);
    QVERIFY(focused != unfocused);
    if (kind == 2) {
      QCOMPARE(focused.pixelColor(0, 0), button->palette().color(QPalette::ButtonText));
      QCOMPARE(unfocused.pixelColor(0, 0), Face(*button));
    }
    button->setFocus();
    QTRY_VERIFY(button->hasFocus());
    QTest::keyClick(button, Qt::Key(key));
    QCOMPARE(clicked.size(), 1);
  }

  // ---- fold button ----------------------------------------------------------------------------

  void foldButtonIsWidenedByTwelvePixels() {
    CFoldButton button;
    button.setGeometry(10, 20, 54, 18);
    button.Bind();
    QCOMPARE(button.geometry(), QRect(10, 20, 66, 18));
  }

  void foldButtonArrowFlipsWithAPushedInFlash() {
    Stage stage;
    auto* button = new CFoldButton(&stage.window);
    button->setText(QStringLiteral("More..."));
    button->setGeometry(10, 10, 54, 17);
    button->Bind();
    stage.Show();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    bool seenByOwner = false;
    connect(button, &QAbstractButton::clicked, button, [&] { seenByOwner = button->unfolded(); });

    const QColor face = Face(*button);
    const QColor lighter = TintLimitingChannels(face, 1);
    const QColor frame = button->palette().color(QPalette::WindowText);
    // The arrow's long edge is its first column (pointing right) or its first row (pointing
    // down); each state's corner pixel lies outside the other state's triangle.
    const QRect right = CFoldButton::ArrowRect(button->size(), false);
    const QRect down = CFoldButton::ArrowRect(button->size(), true);
    QCOMPARE(right.size(), QSize(6, 11));
    QCOMPARE(right.right(), button->width() - 3);
    auto longEdgeIsLeft = [&](const QImage& im) { return Pixel(im, right.left(), right.bottom()) != face; };
    auto longEdgeIsTop = [&](const QImage& im) { return Pixel(im, down.right(), down.top()) != face; };
    const QPoint rightEdge(right.left(), right.center().y());
    const QPoint downEdge(down.center().x(), down.top());
    auto at = [](const QImage& im, QPoint p) { return Pixel(im, p.x(), p.y()); };

    QImage image = Render(*button);
    SaveScreenshot(image, QStringLiteral("blockmule-fold-folded"));
    QVERIFY(longEdgeIsLeft(image) && !longEdgeIsTop(image));
    QCOMPARE(at(image, rightEdge), lighter);  // raised

    stage.Click(button->mapToParent(QPoint(10, 8)));
    QCOMPARE(clicked.size(), 1);
    QVERIFY(button->unfolded());
    QVERIFY(seenByOwner);  // the owner's handler already sees the new direction
    image = Render(*button);
    SaveScreenshot(image, QStringLiteral("blockmule-fold-pushed-in"));
    QVERIFY(longEdgeIsTop(image) && !longEdgeIsLeft(image));
    QCOMPARE(at(image, downEdge), frame);  // pushed in
    // Then, by itself, the raised arrow again.
    QTRY_COMPARE(at(Render(*button), downEdge), lighter);
    image = Render(*button);
    SaveScreenshot(image, QStringLiteral("blockmule-fold-unfolded"));
    QVERIFY(longEdgeIsTop(image) && !longEdgeIsLeft(image));

    // A double click is two presses: two flips, back to folded.
    stage.DoubleClick(button->mapToParent(QPoint(10, 8)));
    QTRY_COMPARE(clicked.size(), 3);
    QVERIFY(button->unfolded());
    QTRY_COMPARE(at(Render(*button), downEdge), lighter);
    QVERIFY(longEdgeIsTop(Render(*button)));

    // Set by the owner: no flash, no click.
    button->setUnfolded(false);
    QCOMPARE(at(Render(*button), rightEdge), lighter);
    QCOMPARE(clicked.size(), 3);
  }

  void foldButtonPressedDarkensAndDisabledIsFlat() {
    Stage stage;
    auto* button = new CFoldButton(&stage.window);
    button->setGeometry(10, 10, 54, 17);
    button->Bind();
    stage.Show();
    const QColor face = Face(*button);
    const QRect box = CFoldButton::ArrowRect(button->size(), false);
    const QPoint inArrow(box.left() + 2, box.center().y());
    // The body two tints below the face, a tint lower again while pressed.
    QCOMPARE(Pixel(Render(*button), inArrow.x(), inArrow.y()), TintLimitingChannels(face, -2));
    button->setDown(true);
    QImage image = Render(*button);
    SaveScreenshot(image, QStringLiteral("blockmule-fold-pressed"));
    QCOMPARE(Pixel(image, inArrow.x(), inArrow.y()), TintLimitingChannels(face, -3));
    // The long edge takes the darkened face's lighter tint: the face itself.
    QCOMPARE(Pixel(image, box.left(), box.center().y()), face);
    button->setDown(false);
    button->setEnabled(false);
    image = Render(*button);
    SaveScreenshot(image, QStringLiteral("blockmule-fold-disabled"));
    const QColor shadow = button->palette().color(QPalette::Dark);
    QCOMPARE(Pixel(image, box.left(), box.center().y()), shadow);
    QCOMPARE(Pixel(image, inArrow.x(), inArrow.y()), shadow);
  }

  // ---- progress bar ---------------------------------------------------------------------------

  void filledWidthForAnyRange_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("filled");
    QTest::newRow("lower bound") << 0 << 0 << 100 << 200 << 0;
    QTest::newRow("upper bound") << 100 << 0 << 100 << 200 << 200;
    QTest::newRow("middle") << 50 << 0 << 100 << 200 << 100;
    QTest::newRow("rounds down") << 1 << 0 << 3 << 100 << 33;
    QTest::newRow("huge range, middle") << INT_MAX / 2 << 0 << INT_MAX << 1000 << 499;
    QTest::newRow("huge range, top") << INT_MAX << 0 << INT_MAX << 1000 << 1000;
    QTest::newRow("whole int range") << 0 << INT_MIN << INT_MAX << 1000 << 500;
    QTest::newRow("whole int range, top") << INT_MAX << INT_MIN << INT_MAX << 1000 << 1000;
    QTest::newRow("negative range") << -75 << -100 << -50 << 200 << 100;
    QTest::newRow("below the range") << -5 << 0 << 100 << 200 << 0;
    QTest::newRow("above the range") << 500 << 0 << 100 << 200 << 200;
    QTest::newRow("empty range") << 7 << 7 << 7 << 200 << 0;
    QTest::newRow("reversed range") << 5 << 10 << 0 << 200 << 0;
    QTest::newRow("no width") << 50 << 0 << 100 << 0 << 0;
    QTest::newRow("wide bar, huge range") << INT_MAX - 1 << 0 << INT_MAX << INT_MAX << INT_MAX - 1;
  }
  void filledWidthForAnyRange() {
    QFETCH(int, position);
    QFETCH(int, lower);
    QFETCH(int, upper);
    QFETCH(int, width);
    QFETCH(int, filled);
    QCOMPARE(CBarProgress::FilledWidth(position, lower, upper, width), filled);
  }

  void progressBarDrawsTheTube_data() {
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("filled");  // of 200 pixels
    QTest::newRow("empty") << 0 << 100 << 0 << 0;
    QTest::newRow("middle") << 0 << 100 << 50 << 100;
    QTest::newRow("full") << 0 << 100 << 100 << 200;
    QTest::newRow("huge range") << 0 << INT_MAX << INT_MAX / 4 << 49;
    QTest::newRow("negative range") << -1000 << -500 << -750 << 100;
    QTest::newRow("empty range") << 3 << 3 << 3 << 0;
  }
  void progressBarDrawsTheTube() {
    QFETCH(int, lower);
    QFETCH(int, upper);
    QFETCH(int, value);
    QFETCH(int, filled);
    CBarProgress bar;
    bar.setPalette(TestPalette());
    bar.resize(200, 11);
    bar.setRange(lower, upper);
    bar.setValue(value);
    const QImage image = Render(bar);
    SaveScreenshot(image, QStringLiteral("blockmule-progress-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    const QColor face = Face(bar);
    const QColor hi = bar.palette().color(QPalette::Highlight);
    const int mid = image.height() / 2;
    if (filled == 0) {
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) QCOMPARE(Pixel(image, x, y), face);
      return;
    }
    // Inside the tube: the third lighter tint in the middle, the darker tints at the edges.
    QCOMPARE(Pixel(image, filled / 2, mid), TintKeepingChannels(hi, 3));
    QCOMPARE(Pixel(image, filled / 2, 0), TintKeepingChannels(hi, -1));
    QCOMPARE(Pixel(image, filled / 2, image.height() - 1), TintKeepingChannels(hi, -2));
    // The right end: the second darker tint on the last filled column, then its shadow.
    QCOMPARE(Pixel(image, filled - 1, mid), TintKeepingChannels(hi, -2));
    if (filled + 2 < image.width()) {
      QCOMPARE(Pixel(image, filled + 1, mid), bar.palette().color(QPalette::Dark));
      QCOMPARE(Pixel(image, filled + 2, mid), face);
    }
  }

  // What the screen shows (the window's backing store), not a fresh rendering.
  void progressBarRepaintsForEveryPixelItGains() {
    Stage stage;
    auto* bar = new CBarProgress(&stage.window);
    bar->setGeometry(10, 10, 200, 11);
    bar->setRange(0, 2000);
    stage.Show();
    QScreen* screen = stage.window.screen();
    auto shown = [&](int x) {
      const QImage im = screen->grabWindow(stage.window.winId()).toImage();
      return im.pixelColor(10 + x, 15);
    };
    const QColor face = Face(*bar);
    QTRY_COMPARE(shown(0), face);
    // Each step adds one pixel (10 of 2000 on 200 pixels).
    for (int value = 10; value <= 60; value += 10) {
      bar->setValue(value);
      const int end = value / 10 - 1;
      QTRY_COMPARE(shown(end), TintKeepingChannels(bar->palette().color(QPalette::Highlight), -2));
    }
  }

  void progressBarFollowsAPaletteChange() {
    CBarProgress bar;
    bar.setPalette(TestPalette());
    bar.resize(120, 11);
    bar.setRange(0, 10);
    bar.setValue(5);
    Render(bar);
    bar.setPalette(DarkPalette());
    const QImage image = Render(bar);
    SaveScreenshot(image, QStringLiteral("blockmule-progress-dark"));
    QCOMPARE(Pixel(image, 100, 5), DarkPalette().color(QPalette::Button));
    QCOMPARE(Pixel(image, 30, 5), TintKeepingChannels(DarkPalette().color(QPalette::Highlight), 3));
  }

  void roundButtonFollowsAPaletteChange() {
    Stage stage;
    auto* button = new CRoundButton(&stage.window);
    button->setText(QStringLiteral("Copy"));
    button->setGeometry(10, 10, 41, 41);
    button->Bind();
    stage.Show();
    button->setFocus();
    QTRY_VERIFY(button->hasFocus());
    Render(*button);
    stage.window.setPalette(DarkPalette());
    const QPalette p = DarkPalette();
    const QImage image = Render(*button);
    SaveScreenshot(image, QStringLiteral("blockmule-round-dark"));
    const QPoint c = button->centre();
    const int r = button->radius();
    QCOMPARE(Pixel(image, c.x() + 2, c.y() + r - 8), p.color(QPalette::Button));
    // The focus circle and the text at rest in the button text colour, light on dark.
    QCOMPARE(Pixel(image, c.x(), c.y() - r), p.color(QPalette::ButtonText));
    QCOMPARE(button->textColour(), p.color(QPalette::ButtonText));
    const QPoint top(0, -(r - 1));
    QVERIFY(Near(Pixel(image, c.x(), c.y() + top.y()),
                 Shade(top, p.color(QPalette::Light), p.color(QPalette::Shadow))));
  }

  // ---- link -----------------------------------------------------------------------------------

  void linkTurnsVisitedWhenItOpens() {
    REQUIRE_FONTS();
    Stage stage;
    auto* link = new CLinkLabel(&stage.window);
    link->setText(QStringLiteral("ivan@example.org"));
    link->setGeometry(10, 10, 200, 20);
    link->Bind();
    QStringList opened;
    link->SetOpener([&](const QString& target) {
      opened << target;
      return QString();
    });
    stage.Show();
    QCOMPARE(link->toolTip(), QStringLiteral("Mail me"));
    QCOMPARE(link->target(), QStringLiteral("ivan@example.org"));
    QCOMPARE(link->textColour(), QColor(0, 0, 238));
    QVERIFY(Shows(Render(*link), QColor(0, 0, 238)));
    SaveScreenshot(Render(stage.window).copy(0, 0, 230, 40), QStringLiteral("blockmule-link"));
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, link->height() / 2));
    QCOMPARE(opened, QStringList{QStringLiteral("ivan@example.org")});
    QVERIFY(link->visited());
    QCOMPARE(link->textColour(), QColor(85, 26, 139));
    const QImage visitedImage = Render(*link);
    QVERIFY(Shows(visitedImage, QColor(85, 26, 139)));
    QVERIFY(!Shows(visitedImage, QColor(0, 0, 238)));
    SaveScreenshot(Render(stage.window).copy(0, 0, 230, 40), QStringLiteral("blockmule-link-visited"));
    // A press that ends elsewhere opens nothing.
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(-20, 40));
    QCOMPARE(opened.size(), 1);
  }

  void linkThatCannotOpenSaysWhy() {
    Stage stage;
    auto* link = new CLinkLabel(&stage.window);
    link->setText(QStringLiteral("http://example.org/"));
    link->setGeometry(10, 10, 200, 20);
    link->Bind();
    link->SetOpener([](const QString&) { return HyperlinkErrorText(31); });
    stage.Show();
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      text = box->text();
      icon = box->icon();
      SaveScreenshot(box->grab().toImage(), QStringLiteral("blockmule-link-failed"));
      box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(text, QStringLiteral("Unable to open hyperlink:\n\nThere is no application associated\n"
                                  "with the given filename extension."));
    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY(!link->visited());
    QCOMPARE(link->textColour(), QColor(0, 0, 238));
  }

  void linkTargetAndTextFillEachOther_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QString>("finalTarget");
    QTest::newRow("target from text") << "a@b.c" << "" << "a@b.c" << "a@b.c";
    QTest::newRow("text from target") << "" << "mailto:a@b.c" << "mailto:a@b.c" << "mailto:a@b.c";
    QTest::newRow("both given") << "Write to me" << "mailto:a@b.c" << "Write to me" << "mailto:a@b.c";
    QTest::newRow("markup stays text") << "<b>x</b>" << "" << "<b>x</b>" << "<b>x</b>";
    QTest::newRow("neither") << "" << "" << "" << "";
  }
  void linkTargetAndTextFillEachOther() {
    QFETCH(QString, text);
    QFETCH(QString, target);
    QFETCH(QString, shownText);
    QFETCH(QString, finalTarget);
    CLinkLabel link;
    link.setText(text);
    link.SetTarget(target);
    link.resize(100, 20);
    link.Bind();
    QCOMPARE(link.text(), shownText);
    QCOMPARE(link.target(), finalTarget);
    QCOMPARE(link.textFormat(), Qt::PlainText);
    Render(link);
  }

  void linkFitsItsTextKeepingItsAlignment_data() {
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("keeps");  // which edges stay: l(eft) r(ight) c(entre) t(op) m(iddle)
    QTest::newRow("left top") << int(Qt::AlignLeft | Qt::AlignTop) << "lt";
    QTest::newRow("left middle") << int(Qt::AlignLeft | Qt::AlignVCenter) << "lm";
    QTest::newRow("centred") << int(Qt::AlignHCenter | Qt::AlignVCenter) << "cm";
    QTest::newRow("right top") << int(Qt::AlignRight | Qt::AlignTop) << "rt";
  }
  void linkFitsItsTextKeepingItsAlignment() {
    QFETCH(int, alignment);
    QFETCH(QString, keeps);
    CLinkLabel link;
    link.setText(QStringLiteral("<b>x</b> & 100%"));
    link.setAlignment(Qt::Alignment(alignment));
    const QRect before(20, 30, 300, 41);
    link.setGeometry(before);
    link.Bind();
    QFont underlined = link.font();
    underlined.setUnderline(true);
    const QSize extent = QFontMetrics(underlined).size(0, link.text());
    const QRect after = link.geometry();
    QCOMPARE(after.size(), extent);
    if (keeps.contains('l')) QCOMPARE(after.left(), before.left());
    if (keeps.contains('r')) QCOMPARE(after.right(), before.right());
    if (keeps.contains('c')) QVERIFY(std::abs(after.center().x() - before.center().x()) <= 1);
    if (keeps.contains('t')) QCOMPARE(after.top(), before.top());
    if (keeps.contains('m')) QVERIFY(std::abs(after.center().y() - before.center().y()) <= 1);
    // Not fitted when told so.
    CLinkLabel fixed;
    fixed.setText(QStringLiteral("x"));
    fixed.setGeometry(before);
    fixed.SetFitToText(false);
    fixed.Bind();
    QCOMPARE(fixed.geometry(), before);
  }

  void openerErrorTexts_data() {
    QTest::addColumn<int>("startError");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("text");
    QTest::newRow("opened") << 0 << 0 << QString();
    QTest::newRow("no xdg-open") << int(ENOENT) << 0 << HyperlinkErrorText(31);
    QTest::newRow("not allowed to run it") << int(EACCES) << 0 << HyperlinkErrorText(5);
    QTest::newRow("file missing") << 0 << 2 << QStringLiteral("The specified file was not found.");
    QTest::newRow("tool missing") << 0 << 3 << HyperlinkErrorText(31);
    QTest::newRow("no application") << 0 << 4 << HyperlinkErrorText(31);
    QTest::newRow("syntax") << 0 << 1 << QStringLiteral("Unknown Error (1) occurred.");
  }
  void openerErrorTexts() {
    QFETCH(int, startError);
    QFETCH(int, exitCode);
    QFETCH(QString, text);
    QCOMPARE(DesktopOpenerErrorText(startError, exitCode), text);
  }

  void shellErrorTexts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "The operating system is out\nof memory or resources.";
    QTest::newRow("26") << 26 << "A sharing violation occurred. ";
    QTest::newRow("30") << 30 << "The DDE transaction could not\nbe completed because other DDE "
                                 "transactions\nwere being processed.";
    QTest::newRow("32") << 32 << "The specified dynamic-link library was not found.";
    QTest::newRow("33") << 33 << "Unknown Error (33) occurred.";
    QTest::newRow("1") << 1 << "Unknown Error (1) occurred.";
    QTest::newRow("-7") << -7 << "Unknown Error (-7) occurred.";
  }
  void shellErrorTexts() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(HyperlinkErrorText(code), text);
  }

  void desktopOpenerReportsAMissingFile() {
    REQUIRE_ON_MACHINE(!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty(), "no xdg-open here");
    // The real xdg-open, told of a file that is not there, in its desktop-neutral form (a
    // desktop's own opener answers a missing file as a failed action instead).
    const char* desktopVariables[] = {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
                                      "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                      "MATE_DESKTOP_SESSION_ID"};
    QList<QPair<const char*, QByteArray>> saved;
    for (const char* name : desktopVariables) {
      if (qEnvironmentVariableIsSet(name)) saved.append({name, qgetenv(name)});
      qunsetenv(name);
    }
    const QString error =
        OpenWithDesktop(QDir::tempPath() + QStringLiteral("/no such file \"x\" <b>.htm"));
    for (const auto& [name, value] : saved) qputenv(name, value);
    QCOMPARE(error, QStringLiteral("The specified file was not found."));
  }

  void desktopOpenerWithoutXdgOpen() {
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QDir::tempPath().toUtf8() + "/no-such-folder");
    const QString error = OpenWithDesktop(QStringLiteral("http://example.org/"));
    qputenv("PATH", path);
    QCOMPARE(error, HyperlinkErrorText(31));
  }

  // ---- all of them ----------------------------------------------------------------------------

  void screenReadersKnowEachControl_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::newRow("round Copy") << 0 << "Copy" << int(QAccessible::Button) << "Copy";
    QTest::newRow("hover About") << 1 << "&About" << int(QAccessible::Button) << "About";
    QTest::newRow("fold") << 2 << "More..." << int(QAccessible::Button) << "More...";
    QTest::newRow("progress") << 3 << "" << int(QAccessible::ProgressBar) << "";
    QTest::newRow("link") << 4 << "ivan@example.org" << int(QAccessible::Link) << "ivan@example.org";
    QTest::newRow("link markup") << 4 << "<b>x</b>" << int(QAccessible::Link) << "<b>x</b>";
    QTest::newRow("link with &") << 4 << "http://x.org/?a=1&b=2" << int(QAccessible::Link)
                                 << "http://x.org/?a=1&b=2";
  }
  void screenReadersKnowEachControl() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(int, role);
    QFETCH(QString, name);
    Stage stage;
    QWidget* control = nullptr;
    switch (kind) {
      case 0: {
        auto* b = new CRoundButton(&stage.window);
        b->setText(text);
        b->setGeometry(10, 10, 38, 38);
        b->Bind();
        control = b;
        break;
      }
      case 1: control = new CHoverButton(&stage.window); break;
      case 2: control = new CFoldButton(&stage.window); break;
      case 3: control = new CBarProgress(&stage.window); break;
      case 4: {
        auto* l = new CLinkLabel(&stage.window);
        l->setText(text);
        l->Bind();
        control = l;
        break;
      }
    }
    if (auto* b = qobject_cast<QPushButton*>(control)) b->setText(text);
    stage.Show();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
    QVERIFY(a != nullptr);
    QCOMPARE(int(a->role()), role);
    if (!name.isEmpty()) QCOMPARE(a->text(QAccessible::Name), name);
    if (kind == 4) {
      QCOMPARE(a->text(QAccessible::Value), text);
      QVERIFY(a->actionInterface() != nullptr);
      QVERIFY(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
  }

  void linkOpensThroughItsAccessiblePressAction() {
    CLinkLabel link;
    link.setText(QStringLiteral("a@b.c"));
    link.Bind();
    int opened = 0;
    link.SetOpener([&](const QString&) {
      ++opened;
      return QString();
    });
    QAccessible::queryAccessibleInterface(&link)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(opened, 1);
    QVERIFY(link.visited());
  }

  void tinyAndDisabledControlsDrawWithoutHarm_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("0x0") << QSize(0, 0);
    QTest::newRow("1x1") << QSize(1, 1);
    QTest::newRow("1x30") << QSize(1, 30);
    QTest::newRow("30x1") << QSize(30, 1);
    QTest::newRow("3x3") << QSize(3, 3);
  }
  // Drawn at sizes down to nothing, enabled or not: no painter complains (a paint device of no
  // size, a negative rectangle), the picture is the control's size, the round button's circle
  // stays inside the control, and the full bar is filled to its right edge.
  void tinyAndDisabledControlsDrawWithoutHarm() {
    QFETCH(QSize, size);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    for (const bool enabled : {true, false}) {
      CHoverButton hover;
      CRoundButton round;
      CFoldButton fold;
      CBarProgress bar;
      CLinkLabel link;
      hover.setText(QStringLiteral("<b>x</b>"));
      round.setText(QString());
      fold.setText(QStringLiteral("More..."));
      bar.setRange(0, INT_MAX);
      bar.setValue(INT_MAX);
      link.setText(QString());
      for (QWidget* w : std::initializer_list<QWidget*>{&hover, &round, &fold, &bar, &link}) {
        w->resize(size);
        w->setEnabled(enabled);
      }
      round.Bind();
      fold.Bind();
      link.SetFitToText(false);
      link.Bind();
      round.setDown(true);
      fold.setDown(true);
      for (QWidget* w : std::initializer_list<QWidget*>{&hover, &round, &fold, &bar, &link}) {
        const QImage image = Render(*w);
        if (!w->size().isEmpty()) QCOMPARE(image.size(), w->size());
      }
      QVERIFY(QRect(QPoint(0, 0), round.size().expandedTo(QSize(1, 1))).contains(round.mask().boundingRect()));
      if (!size.isEmpty()) {
        const QImage full = Render(bar);
        QVERIFY2(full.pixelColor(size.width() - 1, size.height() / 2) != Face(bar),
                 qPrintable(Describe(full.pixelColor(size.width() - 1, size.height() / 2))));
      }
    }
  }

  // Every control in its states, light and dark, for a person to look at.
  void screenshotsOfEveryControl() {
    for (const bool dark : {false, true}) {
      QWidget sheet;
      sheet.setPalette(dark ? DarkPalette() : TestPalette());
      sheet.setAutoFillBackground(true);
      sheet.resize(420, 200);
      auto place = [&](QWidget* w, QRect r) {
        w->setParent(&sheet);
        w->setGeometry(r);
      };
      auto* hover = new CHoverButton;
      hover->setText(QStringLiteral("Select Source"));
      place(hover, QRect(5, 5, 100, 25));
      auto* hoverHot = new CHoverButton;
      hoverHot->setText(QStringLiteral("Select Destination"));
      place(hoverHot, QRect(110, 5, 120, 25));
      auto* hoverOff = new CHoverButton;
      hoverOff->setText(QStringLiteral("<b>x</b>"));
      hoverOff->setEnabled(false);
      place(hoverOff, QRect(235, 5, 80, 25));
      auto* hoverDown = new CHoverButton;
      hoverDown->setText(QStringLiteral("About"));
      hoverDown->setDown(true);
      place(hoverDown, QRect(320, 5, 90, 25));

      const char* roundTexts[] = {"Copy", "Stop", "OK", "Copy"};
      CRoundButton* rounds[4];
      for (int i = 0; i < 4; ++i) {
        rounds[i] = new CRoundButton;
        rounds[i]->setText(QString::fromLatin1(roundTexts[i]));
        place(rounds[i], QRect(5 + i * 50, 40, i == 3 ? 70 : 41, 41));
        rounds[i]->Bind();
      }
      rounds[1]->setDown(true);
      rounds[2]->setEnabled(false);

      auto* fold = new CFoldButton;
      fold->setText(QStringLiteral("More..."));
      place(fold, QRect(220, 45, 60, 17));
      fold->Bind();
      auto* unfolded = new CFoldButton;
      unfolded->setText(QStringLiteral("More..."));
      unfolded->setUnfolded(true);
      place(unfolded, QRect(300, 45, 60, 17));
      unfolded->Bind();
      auto* foldOff = new CFoldButton;
      foldOff->setText(QStringLiteral("More..."));
      foldOff->setEnabled(false);
      place(foldOff, QRect(220, 67, 60, 17));
      foldOff->Bind();

      const int values[] = {0, 37, 100};
      for (int i = 0; i < 3; ++i) {
        auto* bar = new CBarProgress;
        bar->setRange(0, 100);
        bar->setValue(values[i]);
        place(bar, QRect(5, 95 + i * 16, 400, 11));
      }
      auto* link = new CLinkLabel;
      link->setText(QStringLiteral("ivan@example.org"));
      place(link, QRect(5, 150, 200, 20));
      link->Bind();
      auto* visited = new CLinkLabel;
      visited->setText(QStringLiteral("http://example.org/blockmule"));
      visited->SetVisited(true);
      place(visited, QRect(5, 172, 250, 20));
      visited->Bind();

      sheet.show();
      QVERIFY(QTest::qWaitForWindowExposed(&sheet));
      QTest::mouseMove(sheet.windowHandle(), QPoint(2, 195));
      QTest::mouseMove(sheet.windowHandle(), hoverHot->mapToParent(QPoint(60, 12)));
      QTRY_VERIFY(hoverHot->hot());
      rounds[3]->setFocus();
      QTRY_VERIFY(rounds[3]->hasFocus());
      SaveScreenshot(Render(sheet), dark ? QStringLiteral("blockmule-controls-dark")
                                         : QStringLiteral("blockmule-controls"));
    }
  }
};

QTEST_MAIN(BlockmuleControlsTest)
#include "BlockmuleControlsTest.moc"

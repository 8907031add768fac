#pragma once
// Drawing pieces the hand-drawn controls share: the system colours as the palette gives them,
// pixel-exact circles and dotted outlines, embossed (disabled) text.

#include <QColor>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <functional>

class QPainter;
class QRegion;

namespace lan::blockmule {

// The Windows system colours the controls are drawn in, taken from the palette of the moment
// (the same pairing Qt's own Windows theme uses in the other direction).
struct SystemColours {
  QColor buttonFace;       // Button
  QColor buttonHighlight;  // Light
  QColor light3d;          // Midlight
  QColor buttonShadow;     // Dark
  QColor darkShadow;       // Shadow
  QColor windowFrame;      // WindowText
  QColor selection;        // Highlight
  // What the controls draw "black" (the focus marks, the text at rest): the button text colour,
  // black in a light scheme and light in a dark one.
  QColor buttonText;       // ButtonText
};
SystemColours ColoursOf(const QPalette& palette);

// Calls `plot` for every pixel of the circle of `radius` around `centre` (midpoint method, eight
// symmetric pixels per step; a pixel shared by two octants may come twice). `step` is the
// step's number, for dotted circles.
void ForEachCirclePixel(QPoint centre, int radius,
                        const std::function<void(QPoint pixel, int step)>& plot);
// The pixels inside and on that circle, row by row.
QRegion CircleRegion(QPoint centre, int radius);

// One pixel.
void PlotPixel(QPainter& painter, QPoint pixel, const QColor& colour);
// A dotted rectangle outline (every other pixel), as a focus rectangle.
void DrawDottedRect(QPainter& painter, const QRect& rect, const QColor& colour);
// A one-pixel rectangle outline.
void DrawOutline(QPainter& painter, const QRect& rect, const QColor& colour);

// The push-button frame: raised (light at the upper left, dark at the lower right), or pressed
// (a dark shadow rectangle with a button shadow one inside). Returns the inside of the frame.
QRect DrawPushFrame(QPainter& painter, const QRect& rect, bool pressed, const SystemColours& colours);

// Text as a disabled control shows it: a light copy one pixel right and down under a shadow one.
void DrawEmbossedText(QPainter& painter, const QRect& rect, int flags, const QString& text,
                      const SystemColours& colours);

}  // namespace lan::blockmule

// svg-to-png: renders an SVG icon into a square PNG of the given size, so that the PNG icons the
// desktop still asks for are made from the SVG sources at build time.
//   svg-to-png SOURCE.svg SIZE OUT.png

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Only what the SVG reader says is worth showing; the platform's start-up notes are not.
void SvgMessagesOnly(QtMsgType, const QMessageLogContext& context, const QString& message) {
  if (context.category != nullptr && std::strcmp(context.category, "qt.svg") == 0) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: svg-to-png SOURCE.svg SIZE OUT.png\n");
    return 2;
  }
  char* end = nullptr;
  const long size = std::strtol(argv[2], &end, 10);
  if (*end != '\0' || size < 1 || size > 4096) {
    std::fprintf(stderr, "svg-to-png: size must be 1 to 4096, not %s\n", argv[2]);
    return 2;
  }
  // No window system is needed to paint into an image.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(SvgMessagesOnly);
  QGuiApplication app(argc, argv);
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "svg-to-png: %s is not a readable SVG picture\n", argv[1]);
    return 1;
  }
  QImage image(static_cast<int>(size), static_cast<int>(size), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
  }
  if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "svg-to-png: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}

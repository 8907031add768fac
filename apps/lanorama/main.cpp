// Lanorama will list the computers of the network and search their shares. Until its search
// window exists, this program says so, and shows the saying in a window where a display is.

#include <QApplication>
#include <QLabel>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const kAbout =
    "Lanorama - LAN File Search and Copy.\n"
    "The search window is not built yet; the shared layer (text, CRC-32, paths,\n"
    "local and SMB files, clock, settings) and its tests are in place.";

bool HaveDisplay() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
         std::getenv("QT_QPA_PLATFORM") != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::puts(kAbout);
  if (!HaveDisplay()) return 0;
  QApplication app(argc, argv);
  QLabel label(QString::fromUtf8(kAbout));
  label.setWindowTitle(QStringLiteral("Lanorama"));
  label.setMargin(24);
  label.show();
  if (qEnvironmentVariable("QT_QPA_PLATFORM") == QStringLiteral("offscreen")) return 0;
  return app.exec();
}

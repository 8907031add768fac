#include "blockmule/ui/controls/HyperlinkErrors.h"

namespace lan::blockmule {

QString HyperlinkErrorText(int code) {
  return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
}

QString DesktopOpenerErrorText(int startError, int exitCode) {
  return HyperlinkErrorText(startError != 0 ? startError : exitCode);
}

QString OpenWithDesktop(const QString&) { return {}; }

}  // namespace lan::blockmule

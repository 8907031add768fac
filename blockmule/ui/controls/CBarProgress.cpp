#include "blockmule/ui/controls/CBarProgress.h"

namespace lan::blockmule {

CBarProgress::CBarProgress(QWidget* parent) : QProgressBar(parent) {}

}  // namespace lan::blockmule

#include "ui/DialogTemplate.h"

namespace lan::ui {

QString ControlName(int id) { return QString::number(id); }

}  // namespace lan::ui

#include "ui/AccessibleNames.h"

#include <QWidget>

namespace lan::ui {

MenuText SplitMenuText(const QString& written) {
  const qsizetype tab = written.indexOf(QLatin1Char('\t'));
  if (tab < 0) return {written, {}};
  return {written.left(tab), written.mid(tab + 1)};
}

QString PlainText(const QString& text) {
  const QString shown = text.section(QLatin1Char('\t'), 0, 0);
  QString out;
  out.reserve(shown.size());
  for (qsizetype i = 0; i < shown.size(); ++i) {
    // "&x" is x with its mnemonic mark; "&&" is one ampersand; a trailing "&" stays.
    if (shown[i] == QLatin1Char('&') && i + 1 < shown.size()) ++i;
    out += shown[i];
  }
  return out.trimmed();
}

void NameControl(QWidget* control, const QString& text) {
  if (control != nullptr && control->accessibleName().isEmpty()) {
    control->setAccessibleName(PlainText(text));
  }
}

}  // namespace lan::ui

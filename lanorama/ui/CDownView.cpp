#include "lanorama/ui/CDownView.h"

#include <QHeaderView>
#include <QPainter>

namespace lan::lanorama {

CDownView::CDownView(bool gridLines, QWidget* parent) : QTableView(parent), model_(0, 4) {
  setObjectName(QStringLiteral("CDownView"));
  setAccessibleName(QStringLiteral("Download"));
  // What the empty list paints, for those who do not see it.
  setAccessibleDescription(QStringLiteral("Nothing to Copy"));
  const struct { const char* header; int width; } columns[] = {
      {"File Name", 160}, {"%", 40}, {"Speed", 80}, {"Destination", 180}};
  for (int i = 0; i < 4; ++i) {
    model_.setHorizontalHeaderItem(i, new QStandardItem(QString::fromUtf8(columns[i].header)));
  }
  setModel(&model_);
  for (int i = 0; i < 4; ++i) setColumnWidth(i, columns[i].width);
  setShowGrid(gridLines);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  verticalHeader()->hide();
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CDownView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(viewport()->rect().adjusted(0, 5, 0, 0),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("Nothing to Copy"));
}

}  // namespace lan::lanorama

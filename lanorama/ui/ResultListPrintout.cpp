#include "lanorama/ui/ResultListPrintout.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <QTextLayout>
#include <algorithm>
#include <numeric>

namespace lan::lanorama {

namespace {

const char* const kPageText = "Page %1 of %2";

// A cell's text laid out in `width`, wrapped at word boundaries or, for a long path, anywhere.
QTextLayout* LayOut(QTextLayout& layout, qreal width, Qt::Alignment alignment) {
  QTextOption option(alignment);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  return &layout;
}

}  // namespace

struct ResultListPrintout::Layout {
  QRectF area;                 // the printable part of a page, from (0, 0), in device pixels
  std::vector<qreal> widths;   // per column, in device pixels
  qreal padding = 0;
  qreal lineHeight = 0;
  qreal headerHeight = 0;
  qreal footerHeight = 0;
  std::vector<qreal> rowHeights;
  std::vector<std::pair<int, int>> pages;  // first row, end row
};

ResultListPrintout::ResultListPrintout(const QTableView& view) : view_(view), font_(view.font()) {
  const QHeaderView* header = view.horizontalHeader();
  const QAbstractItemModel* model = view.model();
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (logical < 0 || header->isSectionHidden(logical) || header->sectionSize(logical) <= 0) continue;
    Column column;
    column.logical = logical;
    column.header = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    column.width = header->sectionSize(logical);
    const QVariant alignment = model->index(0, logical).data(Qt::TextAlignmentRole);
    const Qt::Alignment given = alignment.canConvert<Qt::Alignment>() ? alignment.value<Qt::Alignment>()
                                                                      : Qt::Alignment(alignment.toInt());
    column.alignment = alignment.isValid() ? given & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
    columns_.push_back(column);
  }
  // A font sized in pixels would come out as tiny as a pixel of the printer.
  if (font_.pointSizeF() <= 0) font_.setPointSizeF(font_.pixelSize() * 72.0 / std::max(1, view.logicalDpiY()));
  grid_ = view.showGrid();
}

ResultListPrintout::Layout ResultListPrintout::MakeLayout(QPrinter& printer) const {
  Layout layout;
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  layout.area = QRectF(0, 0, page.width(), page.height());
  const QFontMetricsF metrics(font_, &printer);
  layout.lineHeight = metrics.height();
  layout.padding = std::max<qreal>(1, printer.logicalDpiX() / 48.0);  // half a millimetre
  layout.headerHeight = layout.lineHeight + 2 * layout.padding;
  layout.footerHeight = layout.lineHeight + 2 * layout.padding;

  // The view's widths at the paper's resolution, all narrowed alike when they do not fit.
  qreal viewWidth = 0;
  for (const Column& column : columns_) viewWidth += column.width;
  qreal scale = qreal(printer.logicalDpiX()) / std::max(1, view_.logicalDpiX());
  if (viewWidth * scale > layout.area.width() && viewWidth > 0) scale = layout.area.width() / viewWidth;
  for (const Column& column : columns_) layout.widths.push_back(column.width * scale);

  const qreal body = std::max(layout.lineHeight, layout.area.height() - layout.headerHeight - layout.footerHeight);
  const QAbstractItemModel* model = view_.model();
  const int rows = model->rowCount();
  layout.rowHeights.reserve(static_cast<size_t>(rows));
  int first = 0;
  qreal used = 0;
  for (int row = 0; row < rows; ++row) {
    qreal height = layout.lineHeight;
    for (size_t c = 0; c < columns_.size(); ++c) {
      const QString text = model->index(row, columns_[c].logical).data().toString();
      const qreal room = std::max<qreal>(1, layout.widths[c] - 2 * layout.padding);
      if (metrics.horizontalAdvance(text) <= room) continue;  // one line, the usual case
      QTextLayout cell(text, font_, &printer);
      height = std::max(height, LayOut(cell, room, columns_[c].alignment)->boundingRect().height());
    }
    // A row taller than a page is cut at the page's foot.
    height = std::min(height + 2 * layout.padding, body);
    layout.rowHeights.push_back(height);
    if (used + height > body && row > first) {
      layout.pages.emplace_back(first, row);
      first = row;
      used = 0;
    }
    used += height;
  }
  layout.pages.emplace_back(first, rows);  // the last page; an empty list prints its header row
  return layout;
}

int ResultListPrintout::PageCount(QPrinter& printer) const {
  return static_cast<int>(MakeLayout(printer).pages.size());
}

int ResultListPrintout::Print(QPrinter& printer) const {
  const Layout layout = MakeLayout(printer);
  const int total = static_cast<int>(layout.pages.size());
  int from = 1, to = total;
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    from = printer.fromPage();
    to = printer.toPage() > 0 ? std::min(total, printer.toPage()) : total;
  }
  std::vector<int> order;
  for (int page = from; page <= to; ++page) order.push_back(page);
  if (printer.pageOrder() == QPrinter::LastPageFirst) std::reverse(order.begin(), order.end());
  if (order.empty()) return 0;

  QPainter painter;
  if (!painter.begin(&printer)) return -1;
  painter.setFont(font_);
  QFont bold = font_;
  bold.setBold(true);
  const QAbstractItemModel* model = view_.model();
  const QPen rule(QColor(0, 0, 0), std::max<qreal>(1, printer.logicalDpiX() / 150.0));
  const QPen grid(QColor(160, 160, 160), std::max<qreal>(1, printer.logicalDpiX() / 300.0));
  const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
  int painted = 0;
  for (int copy = 0; copy < copies; ++copy) {
    for (int page : order) {
      if (painted > 0 && !printer.newPage()) return painted;
      const auto [first, end] = layout.pages[static_cast<size_t>(page - 1)];
      const qreal tableWidth = std::accumulate(layout.widths.begin(), layout.widths.end(), qreal(0));

      // The header row.
      painter.fillRect(QRectF(0, 0, tableWidth, layout.headerHeight), QColor(235, 235, 235));
      painter.setFont(bold);
      qreal x = 0;
      for (size_t c = 0; c < columns_.size(); ++c) {
        const QRectF cell(x + layout.padding, layout.padding, layout.widths[c] - 2 * layout.padding, layout.lineHeight);
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(bold, &printer).elidedText(columns_[c].header, Qt::ElideRight, cell.width()));
        x += layout.widths[c];
      }
      painter.setPen(rule);
      painter.drawLine(QPointF(0, layout.headerHeight), QPointF(tableWidth, layout.headerHeight));
      painter.setFont(font_);

      // The rows.
      qreal y = layout.headerHeight;
      for (int row = first; row < end; ++row) {
        const qreal height = layout.rowHeights[static_cast<size_t>(row)];
        x = 0;
        painter.setPen(QColor(0, 0, 0));
        for (size_t c = 0; c < columns_.size(); ++c) {
          const QString text = model->index(row, columns_[c].logical).data().toString();
          const QRectF cell(x + layout.padding, y + layout.padding, std::max<qreal>(1, layout.widths[c] - 2 * layout.padding),
                            height - 2 * layout.padding);
          painter.save();
          painter.setClipRect(QRectF(x, y, layout.widths[c], height));
          if (QFontMetricsF(font_, &printer).horizontalAdvance(text) <= cell.width()) {
            painter.drawText(cell, Qt::Alignment(columns_[c].alignment) | Qt::AlignTop | Qt::TextSingleLine, text);
          } else {
            QTextLayout wrapped(text, font_, &printer);
            LayOut(wrapped, cell.width(), columns_[c].alignment)->draw(&painter, cell.topLeft());
          }
          painter.restore();
          x += layout.widths[c];
        }
        y += height;
        if (grid_) {
          painter.setPen(grid);
          painter.drawLine(QPointF(0, y), QPointF(tableWidth, y));
        }
      }

      // The foot.
      painter.setPen(QColor(0, 0, 0));
      const QRectF foot(0, layout.area.height() - layout.footerHeight, layout.area.width(), layout.footerHeight);
      painter.drawText(foot, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                       QString::fromUtf8(kPageText).arg(page).arg(total));
      ++painted;
    }
  }
  painter.end();
  return painted;
}

}  // namespace lan::lanorama

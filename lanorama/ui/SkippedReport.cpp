#include "lanorama/ui/SkippedReport.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/text/Text.h"

namespace lan::lanorama {

namespace {

constexpr int kHostsNamed = 12;  // in the tooltip; the rest are counted

QString Shown(const std::string& name) { return QString::fromStdString(OneLineText(name)); }

QString Counted(qsizetype n, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

}  // namespace

QString SkippedNotice(const std::vector<SkippedPlace>& skipped) {
  QSet<QString> hosts;
  qsizetype shares = 0;
  for (const SkippedPlace& place : skipped) {
    if (place.share.empty()) hosts.insert(QString::fromStdString(place.host));
  }
  for (const SkippedPlace& place : skipped) {
    // A share of a host that was skipped whole is counted with its host.
    if (!place.share.empty() && !hosts.contains(QString::fromStdString(place.host))) ++shares;
  }
  QStringList parts;
  if (!hosts.isEmpty()) parts << Counted(hosts.size(), "host", "hosts");
  if (shares > 0) parts << Counted(shares, "share", "shares");
  if (parts.isEmpty()) return {};
  return parts.join(QStringLiteral(", ")) + QStringLiteral(" not searched \u2014 details");
}

QString RunningHostsText(const std::vector<std::string>& hosts) {
  if (hosts.empty()) return {};
  QStringList names;
  for (size_t i = 0; i < hosts.size() && i < static_cast<size_t>(kHostsNamed); ++i) {
    names << QStringLiteral("\\\\") + Shown(hosts[i]);
  }
  QString text = QStringLiteral("Still searching: ") + names.join(QStringLiteral(", "));
  if (hosts.size() > static_cast<size_t>(kHostsNamed)) {
    text += QStringLiteral(" and %1 more").arg(hosts.size() - static_cast<size_t>(kHostsNamed));
  }
  return text;
}

QString RunningHostsTip(const std::vector<std::string>& hosts) {
  if (hosts.empty()) return {};
  QStringList lines{QStringLiteral("Still searching:")};
  for (size_t i = 0; i < hosts.size() && i < static_cast<size_t>(kHostsNamed); ++i) {
    lines << (QStringLiteral("\\\\") + Shown(hosts[i])).toHtmlEscaped();
  }
  if (hosts.size() > static_cast<size_t>(kHostsNamed)) {
    lines << QStringLiteral("and %1 more").arg(hosts.size() - static_cast<size_t>(kHostsNamed));
  }
  return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(lines.join(QStringLiteral("<br>")));
}

SkippedReport::SkippedReport(const std::vector<SkippedPlace>& skipped, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Not Searched"));
  setAccessibleName(windowTitle());
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(QStringLiteral("The last search could not search these hosts and shares. "
                                          "Their files are missing from the list."));
  intro->setWordWrap(true);
  layout->addWidget(intro);
  auto* places = new QTreeWidget;
  places->setObjectName(QStringLiteral("skipped places"));
  places->setAccessibleName(QStringLiteral("Hosts and shares not searched"));
  places->setRootIsDecorated(false);
  places->setHeaderLabels({QStringLiteral("Host"), QStringLiteral("Share"), QStringLiteral("Why")});
  for (const SkippedPlace& place : skipped) {
    // Item texts are plain text: a name holding markup shows as it is.
    auto* row = new QTreeWidgetItem(places, {QStringLiteral("\\\\") + Shown(place.host),
                                             place.share.empty() ? QStringLiteral("(all)") : Shown(place.share),
                                             Shown(place.reason)});
    for (int column = 0; column < 3; ++column) row->setToolTip(column, row->text(column).toHtmlEscaped());
  }
  // Long names are shortened in the middle (whole in their tooltips): the reason stays in view.
  places->setTextElideMode(Qt::ElideMiddle);
  places->header()->setStretchLastSection(true);
  for (int column = 0; column < 2; ++column) {
    places->resizeColumnToContents(column);
    places->setColumnWidth(column, std::min(places->columnWidth(column), 180));
  }
  if (places->topLevelItemCount() > 0) places->setCurrentItem(places->topLevelItem(0));
  layout->addWidget(places);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(640, 300);
}

}  // namespace lan::lanorama

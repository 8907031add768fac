#pragma once
// What a search could not search: the status bar's notice ("2 hosts not searched — details")
// and the small report it opens, one row per host or share with the reason.

#include <QDialog>
#include <QString>
#include <vector>

#include "lanorama/engine/SkippedPlace.h"

namespace lan::lanorama {

// The notice's text; empty when nothing was skipped.
QString SkippedNotice(const std::vector<SkippedPlace>& skipped);

// The text that names the hosts still being searched (plain text), and that text as a tooltip:
// one host a line, never broken inside a name.
QString RunningHostsText(const std::vector<std::string>& hosts);
QString RunningHostsTip(const std::vector<std::string>& hosts);

class SkippedReport : public QDialog {
  Q_OBJECT
 public:
  SkippedReport(const std::vector<SkippedPlace>& skipped, QWidget* parent = nullptr);
};

}  // namespace lan::lanorama

#include "blockmule/ui/controls/CLinkLabel.h"

namespace lan::blockmule {

CLinkLabel::CLinkLabel(QWidget* parent) : QLabel(parent) {}

void CLinkLabel::Bind() {}
void CLinkLabel::SetTarget(const QString& target) { target_ = target; }
QString CLinkLabel::target() const { return target_; }
void CLinkLabel::SetLinkColour(QColor colour) { linkColour_ = colour; }
void CLinkLabel::SetVisitedColour(QColor colour) { visitedColour_ = colour; }
void CLinkLabel::SetVisited(bool visited) { visited_ = visited; }
bool CLinkLabel::visited() const { return visited_; }
void CLinkLabel::SetUnderline(bool underline) { underline_ = underline; }
void CLinkLabel::SetFitToText(bool fit) { fitToText_ = fit; }
void CLinkLabel::SetLinkCursor(const QCursor& cursor) { setCursor(cursor); }
void CLinkLabel::SetOpener(Opener opener) { opener_ = std::move(opener); }

}  // namespace lan::blockmule

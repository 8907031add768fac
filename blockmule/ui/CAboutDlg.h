#pragma once
// The About box, template 100: the program icon, the version, the program's purpose in
// Russian, the release date, a credits line, two links (1040, 1041) in a group box and a round
// OK. OK, Cancel (Escape) and closing all end it. One at a time: the window asks IsOpen() before
// opening it from the About button or the tray menu.

#include "ui/TemplateDialog.h"

namespace lan::blockmule {

class CLinkLabel;
class CRoundButton;

class CAboutDlg : public ui::TemplateDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 100;
  static constexpr int kIconId = 1050;
  static constexpr int kVersionId = 1051;
  static constexpr int kPurposeId = 1052;
  static constexpr int kReleaseId = 1053;
  static constexpr int kCreditsId = 1054;
  static constexpr int kLinksGroupId = 1055;
  static constexpr int kMailLinkId = 1040;
  static constexpr int kHomeLinkId = 1041;

  explicit CAboutDlg(QWidget* parent = nullptr);
  ~CAboutDlg() override;

  static const ui::DialogTemplate& Template();

  // Whether an About box is open now (anywhere in the program).
  static bool IsOpen();
  // Opens one modally unless one is open already; returns false then.
  static bool Run(QWidget* parent);

  CLinkLabel* mailLink() const { return mailLink_; }
  CLinkLabel* homeLink() const { return homeLink_; }
  CRoundButton* okButton() const { return ok_; }

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void PlaceLinksInTheirGroup();

  CLinkLabel* mailLink_ = nullptr;
  CLinkLabel* homeLink_ = nullptr;
  CRoundButton* ok_ = nullptr;
};

}  // namespace lan::blockmule

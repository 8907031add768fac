#pragma once
// The search window's small dialogs, declared as templates.

#include "ui/DialogTemplate.h"

class QWidget;

namespace lan::lanorama {

enum DialogId { IDD_ABOUTBOX = 100, IDD_OPTIONS = 132, IDC_ABOUT_ICON = 1010,
                IDC_ABOUT_VERSION = 1011, IDC_ABOUT_CREDIT1 = 1012, IDC_ABOUT_CREDIT2 = 1013 };

const ui::DialogTemplate& AboutBoxTemplate();

// Modal; return when closed. Options: COptionsDialog.
void RunAboutBox(QWidget* parent);

}  // namespace lan::lanorama

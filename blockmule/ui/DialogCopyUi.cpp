#include "blockmule/ui/DialogCopyUi.h"

#include <QApplication>
#include <QThread>
#include <chrono>

#include "blockmule/ui/CBlockmuleDlg.h"
#include "ui/MessageBox.h"

namespace lan::blockmule {

namespace {

// A question may stand until the user comes back to the machine.
constexpr std::chrono::hours kAnswerWait(24 * 365);

QMessageBox::Icon BoxIcon(Icon icon) {
  switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Stop: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

bool OnGuiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

}  // namespace

DialogCopyUi::DialogCopyUi(CBlockmuleDlg& dialog) : dialog_(&dialog), call_(&dialog) {}

void DialogCopyUi::OnWindow(std::function<void(CBlockmuleDlg&)> work) {
  call_.CallAndWait(
      [this, dialog = dialog_, work = std::move(work)] {
        ShowDisplay();
        if (dialog) work(*dialog);
      },
      kAnswerWait);
}

void DialogCopyUi::Change(const std::function<void(Display&)>& change) {
  bool book = false;
  {
    std::lock_guard lock(displayMutex_);
    change(display_);
    book = !display_.scheduled;
    display_.scheduled = true;
  }
  if (OnGuiThread()) {
    ShowDisplay();
  } else if (book) {
    // Dropped once the window is gone (this port goes with it).
    call_.Post([this] { ShowDisplay(); });
  }
}

void DialogCopyUi::ShowDisplay() {
  Display shown;
  {
    std::lock_guard lock(displayMutex_);
    std::swap(shown, display_);
  }
  CBlockmuleDlg* d = dialog_;
  if (d == nullptr) return;
  if (shown.caption) d->SetCaption(*shown.caption);
  for (const auto& [id, text] : shown.texts) d->SetStaticText(id, text);
  for (const auto& [bar, position] : shown.bars) d->SetProgress(bar, position);
  d->ShowRate();
}

void DialogCopyUi::ProgramMessage(const std::string& text, Icon icon) {
  OnWindow([text = QString::fromStdString(text), icon](CBlockmuleDlg& d) {
    ui::ShowMessageBox(&d, text, QApplication::applicationName(), ui::Buttons::Ok, BoxIcon(icon));
  });
}

void DialogCopyUi::WindowMessage(const std::string& text, const std::string& caption, Icon icon) {
  OnWindow([text = QString::fromStdString(text), caption = QString::fromStdString(caption),
            icon](CBlockmuleDlg& d) {
    // An empty caption would become the program's name; the box names what it is about.
    ui::ShowMessageBox(&d, text, caption.isEmpty() ? QStringLiteral(" ") : caption, ui::Buttons::Ok,
                       BoxIcon(icon));
  });
}

bool DialogCopyUi::AskYesNo(const std::string& text, const std::string& caption) {
  // Written on the window's thread, read here once the call has returned (or was dropped: No).
  auto yes = std::make_shared<std::atomic<bool>>(false);
  OnWindow([text = QString::fromStdString(text), caption = QString::fromStdString(caption),
            yes](CBlockmuleDlg& d) {
    *yes = ui::ShowMessageBox(&d, text, caption, ui::Buttons::YesNoInRussian, QMessageBox::Question) ==
           QMessageBox::Yes;
  });
  return *yes;
}

void DialogCopyUi::SetCaption(const std::string& caption) {
  Change([caption = QString::fromStdString(caption)](Display& d) { d.caption = caption; });
}

void DialogCopyUi::SetStaticText(int id, const std::string& text) {
  Change([id, text = QString::fromStdString(text)](Display& d) { d.texts[id] = text; });
}

void DialogCopyUi::SetProgress(int bar, int position) {
  Change([bar, position](Display& d) { d.bars[bar] = position; });
}

void DialogCopyUi::BringToFront() {
  OnWindow([](CBlockmuleDlg& d) { d.BringToFront(); });
}

void DialogCopyUi::RemoveTrayIcon() {
  OnWindow([](CBlockmuleDlg& d) { d.RemoveTrayIcon(); });
}

void DialogCopyUi::Beep() {
  OnWindow([](CBlockmuleDlg&) { QApplication::beep(); });
}

void DialogCopyUi::PumpPendingMessages() {
  // Only the window's own thread has a queue to pump; the worker's calls come through it.
  if (OnGuiThread()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

void DialogCopyUi::SetCopyRunning(bool running) {
  OnWindow([running](CBlockmuleDlg& d) { d.SetCopyRunning(running); });
}

}  // namespace lan::blockmule

#pragma once
// Why a hyperlink could not be opened, as the message box says it.

#include <QString>

namespace lan::blockmule {

// The text for an error code of the Windows shell's "open" (the codes below 32 it returns on
// failure); "Unknown Error (%d) occurred." for any other.
QString HyperlinkErrorText(int code);

// The text for a failed start of the desktop's opener on Linux: `startError` is the errno that
// kept xdg-open from starting (0 when it ran), `exitCode` its exit status.
QString DesktopOpenerErrorText(int startError, int exitCode);

// Opens `target` with the desktop's default handler and waits for the opener's verdict: an empty
// string on success, else the error text.
QString OpenWithDesktop(const QString& target);

}  // namespace lan::blockmule

#pragma once
// The text the log box starts with: a banner with the build's date and time, then how to use the
// program, in Russian.

#include <QString>

namespace lan::fetchwise {

// "      ***   Fetchwise by Sorrelby, build Jul 11 2000, 00:56:03   ***"
QString BannerLine();

// The banner and the help, every line ending in "\r\n".
QString HelpText();

}  // namespace lan::fetchwise

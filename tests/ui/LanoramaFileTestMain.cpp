// The tests of the search window's file commands (Save, Print, the recent files), one after
// another in one program.

#include <QApplication>

int RunExportDialogTest(int argc, char** argv);
int RunPrintTest(int argc, char** argv);
int RunRecentFilesTest(int argc, char** argv);

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("QV"));
  QApplication::setApplicationName(QStringLiteral("Lanorama"));
  int failures = 0;
  for (auto run : {RunExportDialogTest, RunPrintTest, RunRecentFilesTest}) failures += run(argc, argv);
  return failures == 0 ? 0 : 1;
}

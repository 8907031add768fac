// The ui layer's test classes, one after another in one program.

#include <QApplication>

int RunAccessibleNamesTest(int argc, char** argv);
int RunDialogTemplateTest(int argc, char** argv);
int RunMessageBoxTest(int argc, char** argv);
int RunQSettingsStoreTest(int argc, char** argv);
int RunGuiThreadCallTest(int argc, char** argv);
int RunDesktopProgressTest(int argc, char** argv);
int RunCredentialsDialogTest(int argc, char** argv);
int RunNetworkPathDialogTest(int argc, char** argv);

int main(int argc, char** argv) {
  // The settings tests need their own configuration folder before anything reads it.
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lanorama"));
  int failures = 0;
  for (auto run : {RunAccessibleNamesTest, RunDialogTemplateTest, RunMessageBoxTest,
                   RunQSettingsStoreTest, RunGuiThreadCallTest,
                   RunDesktopProgressTest, RunCredentialsDialogTest,
                   RunNetworkPathDialogTest}) {
    failures += run(argc, argv);
  }
  return failures == 0 ? 0 : 1;
}

// The search window's test classes, one after another in one program.

#include <QApplication>

int RunMainFrameTest(int argc, char** argv);
int RunWindowSettingsTest(int argc, char** argv);
int RunResultListTest(int argc, char** argv);
int RunFindInListTest(int argc, char** argv);
int RunCopierLaunchTest(int argc, char** argv);
int RunCommandLineTest(int argc, char** argv);
int RunPanScrollTest(int argc, char** argv);
int RunSizeColumnTest(int argc, char** argv);
int RunFrameAccessTest(int argc, char** argv);
int RunSearchStopTest(int argc, char** argv);

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("QV"));
  QApplication::setApplicationName(QStringLiteral("Lanorama"));
  int failures = 0;
  for (auto run : {RunMainFrameTest, RunWindowSettingsTest, RunResultListTest, RunFindInListTest,
                   RunCopierLaunchTest, RunCommandLineTest, RunPanScrollTest, RunSizeColumnTest,
                   RunFrameAccessTest, RunSearchStopTest}) {
    failures += run(argc, argv);
  }
  return failures == 0 ? 0 : 1;
}

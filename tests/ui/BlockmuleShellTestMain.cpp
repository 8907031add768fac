// Blockmule's tray icon and About box, one test class after another in one program.

#include <QApplication>

int RunBlockmuleTrayTest(int argc, char** argv);
int RunBlockmuleAboutTest(int argc, char** argv);

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Blockmule"));
  int failures = 0;
  for (auto run : {RunBlockmuleTrayTest, RunBlockmuleAboutTest}) failures += run(argc, argv);
  return failures == 0 ? 0 : 1;
}

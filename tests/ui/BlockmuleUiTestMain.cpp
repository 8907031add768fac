// The block copier's window test classes, one after another in one program.

#include <QApplication>

int RunBlockmuleWindowTest(int argc, char** argv);
int RunBlockmuleCopyTest(int argc, char** argv);

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Blockmule"));
  int failures = 0;
  for (auto run : {RunBlockmuleWindowTest, RunBlockmuleCopyTest}) failures += run(argc, argv);
  return failures == 0 ? 0 : 1;
}

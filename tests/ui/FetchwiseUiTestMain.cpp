// The copier's window test classes, one after another in one program.

#include <QApplication>

int RunFetchwiseDialogTest(int argc, char** argv);
int RunFetchwiseJobTest(int argc, char** argv);
int RunFetchwiseJobEndTest(int argc, char** argv);

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Fetchwise"));
  int failures = 0;
  for (auto run : {RunFetchwiseDialogTest, RunFetchwiseJobTest, RunFetchwiseJobEndTest}) failures += run(argc, argv);
  return failures == 0 ? 0 : 1;
}

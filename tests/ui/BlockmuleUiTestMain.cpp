// The block copier's window test classes, one after another in one program.

#include <QApplication>
#include <QTemporaryDir>

int RunBlockmuleWindowTest(int argc, char** argv);
int RunBlockmuleCopyTest(int argc, char** argv);

int main(int argc, char** argv) {
  // The settings file goes to a configuration folder of this run, never to the user's own (and
  // before Qt first looks where that folder is).
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Blockmule"));
  int failures = 0;
  for (auto run : {RunBlockmuleWindowTest, RunBlockmuleCopyTest}) failures += run(argc, argv);
  return failures == 0 ? 0 : 1;
}

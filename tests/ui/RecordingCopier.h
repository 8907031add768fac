#pragma once
// A stand-in copier for launch tests: a script that writes each argument it was given on a line
// of <its path>.args (all at once, so a reader never sees half of them).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

inline void WriteRecordingCopier(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile stub(path);
  QVERIFY(stub.open(QIODevice::WriteOnly));
  stub.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.part\"\n"
             "mv \"$0.args.part\" \"$0.args\"\n");
  stub.close();
  stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The arguments the stub at `path` was started with, or "<not started>".
inline QStringList ArgumentsSeen(const QString& path) {
  QFile file(path + ".args");
  if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<not started>")};
  QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  lines.removeLast();  // after the last line feed
  return lines;
}

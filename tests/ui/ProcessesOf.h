#pragma once
// The processes a launch test started: found by their command lines in /proc.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Processes whose command line starts with `program`: their ids and the rest of the line.
inline QList<QPair<int, QStringList>> ProcessesOf(const QString& program) {
  QList<QPair<int, QStringList>> found;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool isPid = false;
    const int pid = entry.toInt(&isPid);
    if (!isPid) continue;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly)) continue;
    QList<QByteArray> parts = cmdline.readAll().split('\0');
    if (parts.size() < 2 || QString::fromUtf8(parts[0]) != program) continue;
    QStringList rest;
    for (int i = 1; i + 1 < parts.size(); ++i) rest << QString::fromUtf8(parts[i]);
    found.append({pid, rest});
  }
  return found;
}

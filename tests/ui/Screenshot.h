#pragma once
// Saves a picture of a widget as the user would see it, under UI_SCREENSHOTS, for looking at.

#include <QDir>
#include <QString>
#include <QWidget>
#include <QtTest>

inline void Screenshot(QWidget& w, const QString& name) {
  QDir().mkpath(QStringLiteral(UI_SCREENSHOTS));
  QVERIFY(w.grab().save(QStringLiteral(UI_SCREENSHOTS "/") + name + ".png"));
}

inline void Screenshot(QWidget& w, const char* name) { Screenshot(w, QString::fromUtf8(name)); }

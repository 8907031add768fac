#pragma once
// The main window with its result list filled straight from the store, as a search of the Film
// scheme fills it, without searching: as many rows and as large sizes as a test needs.

#include <QCoreApplication>
#include <QStringList>
#include <QTest>
#include <string>
#include <vector>

#include "LanoramaTestNetwork.h"
#include "common/settings/MemorySettingsStore.h"
#include "lanorama/ui/CMainFrame.h"

struct FilledResultListSettings {
  lan::MemorySettingsStore settings;
  explicit FilledResultListSettings(const char* showGrig) {
    if (showGrig != nullptr) settings.WriteString(lan::lanorama::kSettingsKey, "ShowGrig", showGrig);
  }
};

struct FilledResultList : FilledResultListSettings {
  LanoramaTestNetwork network;  // never searched
  lan::lanorama::CMainFrame frame{settings, network};

  explicit FilledResultList(QSize windowSize, const char* showGrig = nullptr)
      : FilledResultListSettings(showGrig) {
    using namespace lan::lanorama;
    CLanoramaDoc& doc = frame.doc();
    doc.SelectScheme(FindSchemeSlot(doc.schemes(), "Film").value());
    frame.resultView().RebuildColumns();
    frame.resize(windowSize);
    frame.show();
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
  }

  lan::lanorama::CLanoramaView& view() { return frame.resultView(); }

  // Rows of films of these sizes (in this order, which is also their name order).
  void Fill(const std::vector<uint64_t>& sizes) {
    using namespace lan::lanorama;
    ResultStore& store = frame.doc().store();
    store.ClearResults();
    for (size_t i = 0; i < sizes.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Film %05zu.avi", i);
      const std::string path = "\\\\FILMBOX\\films\\" + std::string(name);
      store.InsertSorted(MakeFileRecord(store.pool(), path, sizes[i], 0));
    }
    view().StopRefresh();  // publishes what the store holds
    // The list lays out its rows and scroll bars when it next gets to it, as after a refresh.
    QCoreApplication::processEvents();
  }
  void Fill(size_t rows) { Fill(std::vector<uint64_t>(rows, 700'000'000)); }

  // Files by name, merged into the store at their sorted places as a finished host's are; the
  // list shows them at its next refresh (Publish).
  void Add(const std::vector<std::string>& names, uint64_t size = 700'000'000, uint64_t modified = 0) {
    using namespace lan::lanorama;
    ResultStore& store = frame.doc().store();
    std::vector<FoundFile*> batch;
    for (const std::string& name : names) {
      batch.push_back(MakeFileRecord(store.pool(), "\\\\FILMBOX\\films\\" + name, size, modified));
    }
    store.MergeSorted(std::move(batch));
  }
  void Publish() {
    view().StopRefresh();
    QCoreApplication::processEvents();
  }
  // The name (the text after the last backslash) of each path.
  static QStringList Names(const std::vector<std::string>& paths) {
    QStringList names;
    for (const std::string& path : paths) names << QString::fromStdString(path.substr(path.rfind('\\') + 1));
    return names;
  }
};

#include "lanorama/ui/CMainFrame.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QMenu>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>

#include "lanorama/engine/SafeText.h"
#include "lanorama/engine/UserSchemes.h"
#include "lanorama/ui/CDownView.h"
#include "lanorama/ui/CFindInListDialog.h"
#include "lanorama/ui/ExportCommand.h"
#include "lanorama/ui/COptionsDialog.h"
#include "lanorama/ui/LanoramaDialogs.h"
#include "lanorama/ui/RebarLayout.h"
#include "lanorama/ui/ResultActions.h"
#include "lanorama/ui/SkippedReport.h"
#include "lanorama/ui/WindowPlacement.h"
#include "common/launch/Launch.h"
#include "ui/AccessibleNames.h"
#include "ui/MessageBox.h"

// The artwork lives in a resource of this library, which must be brought in by name.
static void InitArtwork() { Q_INIT_RESOURCE(icons); }

namespace lan::lanorama {

namespace {

const char* const kTitle = "LAN File Search and Copy [beta 9]";
const char* const kReadyText = "Press F5 to Start Searching";
const char* const kFindText = " Find";
const char* const kStopText = " St&op";
constexpr int kSchemeNameBytes = 64;
constexpr int kSchemeBoxWidth = 100;
constexpr int kSchemeDropHeight = 256;

QIcon Artwork(const char* name) {
  return QIcon(QStringLiteral(":/lanorama/") + QString::fromUtf8(name) + QStringLiteral(".svg"));
}

QString Id(int id) { return QString::number(id); }

}  // namespace

CMainFrame::CMainFrame(SettingsStore& settings, NetworkBrowser& network, QWidget* parent)
    : CMainFrame(settings, nullptr, network, parent) {}

CMainFrame::CMainFrame(SettingsStore& settings, std::shared_ptr<NetworkBrowser> network, QWidget* parent)
    : CMainFrame(settings, network, *network, parent) {}

CMainFrame::CMainFrame(SettingsStore& settings, std::shared_ptr<NetworkBrowser> shared, NetworkBrowser& network,
                       QWidget* parent)
    : QMainWindow(parent), settings_(settings), programFolder_(QCoreApplication::applicationDirPath()) {
  InitArtwork();
  observer_ = std::make_unique<FrameSearchObserver>(*this);
  doc_ = shared ? std::make_unique<CLanoramaDoc>(std::move(shared), *observer_)
                : std::make_unique<CLanoramaDoc>(network, *observer_);
  ReadSettings();

  setWindowTitle(QString::fromUtf8(kTitle));
  setWindowIcon(Artwork("lanorama"));
  setAccessibleName(windowTitle());

  auto* menuBar = new QMenuBar;
  menuBar->setNativeMenuBar(false);  // it lives in band 0, as a bar among the toolbars
  BuildCommands();
  BuildMenus(menuBar);
  BuildBands(menuBar);

  // The schemes, the user's own among them, and the one named by the last run (the first slot
  // when none matches).
  doc_->SetUserSchemes(ReadUserSchemes(settings_));
  FillSchemeBox(lastSchemeName_);
  doc_->SelectScheme(FindSchemeSlot(doc_->schemes(), schemeBox_->currentText().toStdString()).value_or(0));

  views_ = new QStackedWidget;
  view_ = new CLanoramaView(*doc_, gridMode_);
  actions_ = new ResultActions(*view_, *doc_, network,
                               [this](const char* copier, const std::string& path) { StartCopier(copier, path); });
  view_->addAction(stopInList_);
  views_->addWidget(view_);
  setCentralWidget(views_);
  connect(view_, &CLanoramaView::statusText, this, &CMainFrame::SetStatusText);
  connect(filterBox_, &QLineEdit::textChanged, this, [this](const QString& words) { view_->SetFilter(words); });
  connect(view_, &CLanoramaView::shownRowsChanged, this, [this] { ShowStatus(); });
  connect(Command(ID_VIEW_MODIFIED_COLUMN), &QAction::toggled, view_, &CLanoramaView::SetShowModified);
  connect(Command(ID_VIEW_HUMAN_SIZES), &QAction::toggled, view_, &CLanoramaView::SetHumanSizes);
  Command(ID_VIEW_MODIFIED_COLUMN)->setChecked(showModified_);
  Command(ID_VIEW_HUMAN_SIZES)->setChecked(humanSizes_);

  statusBar()->setObjectName(Id(BAR_STATUS));
  statusBar()->setAccessibleName(QStringLiteral("Status Bar"));
  statusPane_ = new QLabel;
  statusPane_->setObjectName(QStringLiteral("status pane"));
  statusPane_->setTextFormat(Qt::PlainText);  // names from the network are never markup
  statusBar()->addWidget(statusPane_, 1);
  // After a search that missed hosts or shares: what was missed, one click (or Tab, Space) away.
  skippedNotice_ = new QPushButton;
  skippedNotice_->setObjectName(QStringLiteral("skipped notice"));
  // Looks like what it is, a link to more, and shows when it has the focus.
  skippedNotice_->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
  skippedNotice_->setCursor(Qt::PointingHandCursor);
  skippedNotice_->setStyleSheet(QStringLiteral(
      "QPushButton { color: palette(link); text-decoration: underline; border: 1px solid transparent;"
      " padding: 1px 4px; background: transparent; }"
      "QPushButton:focus { border: 1px dotted palette(text); }"));
  skippedNotice_->hide();
  connect(skippedNotice_, &QPushButton::clicked, this, &CMainFrame::ShowSkippedReport);
  statusBar()->addPermanentWidget(skippedNotice_);
  // What the filter shows of the files found, apart from the status text, which may be long.
  filterCount_ = new QLabel;
  filterCount_->setObjectName(QStringLiteral("filter count"));
  filterCount_->hide();
  statusBar()->addPermanentWidget(filterCount_);
  // Left to right as the eye goes: the bars' fields, the list, then the notice below it.
  setTabOrder(schemeBox_, filterBox_);
  setTabOrder(filterBox_, view_);
  setTabOrder(view_, skippedNotice_);
  SetStatusText(QString::fromUtf8(kReadyText));

  RestoreBands();
  // A record that is not one (damaged, cut short) counts as none.
  const auto placement = placement_ ? WindowPlacement::FromBytes(*placement_) : std::nullopt;
  {
    if (placement) {
      // The screen it was saved on may be gone, or smaller now: the window stays on one.
      QList<QRect> areas;
      for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
      // The window manager's frame is not known before the window is shown: room is left for
      // a generous one.
      const int titleBar = std::max(32, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8);
      const int border = std::max(8, style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
      setGeometry(FitOnScreen(placement->normal, areas, QMargins(border, titleBar, border, border)));
      if (placement->showCommand == WindowPlacement::SHOW_MAXIMIZED) {
        setWindowState(windowState() | Qt::WindowMaximized);
      }
    } else {
      resize(820, 560);
    }
  }
  view_->setFocus();
}

CMainFrame::~CMainFrame() {
  observer_->Shutdown();
  delete takeCentralWidget();  // the views read the store: gone before it
  view_ = nullptr;
  doc_.reset();  // stops the search and waits for its threads
}

QAction* CMainFrame::Command(int id) const {
  auto it = commands_.find(id);
  return it == commands_.end() ? nullptr : it->second;
}

QWidget* CMainFrame::View(int number) const {
  if (number == VIEW_RESULTS) return view_;
  if (number == VIEW_DOWNLOADS) return downView_;
  return nullptr;
}

bool CMainFrame::toolbarsLocked() const { return !bands_[0]->isMovable(); }

QAction* CMainFrame::AddCommand(int id, const QString& menuText, const QList<QKeySequence>& keys) {
  // The key a menu shows beside an item comes from the item's shortcut, never from its text:
  // a screen reader reads the text as the item's name and the key as its shortcut.
  const ui::MenuText parts = ui::SplitMenuText(menuText);
  auto* action = new QAction(parts.text, this);
  action->setObjectName(Id(id));
  action->setIconVisibleInMenu(false);
  commands_.emplace(id, action);
  const QKeySequence shown(parts.key);
  if (keys.isEmpty() && !shown.isEmpty()) {
    // A key the menu shows but the window does not take: it only works while the menu is open.
    action->setShortcut(shown);
    action->setShortcutContext(Qt::WidgetShortcut);
    return action;
  }
  action->setShortcuts(keys);
  action->setShortcutContext(Qt::WindowShortcut);
  addAction(action);  // its keys work wherever the focus is in the window
  return action;
}

void CMainFrame::BuildCommands() {
  using K = QKeySequence;
  connect(AddCommand(ID_FILE_NEW, "&New search\tCtrl+N", {K(Qt::CTRL | Qt::Key_N)}),
          &QAction::triggered, this, &CMainFrame::NewSearch);
  connect(AddCommand(ID_FILE_OPEN, "&Open...\tCtrl+O", {K(Qt::CTRL | Qt::Key_O)}),
          &QAction::triggered, this, &CMainFrame::Open);
  for (auto [id, text, key] : {std::tuple{ID_FILE_SAVE, "&Save\tCtrl+S", K(Qt::CTRL | Qt::Key_S)},
                                std::tuple{ID_FILE_PRINT, "&Print...\tCtrl+P", K(Qt::CTRL | Qt::Key_P)},
                                std::tuple{ID_FILE_PRINT_PREVIEW, "Print Pre&view", K()}}) {
    connect(AddCommand(id, text, key.isEmpty() ? QList<K>{} : QList<K>{key}), &QAction::triggered, this,
            [this, id] { ResultViewCommand(id); });
  }
  connect(AddCommand(ID_FILE_PRINT_SETUP, "P&rint Setup..."), &QAction::triggered, this,
          [this] { printer_.Setup(this); });
  connect(AddCommand(ID_APP_EXIT, "E&xit"), &QAction::triggered, this, &QWidget::close);
  connect(AddCommand(ID_SEARCH_IN_LIST, "Search in List\tCtrl+F", {K(Qt::CTRL | Qt::Key_F)}),
          &QAction::triggered, this, &CMainFrame::SearchInList);

  const struct { int id; const char* text; } barToggles[] = {
      {ID_VIEW_TOOLBAR, "&Tool Bar"}, {ID_VIEW_ADDRESS_BAR, "&Address Bar"},
      {ID_VIEW_SWITCH_BAR, "S&witch Bar"}, {ID_VIEW_STATUS_BAR, "&Status Bar"}};
  for (const auto& toggle : barToggles) {
    QAction* action = AddCommand(toggle.id, toggle.text);
    action->setCheckable(true);
    action->setChecked(true);
  }
  QAction* lock = AddCommand(ID_VIEW_LOCK_TOOLBARS, "Loc&k Toolbars");
  lock->setCheckable(true);
  connect(lock, &QAction::triggered, this, [this] {
    // Locked when band 1 still has its gripper, unlocked otherwise.
    LockToolbars(bands_[1]->isMovable());
  });
  for (auto [id, text] : {std::pair{ID_VIEW_LARGEICON, "&Large Icons"}, {ID_VIEW_SMALLICON, "S&mall Icons"},
                          {ID_VIEW_LIST, "L&ist"}, {ID_VIEW_DETAILS, "&Details"}}) {
    AddCommand(id, text)->setEnabled(false);
  }
  // F9 is shown but not bound.
  connect(AddCommand(ID_VIEW_OPTIONS, "&Options\tF9"), &QAction::triggered, this,
          [this] { Options(); });
  // How the list shows its files; kept in the settings.
  for (auto [id, text] : {std::pair{ID_VIEW_MODIFIED_COLUMN, "Modified Colum&n"},
                          {ID_VIEW_HUMAN_SIZES, "Si&zes as 1.4 GB"}}) {
    AddCommand(id, text)->setCheckable(true);
  }
  QAction* find = AddCommand(ID_FIND, "Find now\tF5", {K(Qt::Key_F5), K(Qt::CTRL | Qt::Key_R)});
  connect(find, &QAction::triggered, this, &CMainFrame::Find);

  connect(AddCommand(ID_BLOCKMULE, "&Tinkerby Blockmule\tF7", {K(Qt::Key_F7)}), &QAction::triggered,
          this, [this] { StartCopier("Blockmule"); });
  // Fetchwise takes every selected file at once; Blockmule the focused one.
  connect(AddCommand(ID_FETCHWISE, "&Sorrelby Fetchwise\tF8", {K(Qt::Key_F8)}), &QAction::triggered,
          this, [this] {
            if (shownView_ == VIEW_RESULTS) StartCopier("Fetchwise", view_->SelectedPaths());
          });
  connect(AddCommand(ID_TOTAL_COMMANDER, "Total &Commander\tF4", {K(Qt::Key_F4)}), &QAction::triggered, this,
          [this] {
            if (shownView_ == VIEW_RESULTS) actions_->ShowFolder();
          });

  auto* views = new QActionGroup(this);
  for (auto [id, number, text] : {std::tuple{ID_WINDOW_FILE_LIST, VIEW_RESULTS, "&File List"},
                                  std::tuple{ID_WINDOW_DOWNLOAD, VIEW_DOWNLOADS, "&Download"}}) {
    QAction* action = AddCommand(id, text);
    action->setCheckable(true);
    action->setChecked(number == VIEW_RESULTS);
    views->addAction(action);
    connect(action, &QAction::triggered, this, [this, number] { ShowView(number); });
  }
  connect(AddCommand(ID_NEXT_VIEW, {}, {K(Qt::CTRL | Qt::Key_Tab)}), &QAction::triggered, this,
          [this] { ShowView(shownView_ == VIEW_RESULTS ? VIEW_DOWNLOADS : VIEW_RESULTS); });
  // Escape in the list stops a running search.
  stopInList_ = new QAction(this);
  stopInList_->setShortcut(K(Qt::Key_Escape));
  stopInList_->setShortcutContext(Qt::WidgetShortcut);
  connect(stopInList_, &QAction::triggered, this, [this] {
    if (doc_->searching()) StopSearch();
  });
  connect(AddCommand(ID_MARK, {}, {K(Qt::Key_Insert)}), &QAction::triggered, this, [this] {
    if (shownView_ == VIEW_RESULTS) view_->MarkAndMoveDown();
  });
  connect(AddCommand(ID_APP_ABOUT, "&About ...", {K(Qt::Key_F1)}), &QAction::triggered, this,
          [this] { RunAboutBox(this); });

  // Keys the accelerator table binds to commands nothing handles: they do nothing at all.
  AddCommand(ID_EDIT_COPY, {}, {K(Qt::CTRL | Qt::Key_C), K(Qt::CTRL | Qt::Key_Insert)});
  AddCommand(ID_EDIT_PASTE, {}, {K(Qt::CTRL | Qt::Key_V), K(Qt::SHIFT | Qt::Key_Insert)});
  AddCommand(ID_EDIT_CUT, {}, {K(Qt::CTRL | Qt::Key_X), K(Qt::SHIFT | Qt::Key_Delete)});
  AddCommand(ID_EDIT_UNDO, {}, {K(Qt::CTRL | Qt::Key_Z), K(Qt::ALT | Qt::Key_Backspace)});
  AddCommand(ID_NEXT_PANE, {}, {K(Qt::Key_F6)});
  AddCommand(ID_PREV_PANE, {}, {K(Qt::SHIFT | Qt::Key_F6)});
  AddCommand(ID_UNUSED_CTRL_D, {}, {K(Qt::CTRL | Qt::Key_D)});

  Command(ID_FILE_NEW)->setIcon(Artwork("new-search"));
  Command(ID_FILE_SAVE)->setIcon(Artwork("save"));
  Command(ID_SEARCH_IN_LIST)->setIcon(Artwork("search-in-list"));
  Command(ID_TOTAL_COMMANDER)->setIcon(Artwork("two-panels"));
  Command(ID_VIEW_OPTIONS)->setIcon(Artwork("scheme"));
  findIcon_ = Artwork("find");
  find->setIcon(findIcon_);
  Command(ID_WINDOW_FILE_LIST)->setIcon(Artwork("file-list"));
  Command(ID_WINDOW_DOWNLOAD)->setIcon(Artwork("download"));
  // The bars' buttons say less than the menus.
  Command(ID_VIEW_OPTIONS)->setIconText(QStringLiteral("&Sheme:"));
  // Alt+F opens the File menu: the bar's buttons take no letter a menu of the bar has.
  find->setIconText(QString::fromUtf8(kFindText));
  Command(ID_WINDOW_FILE_LIST)->setIconText(QStringLiteral(" File &List"));
  Command(ID_WINDOW_DOWNLOAD)->setIconText(QStringLiteral(" &Download"));
}

void CMainFrame::BuildMenus(QMenuBar* menuBar) {
  auto add = [this](QMenu* menu, std::initializer_list<int> ids) {
    for (int id : ids) {
      if (id == 0) menu->addSeparator();
      else menu->addAction(Command(id));
    }
  };
  menuBar->setAccessibleName(QStringLiteral("Menu Bar"));
  QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
  add(file, {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE});
  QAction* saveAs = file->addAction(QStringLiteral("Save &As"));
  saveAs->setObjectName(Id(ID_FILE_SAVE));
  connect(saveAs, &QAction::triggered, Command(ID_FILE_SAVE), &QAction::trigger);
  add(file, {0, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, 0});
  QAction* recentEnd = file->addSeparator();
  add(file, {ID_APP_EXIT});
  recentFiles_ = new RecentFiles(settings_, this);
  recentFiles_->ShowInMenu(file, recentEnd);
  connect(recentFiles_, &RecentFiles::chosen, this, &CMainFrame::OpenDocumentFile);
  add(menuBar->addMenu(QStringLiteral("&Edit")), {ID_SEARCH_IN_LIST});
  QMenu* view = menuBar->addMenu(QStringLiteral("&View"));
  add(view, {ID_VIEW_TOOLBAR, ID_VIEW_ADDRESS_BAR, ID_VIEW_SWITCH_BAR, ID_VIEW_STATUS_BAR,
             ID_VIEW_LOCK_TOOLBARS, 0, ID_VIEW_LARGEICON, ID_VIEW_SMALLICON, ID_VIEW_LIST,
             ID_VIEW_DETAILS, 0, ID_VIEW_MODIFIED_COLUMN, ID_VIEW_HUMAN_SIZES, 0, ID_VIEW_OPTIONS, ID_FIND});
  // Check marks follow the bars, however they were shown or hidden.
  connect(view, &QMenu::aboutToShow, this, [this] {
    const std::pair<int, QWidget*> bars[] = {{ID_VIEW_TOOLBAR, bands_[1]},
                                             {ID_VIEW_ADDRESS_BAR, bands_[2]},
                                             {ID_VIEW_SWITCH_BAR, bands_[3]},
                                             {ID_VIEW_STATUS_BAR, statusBar()}};
    for (auto [id, bar] : bars) {
      QSignalBlocker quiet(Command(id));
      Command(id)->setChecked(!bar->isHidden());
    }
    QSignalBlocker quiet(Command(ID_VIEW_LOCK_TOOLBARS));
    Command(ID_VIEW_LOCK_TOOLBARS)->setChecked(toolbarsLocked());
  });
  add(menuBar->addMenu(QStringLiteral("&Tools")), {ID_BLOCKMULE, ID_FETCHWISE, ID_TOTAL_COMMANDER});
  add(menuBar->addMenu(QStringLiteral("&Window")), {ID_WINDOW_FILE_LIST, ID_WINDOW_DOWNLOAD});
  add(menuBar->addMenu(QStringLiteral("&Help")), {ID_APP_ABOUT});
  for (QAction* title : menuBar->actions()) {
    if (title->menu() != nullptr) title->menu()->setAccessibleName(ui::PlainText(title->text()));
  }
}

void CMainFrame::FillSchemeBox(const QString& chosen) {
  QSignalBlocker quiet(schemeBox_);
  schemeBox_->clear();
  for (const auto& scheme : doc_->schemes()) {
    if (scheme) schemeBox_->addItem(QString::fromStdString(scheme->name));
  }
  FitSchemeBox();
  const int slot = FindSchemeSlot(doc_->schemes(), chosen.toStdString()).value_or(0);
  schemeBox_->setCurrentText(QString::fromStdString(doc_->schemes()[static_cast<size_t>(slot)]->name));
}

void CMainFrame::Options() {
  if (!RunOptionsDialog(this, settings_)) return;
  TakeUserSchemes();
}

void CMainFrame::TakeUserSchemes() {
  // While a search runs the table stays as it is; the search's end takes the new schemes.
  userSchemesPending_ = !doc_->SetUserSchemes(ReadUserSchemes(settings_));
  if (!userSchemesPending_) FillSchemeBox(schemeBox_->currentText());
}

void CMainFrame::FitSchemeBox() {
  // At least the bar's 100 pixels, and as wide as its longest name needs in the font in use.
  QStyleOptionComboBox option;
  option.initFrom(schemeBox_);
  int widest = 0;
  for (int i = 0; i < schemeBox_->count(); ++i) {
    widest = std::max(widest, schemeBox_->fontMetrics().horizontalAdvance(schemeBox_->itemText(i)));
  }
  const QSize needed = schemeBox_->style()->sizeFromContents(
      QStyle::CT_ComboBox, &option, QSize(widest, schemeBox_->fontMetrics().height()), schemeBox_);
  // A name of the user's may be long: the box stops growing where the bar would lose its other
  // controls, and its list is as wide as the longest name.
  const int widest_allowed = 2 * schemeBox_->fontMetrics().horizontalAdvance(QStringLiteral("Install Sharing"));
  schemeBox_->setFixedWidth(std::clamp(needed.width(), kSchemeBoxWidth, std::max(kSchemeBoxWidth, widest_allowed)));
  schemeBox_->view()->setMinimumWidth(needed.width());
}

void CMainFrame::BuildBands(QMenuBar* menuBar) {
  auto band = [this](int index, int id, const QString& name) {
    auto* bar = new RebarBand(name, this);
    // Bands live in the one bar area, as a rebar's do: no other edge, no floating.
    bar->setAllowedAreas(Qt::TopToolBarArea);
    bar->setFloatable(false);
    bar->setObjectName(Id(id));
    bar->setAccessibleName(name);
    if (index > 0) addToolBarBreak(Qt::TopToolBarArea);  // every band starts a new row
    addToolBar(Qt::TopToolBarArea, bar);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bands_[static_cast<size_t>(index)] = bar;
    return bar;
  };
  band(0, BAR_MENU, QStringLiteral("Menu Bar"))->addWidget(menuBar);

  QToolBar* tools = band(1, BAR_TOOL, QStringLiteral("Tool Bar"));
  tools->setToolButtonStyle(Qt::ToolButtonIconOnly);
  for (int id : {ID_FILE_NEW, ID_FILE_SAVE, ID_SEARCH_IN_LIST, ID_TOTAL_COMMANDER}) {
    tools->addAction(Command(id));
  }

  QToolBar* address = band(2, BAR_ADDRESS, QStringLiteral("Address Bar"));
  address->addAction(Command(ID_VIEW_OPTIONS));
  schemeBox_ = new QComboBox(address);
  schemeBox_->setObjectName(Id(CONTROL_SCHEME_COMBO));
  schemeBox_->setEditable(false);
  FitSchemeBox();
  schemeBox_->setMaxVisibleItems(std::max(1, kSchemeDropHeight / (schemeBox_->fontMetrics().height() + 2)));
  schemeBox_->setAccessibleName(QStringLiteral("Scheme"));
  // A screen reader names a combo box by the label that points to it (its own name is the value
  // shown): the "Sheme:" button before it is a button, so an unseen label says what it is.
  auto* schemeLabel = new QLabel(QStringLiteral("Scheme"), address);
  schemeLabel->setBuddy(schemeBox_);
  schemeLabel->hide();
  address->addWidget(schemeBox_);
  address->addAction(Command(ID_FIND));
  address->addSeparator();
  filterBox_ = new QLineEdit(address);
  filterBox_->setObjectName(Id(CONTROL_FILTER_BOX));
  filterBox_->setPlaceholderText(QStringLiteral("Filter by name"));
  filterBox_->setAccessibleName(QStringLiteral("Filter"));
  filterBox_->setAccessibleDescription(QStringLiteral("Shows only the files whose names hold every word typed"));
  filterBox_->setClearButtonEnabled(true);
  filterBox_->setMaximumWidth(240);
  address->addWidget(filterBox_);

  QToolBar* switches = band(3, BAR_SWITCH, QStringLiteral("Switch Bar"));
  switches->addAction(Command(ID_WINDOW_FILE_LIST));
  switches->addAction(Command(ID_WINDOW_DOWNLOAD));

  for (QToolBar* bar : bands_) {
    for (QAction* action : bar->actions()) {
      if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
        ui::NameControl(button, action->iconText().isEmpty() ? action->text() : action->iconText());
      }
    }
  }

  const std::pair<int, QWidget*> toggles[] = {{ID_VIEW_TOOLBAR, bands_[1]},
                                              {ID_VIEW_ADDRESS_BAR, bands_[2]},
                                              {ID_VIEW_SWITCH_BAR, bands_[3]}};
  for (auto [id, bar] : toggles) {
    connect(Command(id), &QAction::toggled, bar, &QWidget::setVisible);
  }
  connect(Command(ID_VIEW_STATUS_BAR), &QAction::toggled, this,
          [this](bool on) { statusBar()->setVisible(on); });
}

void CMainFrame::ReadSettings() {
  settings_.CreateKey(kSettingsKey);
  placement_ = settings_.ReadBytes(kSettingsKey, "WindowPos");
  const std::string last = settings_.ReadString(kSettingsKey, "LastShemeName").value_or("");
  lastSchemeName_ = QString::fromStdString(last.substr(0, kSchemeNameBytes - 1));
  gridMode_ = GridModeFromSetting(settings_.ReadString(kSettingsKey, "ShowGrig").value_or(""));
  showModified_ = settings_.ReadDword(kSettingsKey, "ShowModified").value_or(0) != 0;
  humanSizes_ = settings_.ReadDword(kSettingsKey, "ReadableSizes").value_or(0) != 0;
}

void CMainFrame::SaveSettings() {
  WindowPlacement placement;
  placement.showCommand = isMaximized()   ? WindowPlacement::SHOW_MAXIMIZED
                          : isMinimized() ? WindowPlacement::SHOW_MINIMIZED
                                          : WindowPlacement::SHOW_NORMAL;
  placement.normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  settings_.CreateKey(kSettingsKey);
  settings_.WriteBytes(kSettingsKey, "WindowPos", placement.ToBytes());
  settings_.WriteString(kSettingsKey, "LastShemeName",
                        schemeBox_->currentText().left(kSchemeNameBytes - 1).toStdString());
  settings_.WriteDword(kSettingsKey, "ShowModified", view_->showModified() ? 1 : 0);
  settings_.WriteDword(kSettingsKey, "ReadableSizes", view_->humanSizes() ? 1 : 0);
  settings_.CreateKey(kRebarStateKey);
  settings_.WriteString(kRebarStateKey, kRebarStateValue, FormatRebarState(BandStates()));
}

std::vector<RebarBand*> CMainFrame::RebarBands() const {
  std::vector<RebarBand*> bands;
  for (QToolBar* bar : bands_) bands.push_back(static_cast<RebarBand*>(bar));
  return bands;
}

std::vector<BandState> CMainFrame::BandStates() const { return CurrentBandLayout(*this, RebarBands()); }

void CMainFrame::RestoreBands() {
  const auto text = settings_.ReadString(kRebarStateKey, kRebarStateValue);
  const std::vector<BandState> saved = text ? ParseRebarState(*text) : std::vector<BandState>{};
  ApplyBandLayout(*this, RebarBands(), saved, static_cast<RebarBand*>(bands_[0]));
  // Band 0 decides for all (its first line, should the text name it twice).
  const unsigned menuId = bands_[0]->objectName().toUInt();
  const auto menu = std::find_if(saved.begin(), saved.end(),
                                 [&](const BandState& state) { return state.id == menuId; });
  LockToolbars(menu != saved.end() && (menu->style & BandState::NO_GRIPPER) != 0);
}

void CMainFrame::LockToolbars(bool locked) {
  for (QToolBar* bar : bands_) bar->setMovable(!locked);
  QSignalBlocker quiet(Command(ID_VIEW_LOCK_TOOLBARS));
  Command(ID_VIEW_LOCK_TOOLBARS)->setChecked(locked);
}

void CMainFrame::SetStatusText(const QString& text) {
  statusBase_ = text;
  ShowStatus();
}

void CMainFrame::ShowStatus() {
  if (filterCount_ == nullptr) return;  // the status bar is not built yet
  const QString text = statusBase_;
  // With a filter, how many of the files found it shows.
  const bool filtered = view_ != nullptr && !filterBox_->text().trimmed().isEmpty() && view_->foundRows() > 0;
  const QString count = filtered ? QStringLiteral("%1 of %2 shown").arg(view_->shownRows()).arg(view_->foundRows())
                                 : QString();
  filterCount_->setText(count);
  filterCount_->setAccessibleName(count);
  filterCount_->setVisible(filtered);
  // While a search runs, the hosts it still waits for are named where the pointer rests.
  const std::vector<std::string> running = doc_->searching() ? doc_->runningHosts() : std::vector<std::string>{};
  statusPane_->setToolTip(RunningHostsTip(running));
  statusPane_->setAccessibleDescription(RunningHostsText(running));
  if (statusPane_->text() == text) return;
  statusPane_->setText(text);
  // Read out as it changes: the pane's name is its text (a new name is announced by Qt).
  statusPane_->setAccessibleName(text);
}

QString CMainFrame::filterCountText() const { return filterCount_->isHidden() ? QString() : filterCount_->text(); }

void CMainFrame::SetEngineStatusText(const QString& text) {
  engineStatus_ = text;
  SetStatusText(text);
}

void CMainFrame::OnSearchStarted() {
  skippedNotice_->hide();
  view_->StartRefresh();
}

void CMainFrame::OnSearchEnded() {
  view_->StopRefresh();
  // A refresh tick may have come between the engine's last text and the end: its text stays.
  QString text = engineStatus_;
  if (doc_->lastEnd() == SearchEnd::NoComputers) {
    text += QStringLiteral(" Computers to search can be named in Options (the \"Sheme:\" button).");
  }
  SetStatusText(text);
  if (doc_->searching()) return;
  PutBackFindButton();
  if (userSchemesPending_) TakeUserSchemes();
  const QString notice = SkippedNotice(doc_->skippedPlaces());
  skippedNotice_->setText(notice);
  skippedNotice_->setAccessibleName(notice);
  skippedNotice_->setVisible(!notice.isEmpty());
}

void CMainFrame::ShowSkippedReport() {
  SkippedReport report(doc_->skippedPlaces(), this);
  report.exec();
}

void CMainFrame::StopSearch() {
  // Ends within a second; what was found stays in the list.
  doc_->StopSearch();
}

void CMainFrame::Find() {
  // While a search runs, Find is Stop.
  if (doc_->searching()) {
    StopSearch();
    return;
  }
  const auto slot = FindSchemeSlot(doc_->schemes(), schemeBox_->currentText().toStdString());
  doc_->SelectScheme(slot.value_or(0));
  view_->RebuildColumns();
  skippedNotice_->hide();  // of the last search
  SetFindButton(QString::fromUtf8(kStopText), Artwork("stop"));
  stopShown_ = true;
  if (!doc_->StartSearch()) PutBackFindButton();
}

void CMainFrame::PutBackFindButton() {
  if (!stopShown_) return;
  SetFindButton(QString::fromUtf8(kFindText), findIcon_);
  stopShown_ = false;
}

void CMainFrame::SetFindButton(const QString& text, const QIcon& icon) {
  QAction* find = Command(ID_FIND);
  find->setIconText(text);
  find->setIcon(icon);
  if (QWidget* button = bands_[2]->widgetForAction(find)) button->setAccessibleName(ui::PlainText(text));
}

void CMainFrame::NewSearch() {
  // A fresh, empty result list; the store keeps its records until the next search. While a
  // search runs its order must stay, so the list is left as it is.
  if (shownView_ != VIEW_RESULTS || doc_->searching()) return;
  view_->RebuildColumns();
  // The count of the last search, and what it missed, no longer describe the list.
  skippedNotice_->hide();
  SetStatusText(QString::fromUtf8(kReadyText));
}

void CMainFrame::Open() {
  const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open"));
  if (file.isEmpty()) return;
  OpenDocumentFile(file);
}

bool CMainFrame::OpenDocumentFile(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  QFile file(full);
  // Opened to be read, as a document is, though nothing is read: a pipe would never answer.
  if (!QFileInfo(full).isFile() || !file.open(QIODevice::ReadOnly)) {
    const bool listed = recentFiles_->files().contains(full);
    recentFiles_->Remove(full);
    const QString reason = !QFileInfo::exists(full)    ? QStringLiteral("it was not found")
                           : !QFileInfo(full).isFile() ? QStringLiteral("it is not a file")
                                                       : file.errorString();
    const QString shown = QString::fromStdString(OneLineText(full.toStdString()));
    const QString dropped = listed ? QStringLiteral("\nIt is taken off the recent file list.") : QString();
    ui::ShowMessageBox(this, QStringLiteral("Cannot open \"%1\": %2.%3").arg(shown, reason, dropped), {},
                       ui::Buttons::Ok, QMessageBox::Warning);
    return false;
  }
  recentFiles_->Add(full);
  // There is nothing to read from it: opening one starts afresh, as New search does.
  NewSearch();
  return true;
}

void CMainFrame::ResultViewCommand(int id) {
  if (shownView_ != VIEW_RESULTS) return;
  if (id == ID_FILE_SAVE) RunExportCommand(this, doc_->store());
  if (id == ID_FILE_PRINT) printer_.Print(*view_, this);
  if (id == ID_FILE_PRINT_PREVIEW) printer_.Preview(*view_, this);
}

void CMainFrame::ShowView(int number) {
  if (number == shownView_) return;
  if (number == VIEW_DOWNLOADS && downView_ == nullptr) {
    downView_ = new CDownView(gridMode_ == GridMode::Standard);
    views_->addWidget(downView_);
  }
  views_->setCurrentWidget(View(number));
  shownView_ = number;
  Command(number == VIEW_RESULTS ? ID_WINDOW_FILE_LIST : ID_WINDOW_DOWNLOAD)->setChecked(true);
  View(number)->setFocus();
}

void CMainFrame::SearchInList() {
  // A result-view command: the download view has none; an open dialog is left as it is.
  if (shownView_ != VIEW_RESULTS || findDialog_ != nullptr) return;
  auto* dialog = new CFindInListDialog(
      [this]() -> CLanoramaView* { return shownView_ == VIEW_RESULTS ? view_ : nullptr; }, view_);
  findDialog_ = dialog;
  dialog->show();
}

void CMainFrame::StartCopier(const char* name) {
  if (shownView_ != VIEW_RESULTS) return;
  StartCopier(name, view_->FocusedPath());
}

void CMainFrame::StartCopier(const char* name, const std::string& path) {
  StartCopier(name, path.empty() ? std::vector<std::string>{} : std::vector<std::string>{path});
}

void CMainFrame::StartCopier(const char* name, const std::vector<std::string>& paths) {
  std::vector<std::string> arguments;
  for (const std::string& path : paths) {
    if (!path.empty()) arguments.push_back(path);  // one argument each, blanks and all
  }
  const QString program = programFolder_ + QStringLiteral("/Utils/") + QString::fromUtf8(name);
  // A copier that is not there is not reported.
  StartProgram(program.toStdString(), arguments);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  SaveSettings();
  // From here on the search's calls into the window return at once, so waiting for it
  // (in the destructor) cannot hang on them.
  observer_->Shutdown();
  event->accept();
}

}  // namespace lan::lanorama

#pragma once
// The numbers of the search window's commands, bars and controls: each action, bar and control
// carries its number as object name, so tests and the settings find them.

namespace lan::lanorama {

enum CommandId {
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_SAVE = 57604,
  ID_FILE_PRINT_SETUP = 57606,
  ID_FILE_PRINT = 57607,
  ID_FILE_PRINT_PREVIEW = 57609,
  ID_APP_EXIT = 57665,
  ID_APP_ABOUT = 57664,
  ID_EDIT_COPY = 57634,
  ID_EDIT_CUT = 57635,
  ID_EDIT_PASTE = 57637,
  ID_EDIT_UNDO = 57643,
  ID_NEXT_PANE = 57680,
  ID_PREV_PANE = 57681,
  ID_SEARCH_IN_LIST = 32809,
  ID_VIEW_TOOLBAR = 59392,
  ID_VIEW_ADDRESS_BAR = 32819,
  ID_VIEW_SWITCH_BAR = 32808,
  ID_VIEW_STATUS_BAR = 59393,
  ID_VIEW_LOCK_TOOLBARS = 32821,
  ID_VIEW_LARGEICON = 59409,
  ID_VIEW_SMALLICON = 59408,
  ID_VIEW_LIST = 59410,
  ID_VIEW_DETAILS = 59411,
  ID_VIEW_OPTIONS = 32788,
  ID_FIND = 32771,
  ID_BLOCKMULE = 32793,
  ID_FETCHWISE = 32792,
  ID_TOTAL_COMMANDER = 32791,
  ID_WINDOW_FILE_LIST = 32802,
  ID_WINDOW_DOWNLOAD = 32803,
  ID_NEXT_VIEW = 32814,
  ID_MARK = 32813,
  ID_UNUSED_CTRL_D = 32812,
  // The window's own additions.
  ID_VIEW_MODIFIED_COLUMN = 32830,
  ID_VIEW_HUMAN_SIZES = 32831,
};

// Bars, their bands and controls.
enum BarId {
  BAR_MENU = 128,  // the window menu, band 0
  BAR_TOOL = 59494,
  BAR_ADDRESS = 59392,
  BAR_SWITCH = 59493,
  BAR_STATUS = 59393,
  CONTROL_SCHEME_COMBO = 2000,
  CONTROL_FILTER_BOX = 2001,
};

// View numbers (the download view is number 2; 1 is never used).
enum ViewNumber { VIEW_RESULTS = 0, VIEW_DOWNLOADS = 2 };

}  // namespace lan::lanorama

#pragma once
// Numbers of the copier's main dialog and its controls: the ids tests and screen readers find
// the controls by.

namespace lan::blockmule {

enum : int {
  IDD_BLOCKMULE_DIALOG = 102,
  IDM_ABOUTBOX = 16,  // "About Box" of the tray menu; the About entry of the window's menu
  IDC_EXIT = 1,       // the dialog's OK command: the tray menu's "Exit"

  IDC_SELECT_SOURCE = 1000,
  IDC_SELECT_DEST = 1001,
  IDC_COPY = 1005,
  IDC_FILE_PROGRESS = 1006,
  IDC_STOP = 1007,
  IDC_BUFFER_SIZE = 1008,
  IDC_COPY_DIRECTORY = 1009,
  IDC_COMPARE = 1010,
  IDC_RECONNECT_TIME = 1011,
  IDC_BLOCK_SIZE = 1021,
  IDC_BLOCK_NUMBER = 1022,
  IDC_TOTAL_PROGRESS = 1025,
  IDC_PERCENT = 1026,
  IDC_FILES = 1027,
  IDC_COPY_BLOCK = 1028,
  IDC_TRAY = 1029,
  IDC_CLEAR_PATHS = 1030,
  IDC_BRING = 1031,
  IDC_HEADER_SIZE = 1032,
  IDC_STAY_ON_TOP = 1034,
  IDC_BLOCK_SPIN = 1038,
  IDC_ABOUT = 1041,
  IDC_MORE = 1042,
  IDC_SENDTO = 1043,
  IDC_SOURCE_PATH = 1047,
  IDC_DEST_PATH = 1048,
};

}  // namespace lan::blockmule

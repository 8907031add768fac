#pragma once
// Numbers of the copier's dialogs, controls and commands: the ids tests and screen readers find
// the controls by.

namespace lan::fetchwise {

enum : int {
  IDD_ABOUTBOX = 100,
  IDD_FETCHWISE_DIALOG = 102,
  IDR_MAINFRAME = 128,  // the program icon

  IDM_ABOUTBOX = 16,  // the About entry of the window menu

  IDC_START = 1,  // Start / Abort, the default button
  IDC_EXIT = 2,
  IDC_SOURCE = 1001,
  IDC_DESTINATION = 1002,
  IDC_BUFFER_SIZE = 1003,
  IDC_RECONNECT_LIMIT = 1004,
  IDC_CHECK_AFTER_COPY = 1005,
  IDC_LOG = 1006,
  IDC_APPEND_LOG = 1007,  // hidden: its command appends the pending message to the log
  IDC_PAUSE = 1008,
  IDC_SKIP_UNREADABLE = 1009,
  IDC_SCAN = 1010,
  IDC_CHECK_CYCLES = 1011,
  IDC_HEADER = 1012,
  IDC_PART_NUMBER = 1013,
  IDC_PART_SIZE = 1014,
  IDC_COPY_BY_PARTS = 1017,
  IDC_REGET = 1018,
  IDC_SKIP = 1019,
  IDC_BROWSE_DESTINATION = 1020,
  IDC_BROWSE_SOURCE_FOLDER = 1021,
  IDC_BROWSE_SOURCE_FILES = 1022,
  IDC_TOTAL_PROGRESS = 1023,
  IDC_FILE_PROGRESS = 1024,
  IDC_TOTAL_LABEL = 1025,
  IDC_FILE_LABEL = 1026,
  IDC_VERIFY = 1027,  // re-read both files whole after the copy and compare their CRC-32

  IDC_ABOUT_ICON = 1100,
  IDC_ABOUT_VERSION = 1101,
};

}  // namespace lan::fetchwise

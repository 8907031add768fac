#pragma once
// The applications a desktop knows, from their desktop entries (the freedesktop.org format):
// which file types each one opens and how its command line is made for a file.

#include <optional>
#include <string>
#include <vector>

namespace lan {

struct DesktopApplication {
  std::string id;    // the desktop file id, "org.example.Viewer.desktop"
  std::string name;  // in the user's language where the entry has it
  std::string exec;  // the Exec value, its string escapes undone
  std::string icon;
  std::vector<std::string> mimeTypes;
};

// The [Desktop Entry] group of an entry's text, if it is an application a file can be opened
// with: Type=Application, an Exec line, not Hidden, not NoDisplay, not for a terminal, and its
// TryExec program (when named) installed. `locale` as in LC_MESSAGES ("de_DE.UTF-8").
std::optional<DesktopApplication> ParseDesktopEntry(const std::string& text, const std::string& locale);

// The argument list an Exec value gives for `targets`, the program first. Arguments are split
// and unquoted by the entry format's rules (double quotes; \" \` \$ \\ inside them); the field
// codes %f and %u become the first target, %F and %U (as a whole argument) one argument per
// target, %% a percent sign; every other field code is dropped. Field codes inside quotes are
// left as they are: a target never becomes part of a quoted command text. Nothing when the
// quoting is broken or no program is left.
std::optional<std::vector<std::string>> ExpandExec(const std::string& exec,
                                                   const std::vector<std::string>& targets);

// The folders that hold desktop entries, the one that wins first: $XDG_DATA_HOME/applications
// (~/.local/share), then those of $XDG_DATA_DIRS (/usr/local/share:/usr/share).
std::vector<std::string> ApplicationFolders();

// The user's message locale (LC_ALL, LC_MESSAGES, LANG).
std::string MessagesLocale();

// The applications whose entries, in `folders` (ApplicationFolders' order), name one of
// `mimeTypes`, sorted by name. An id found in an earlier folder hides the same id later (a
// Hidden entry in the home folder takes an application away).
std::vector<DesktopApplication> ApplicationsFor(const std::vector<std::string>& mimeTypes,
                                                const std::vector<std::string>& folders,
                                                const std::string& locale);

// Starts the application on one file or URL. 0, or why it could not be started.
int StartApplication(const DesktopApplication& application, const std::string& target);

}  // namespace lan

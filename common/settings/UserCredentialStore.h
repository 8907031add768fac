#pragma once
// The user's own SMB credentials (user, domain, password), kept between runs for every program
// of the suite. Where the desktop's Secret Service answers on the session bus (and its default
// collection is unlocked) they live there; otherwise in $XDG_CONFIG_HOME/lansuite/smb-credentials
// (default ~/.config), a file only the user may read, in the "username = / password = /
// domain =" format that LoadCredentialsFile and `lanorama-cli --credentials` read. Every wait on
// the bus is bounded: a missing, hung or locked service means the file, never a hang or a prompt.
// The password never appears in an error text.

#include <optional>
#include <string>

#include "common/fs/SmbCredentials.h"

namespace lan {

// The stored credentials; nothing when none are stored (then `error` stays empty) or when they
// cannot be read (then `error` says why, e.g. a file others may read, which is refused).
// `place`, when given, learns where they were found (as UserCredentialsPlace says it).
std::optional<SmbCredentials> LoadUserCredentials(std::string& error, std::string* place = nullptr);

// Stores them, replacing what was stored. Refused with a reason when the user name is empty or a
// field holds a line break or NUL, or the password begins or ends with a blank (the file format
// could not give it back).
bool SaveUserCredentials(const SmbCredentials& credentials, std::string& error);

// Why these could not be kept (the rule above; never the password itself), or empty.
std::string CredentialsRefusal(const SmbCredentials& credentials);

// Removes them from the Secret Service and the file; true also when nothing was stored.
bool ForgetUserCredentials(std::string& error);

// Where stored credentials are now kept, for the user to read: "the desktop keyring" or the
// file's path; empty when nothing is stored.
std::string UserCredentialsPlace();

// The fallback file's path ($XDG_CONFIG_HOME/lansuite/smb-credentials).
std::string UserCredentialsFilePath();

}  // namespace lan

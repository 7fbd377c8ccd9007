#pragma once
// Where the PC keeps the game's things: the executable's folder, the built-in disc beside it,
// and the user's data folder for memory-card files.
#include <string>

namespace host {

// Folder holding the running executable (from /proc/self/exe); "." if it cannot be found.
std::string executable_dir();

// The built-in disc the build makes: the folder "disc" beside the executable.
std::string default_disc_dir();

// $XDG_DATA_HOME/versus/ when XDG_DATA_HOME is an absolute path, else ~/.local/share/versus/.
std::string default_cards_dir();

// Creates a folder and its missing parents. An existing folder is success. On failure
// returns false and, if given, sets a one-line message.
bool make_directories(const std::string& path, std::string* message = nullptr);

} // namespace host

/*
 * Works out the program's folders from /proc/self/exe, the environment and the user database, and
 * creates folders on request. The default functions only build path strings; nothing is created on
 * disk until make_directories is called.
 */
#include "platform/host/HostPaths.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace host {
namespace fs = std::filesystem;
namespace {

std::string as_folder(const fs::path& path) {
    std::string s = path.string();
    // Exactly one slash is ensured at the end, so a file name can be appended directly.
    if (s.empty() || s.back() != '/') s.push_back('/');
    return s;
}

} // namespace

std::string executable_dir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return ".";
    return exe.parent_path().string();
}

std::string default_disc_dir() { return (fs::path(executable_dir()) / "disc").string(); }

std::string default_cards_dir() {
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An XDG_DATA_HOME of "/data" gives "/data/versus/".
    if (xdg && xdg[0] == '/') return as_folder(fs::path(xdg) / "versus");
    const char* home = std::getenv("HOME");
    // The user database is asked only when HOME is unset or empty; if that gives no folder either,
    // the current one is the base.
    const passwd* pw = (home && home[0]) ? nullptr : getpwuid(getuid());
    const fs::path base = (home && home[0]) ? fs::path(home)
                          : (pw && pw->pw_dir) ? fs::path(pw->pw_dir)
                                               : fs::path(".");
    return as_folder(fs::path(base) / ".local" / "share" / "versus");
}

bool make_directories(const std::string& path, std::string* message) {
    std::error_code ec;
    if (path.empty()) {
        if (message) *message = "cannot create a folder with an empty name";
        return false;
    }
    fs::create_directories(path, ec);
    // The return value of create_directories is no guide, being false for a folder that already
    // exists. The error code and a look at the result decide instead.
    if (ec || !fs::is_directory(path)) {
        if (message)
            *message = "cannot create folder " + path + ": " +
                       (ec ? ec.message() : std::string("a file of that name is in the way"));
        return false;
    }
    return true;
}

} // namespace host

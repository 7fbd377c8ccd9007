#pragma once
// A folder of its own under the system's temporary folder, removed with everything in it.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace benchkit {

struct TempDir {
    std::filesystem::path path;
    // `prefix` names the folder; six random letters follow it.
    explicit TempDir(const char* prefix) {
        std::string templ =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
        if (!mkdtemp(templ.data())) std::abort();
        path = templ;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

} // namespace benchkit

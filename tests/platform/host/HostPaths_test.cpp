/*
 * Checks how the host layer finds the program's own folder, picks the folder for cards and creates
 * nested folders. The environment cases set their variables through a scope guard that puts the
 * old values back, because the environment is shared by the whole process.
 */
#include "platform/host/HostPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// Sets or unsets an environment variable for the test's lifetime.
class ScopedEnv {
public:
    // The old value is copied into a string before the change, since setenv may invalidate the
    // pointer getenv returned. A null value unsets the variable. The name is kept as a bare
    // pointer, so it must outlive the object.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(HostPaths, ExecutableDirHoldsThisTest) {
    const std::string dir = host::executable_dir();
    EXPECT_TRUE(fs::exists(fs::path(dir) / "test_platform_host")) << dir;
    EXPECT_EQ(host::default_disc_dir(), dir + "/disc");
}

TEST(HostPaths, CardsFolderFollowsXdgDataHome) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
        EXPECT_EQ(host::default_cards_dir(), "/data/home/versus/");
    }
    ScopedEnv home("HOME", "/home/player");
    // An unset, empty or relative value must give the folder under HOME. The inner guard ends with
    // each pass, so the next one starts from the original value.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv xdg("XDG_DATA_HOME", ignored);
        EXPECT_EQ(host::default_cards_dir(), "/home/player/.local/share/versus/")
            << (ignored ? ignored : "(unset)");
    }
}

TEST(HostPaths, MakeDirectoriesCreatesParentsAndReportsFailure) {
    const fs::path root = fs::path(testing::TempDir()) / ("host_paths_" + std::to_string(getpid()));
    fs::remove_all(root);
    const std::string nested = (root / "a" / "b").string();
    std::string message;
    EXPECT_TRUE(host::make_directories(nested, &message)) << message;
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(host::make_directories(nested, &message)) << "an existing folder is success";

    const fs::path file = root / "file";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // An ordinary file already has this name, so the call must fail and name the path.
    EXPECT_FALSE(host::make_directories(file.string(), &message));
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_FALSE(host::make_directories((file / "below").string(), &message));
    EXPECT_FALSE(host::make_directories("", &message));
    fs::remove_all(root);
}

} // namespace

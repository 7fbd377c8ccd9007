// The game's full profile save with its messages (save_profile: the location check with the
// presence scan, the progress window with its texts, the write, the status, the recount and the
// closing), against one atomic 8 KB replacement by the card library in the same run. The
// windows' display time is not counted: outside a process the builders' waits return at once.
#include "content/card_image.h"
#include "kernel/main.h"
#include "persist/gcmcard.h"
#include "persist/memcard.h"
#include "persist/plyrprofile.h"
#include "platform/card/CardFolder.h"
#include "platform/card/CardHost.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/host/HostVideo.h"
#include "platform/os/OSSettings.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Game {
    benchkit::TempDir temp{"benchsave"};
    Game() {
        char exe[PATH_MAX] = {};
        if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) std::abort();
        if (!host::video_open({.headless = true})) std::abort();
        dvd::disc_set_root((std::filesystem::path(exe).parent_path().parent_path() / "disc").string());
        OSSettingsSetLanguage(OS_LANG_ENGLISH);
        if (!game_startup()) std::abort();
        std::string error;
        if (!content::write_card_image(temp.path.string(), 0, content::sample_card_image(3), &error))
            std::abort();
        card::set_root(temp.path.string());
        update_storage_status();
        p1_profile = storage_status[0].image.profile[1];
        p1_profile_status = 1;
        p1_profile_device = 0;
        p1_profile_slot = 1;
    }
};

Game& game() {
    static Game g;
    return g;
}

void BM_SaveProfileWithMessages(benchmark::State& state) {
    game();
    for (auto _ : state) {
        ++p1_profile.versus_wins;
        if (save_profile(0, 2) != 1) state.SkipWithError("save");
    }
}
BENCHMARK(BM_SaveProfileWithMessages)->Unit(benchmark::kMicrosecond);

void BM_BaselineAtomicReplace(benchmark::State& state) {
    Game& g = game();
    const std::string dir = (g.temp.path / "plain").string();
    std::filesystem::create_directories(dir);
    const std::string block(8192, 'Z');
    for (auto _ : state)
        if (!card::replace_file_in(dir, "file", block)) state.SkipWithError("replace");
}
BENCHMARK(BM_BaselineAtomicReplace)->Unit(benchmark::kMicrosecond);

} // namespace

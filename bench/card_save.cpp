// The game's save and load of its one-block card file, call for call as the card layer makes
// them, against the plain host work of one atomic replacement (write a temporary file, flush,
// rename, flush the folder) and one read of the same 8 KB. A save replaces the file twice (the
// data, then its status), so about 2x the baseline is the floor.
#include "platform/card/CARD.h"
#include "platform/card/CardHost.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Setup {
    benchkit::TempDir temp{"benchcards"};
    const std::filesystem::path& dir = temp.path;
    alignas(32) u8 work[CARD_WORKAREA_SIZE];
    std::vector<u8> block = std::vector<u8>(8192, 0x5A);
    Setup() {
        card::set_root(dir.string());
        card::format_folder((dir / "card-a").string());
        CARDMount(0, work, nullptr);
        CARDFileInfo info;
        CARDCreate(0, "ZRVX", 8192, &info);
        CARDClose(&info);
        CARDUnmount(0);
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// What the game does before it reads or writes its file: probe, mount, check, count free
// blocks, open.
void mount_and_open(Setup& s, CARDFileInfo* info) {
    s32 mem = 0, sector = 0, bytes = 0, files = 0;
    CARDProbeEx(0, &mem, &sector);
    CARDMount(0, s.work, nullptr);
    CARDCheck(0);
    CARDFreeBlocks(0, &bytes, &files);
    CARDOpen(0, "ZRVX", info);
}

void BM_CardSave(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        CARDFileInfo info;
        mount_and_open(s, &info);
        if (CARDWrite(&info, s.block.data(), 8192, 0) != CARD_RESULT_READY)
            state.SkipWithError("write");
        CARDStat stat;
        CARDGetStatus(0, info.fileNo, &stat);
        stat.icon_addr = 64;
        stat.comment_addr = 0;
        CARDSetIconFormat(&stat, 0, CARD_STAT_ICON_RGB5A3);
        CARDSetIconSpeed(&stat, 0, CARD_STAT_SPEED_SLOW);
        CARDSetStatus(0, info.fileNo, &stat);
        s32 bytes = 0, files = 0;
        CARDFreeBlocks(0, &bytes, &files);
        CARDClose(&info);
        CARDUnmount(0);
    }
}
BENCHMARK(BM_CardSave)->Unit(benchmark::kMicrosecond);

void BM_CardLoad(benchmark::State& state) {
    Setup& s = setup();
    std::vector<u8> buffer(8192);
    for (auto _ : state) {
        CARDFileInfo info;
        mount_and_open(s, &info);
        CARDStat stat;
        CARDGetStatus(0, info.fileNo, &stat);
        if (CARDRead(&info, buffer.data(), 8192, 0) != CARD_RESULT_READY)
            state.SkipWithError("read");
        CARDClose(&info);
        CARDUnmount(0);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_CardLoad)->Unit(benchmark::kMicrosecond);

void BM_BaselineReplace(benchmark::State& state) {
    Setup& s = setup();
    const std::string dir = (s.dir / "plain").string();
    std::filesystem::create_directories(dir);
    const std::string temp = dir + "/.tmp", name = dir + "/file";
    const std::vector<u8> file(128 + 8192, 0x5A); // an entry and one block, as a card file
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::write(fd, file.data(), file.size()) < 0) state.SkipWithError("write");
        ::fsync(fd);
        ::close(fd);
        ::rename(temp.c_str(), name.c_str());
        const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        ::fsync(d);
        ::close(d);
    }
}
BENCHMARK(BM_BaselineReplace)->Unit(benchmark::kMicrosecond);

void BM_BaselineRead(benchmark::State& state) {
    Setup& s = setup();
    const std::string name = (s.dir / "plain" / "file").string();
    std::vector<u8> buffer(8192 + 128);
    for (auto _ : state) {
        const int fd = ::open(name.c_str(), O_RDONLY);
        if (::read(fd, buffer.data(), buffer.size()) < 0) state.SkipWithError("read");
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_BaselineRead)->Unit(benchmark::kMicrosecond);

} // namespace

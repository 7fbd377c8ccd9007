// Reading a 16 MB disc file through the file library in 32 KB chunks, and through the
// asynchronous requests (which split it into 32 KB chunks), against a plain read() loop of
// the same file. The file sits in the page cache after the first pass.
#include "assets/async.h"
#include "assets/tazkFile.h"
#include "kernel/jqMem.h"
#include "platform/dvd/DvdDisc.h"
#include "support/heaps.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr u32 kFileSize = 16u << 20;
constexpr u32 kChunk = 32768;

struct Setup {
    benchkit::TempDir temp{"benchdisc"};
    // Bound to temp.path, so temp has to stay declared above it: members are initialised in
    // declaration order.
    const std::filesystem::path& dir = temp.path;
    std::string file;
    Setup() {
        file = (dir / "big.bin").string();
        std::vector<char> bytes(kFileSize);
        // The cast keeps the low byte, so i = 20 gives 260 and stores 4; the pattern repeats every
        // 256 bytes.
        for (u32 i = 0; i < kFileSize; ++i)
            bytes[i] = static_cast<char>(i * 13);
        // The stream is a temporary, destroyed at the end of this statement, which flushes and
        // closes the file before any benchmark opens it.
        std::ofstream(file, std::ios::binary).write(bytes.data(), kFileSize);
        benchkit::start_heaps();
        dvd::disc_set_root(dir.string());
        tazkFileSystemInit();
        async_init();
    }
};

// Built on the first call and shared from then on, so whichever benchmark runs first pays for the
// set-up, outside its timed loop.
Setup& setup() {
    static Setup s;
    return s;
}

alignas(32) unsigned char chunk[kChunk];

void BM_TazkRead32K(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        tazkFile* f = tazkOpen("big.bin", "rb");
        u64 total = 0;
        s32 n;
        // A full pass is 512 chunks and a last call that returns 0. A negative result also ends
        // the loop and shows up as a short total.
        while ((n = tazkReadEx(chunk, 1, kChunk, f, 10)) > 0)
            total += static_cast<u64>(n);
        tazkClose(f);
        if (total != kFileSize) state.SkipWithError("short");
        benchmark::DoNotOptimize(chunk);
    }
    state.SetBytesProcessed(static_cast<s64>(state.iterations()) * kFileSize);
}

void BM_AsyncRead(benchmark::State& state) {
    setup();
    // Kept between calls because the benchmark library may enter this function several times while
    // it settles the iteration count.
    static std::vector<unsigned char>* whole = nullptr;
    if (!whole) whole = new std::vector<unsigned char>(kFileSize + 32);
    // Rounds up to a 32-byte boundary: a remainder of 8 adds 24, and the outer % 32 turns the 32
    // of an aligned address into 0. The 32 spare bytes cover the largest shift, 31.
    unsigned char* dest =
        whole->data() + (32 - reinterpret_cast<std::uintptr_t>(whole->data()) % 32) % 32;
    for (auto _ : state) {
        async_handle* h = async_open("big.bin", "rb");
        async_request* r = async_read(h, 0, dest, kFileSize, nullptr);
        async_wait_for_completion(r);
        // The result is read before the request is freed.
        if (r->result != ASYNC_OK) state.SkipWithError("failed");
        async_free_request(r);
        async_close(h);
        benchmark::DoNotOptimize(dest);
    }
    state.SetBytesProcessed(static_cast<s64>(state.iterations()) * kFileSize);
}

void BM_PlainRead32K(benchmark::State& state) {
    const std::string& file = setup().file;
    for (auto _ : state) {
        // If this fails, read() on -1 returns -1 and the total stays 0, which is reported as
        // short.
        int fd = ::open(file.c_str(), O_RDONLY);
        u64 total = 0;
        ssize_t n;
        while ((n = ::read(fd, chunk, kChunk)) > 0)
            total += static_cast<u64>(n);
        ::close(fd);
        if (total != kFileSize) state.SkipWithError("short");
        benchmark::DoNotOptimize(chunk);
    }
    state.SetBytesProcessed(static_cast<s64>(state.iterations()) * kFileSize);
}

// The same loop into the 16 MB destination the asynchronous read fills.
void BM_PlainReadWhole(benchmark::State& state) {
    const std::string& file = setup().file;
    static std::vector<unsigned char> whole(kFileSize);
    for (auto _ : state) {
        int fd = ::open(file.c_str(), O_RDONLY);
        u64 total = 0;
        ssize_t n;
        // The total doubles as the write offset, so the file must not be longer than the buffer.
        while ((n = ::read(fd, whole.data() + total, kChunk)) > 0)
            total += static_cast<u64>(n);
        ::close(fd);
        if (total != kFileSize) state.SkipWithError("short");
        benchmark::DoNotOptimize(whole.data());
    }
    state.SetBytesProcessed(static_cast<s64>(state.iterations()) * kFileSize);
}

BENCHMARK(BM_PlainRead32K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TazkRead32K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsyncRead)->Unit(benchmark::kMillisecond);

} // namespace

// Decoding a disc movie's pictures (640 x 448 VP9, "intro", 600 pictures) on one core, in
// pictures per second (goal: at least 240, four times the display's 60 Hz). The baseline, in
// the same run, copies the same plane bytes out of a strided picture as the decoder's hand-out
// does; x_baseline is the decode time over the copy time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dvd/DVD.h"
#include "platform/dvd/DVDFs.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/host/HostPaths.h"
#include "platform/moviekit/MovieDecode.h"
#include "platform/moviekit/MovieFile.h"
#include "sound/hvqm4play.h"

namespace {

struct Packets : moviekit::FrameSink {
    std::vector<std::vector<u8>> video;
    webm::Status on_frame(bool is_video, s64, const u8* data, std::size_t size) override {
        if (is_video) video.emplace_back(data, data + size);
        return webm::Status(webm::Status::kOkCompleted);
    }
};

const Packets& intro(u32* width, u32* height) {
    static moviekit::MovieHeader header;
    static const Packets packets = [] {
        Packets p;
        DVDInit();
        dvd::disc_set_root(host::executable_dir() + "/../disc"); // bench/ lies beside the disc
        DVDFileInfo file{};
        if (!DVDOpen("/moviesgc/intro.h4m", &file)) return p;
        std::string why;
        {
            moviekit::DvdReader reader(&file, nullptr, nullptr);
            if (moviekit::read_movie_header(reader, &header, &why)) return p;
        }
        moviekit::DvdReader reader(&file, nullptr, nullptr);
        moviekit::play_movie_frames(reader, header, p, &why);
        DVDClose(&file);
        return p;
    }();
    *width = header.width;
    *height = header.height;
    return packets;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_DecodeMoviePictures(benchmark::State& state) {
    u32 w = 0, h = 0;
    const Packets& p = intro(&w, &h);
    if (p.video.empty()) {
        state.SkipWithError("the built disc's intro movie is missing");
        return;
    }
    std::vector<u8> out(std::size_t(w) * h * 3 / 2);
    // The baseline's source: planes with the decoder's own row stride (32-byte aligned, padded).
    const u32 stride = (w + 64 + 31) & ~31u;
    std::vector<u8> strided(std::size_t(stride) * (h + 64) * 2);
    double decode_s = 0, copy_s = 0;
    u64 pictures = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        moviekit::PictureDecoder dec;
        dec.open(w, h);
        for (const auto& packet : p.video) {
            if (dec.decode(packet.data(), packet.size(), out.data()) !=
                moviekit::PictureDecoder::kPicture) {
                state.SkipWithError("a picture did not decode");
                return;
            }
            benchmark::DoNotOptimize(out.data());
        }
        decode_s += seconds_since(t0);
        pictures += p.video.size();
        state.PauseTiming();
        t0 = std::chrono::steady_clock::now();
        for (std::size_t n = 0; n < p.video.size(); ++n) {
            u8* dst = out.data();
            const u32 widths[3] = {w, w / 2, w / 2}, heights[3] = {h, h / 2, h / 2};
            const u8* plane = strided.data();
            for (int pl = 0; pl < 3; ++pl) {
                const u8* src = plane;
                for (u32 y = 0; y < heights[pl]; ++y, src += stride, dst += widths[pl])
                    std::memcpy(dst, src, widths[pl]);
                plane += std::size_t(stride) * (h + 32);
            }
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        copy_s += seconds_since(t0);
        state.ResumeTiming();
    }
    state.counters["pictures_per_second"] = double(pictures) / decode_s;
    state.counters["copies_per_second"] = double(pictures) / copy_s;
    state.counters["x_baseline"] = decode_s / copy_s;
    state.counters["x_60hz"] = double(pictures) / decode_s / 60.0;
}
BENCHMARK(BM_DecodeMoviePictures)->Unit(benchmark::kMillisecond)->Iterations(3);

// The full-screen player's work per picture: the decode and the conversion into the tiled RGBA8
// texture, in pictures per second of CPU time (the machine is shared; the work is one core's).
// The baseline, in the same run, copies the same RGBA bytes (a texture's worth) per picture.
// The calling thread's CPU time: the machine is shared, and the work is one core's.
double cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double cpu_seconds_since(double t) { return cpu_now() - t; }

void BM_DecodeAndConvertMoviePictures(benchmark::State& state) {
    u32 w = 0, h = 0;
    const Packets& p = intro(&w, &h);
    if (p.video.empty()) {
        state.SkipWithError("the built disc's intro movie is missing");
        return;
    }
    std::vector<u8> yuv(std::size_t(w) * h * 3 / 2);
    std::vector<u8> texture(std::size_t(w) * h * 4), rgba(texture.size(), 0x7F);
    double work_s = 0, copy_s = 0, convert_s = 0;
    u64 pictures = 0;
    for (auto _ : state) {
        double t0 = cpu_now();
        moviekit::PictureDecoder dec;
        dec.open(w, h);
        for (const auto& packet : p.video) {
            if (dec.decode(packet.data(), packet.size(), yuv.data()) !=
                moviekit::PictureDecoder::kPicture) {
                state.SkipWithError("a picture did not decode");
                return;
            }
            const double c0 = cpu_now();
            ConvertYUVToRGBA8_Fast(texture.data(), yuv.data(), w, h);
            convert_s += cpu_seconds_since(c0);
            benchmark::DoNotOptimize(texture.data());
        }
        work_s += cpu_seconds_since(t0);
        pictures += p.video.size();
        state.PauseTiming();
        t0 = cpu_now();
        for (std::size_t n = 0; n < p.video.size(); ++n) {
            std::memcpy(texture.data(), rgba.data(), rgba.size());
            benchmark::DoNotOptimize(texture.data());
            benchmark::ClobberMemory();
        }
        copy_s += cpu_seconds_since(t0);
        state.ResumeTiming();
    }
    state.counters["pictures_per_second"] = double(pictures) / work_s;
    state.counters["conversions_per_second"] = double(pictures) / convert_s;
    state.counters["copies_per_second"] = double(pictures) / copy_s;
    state.counters["x_baseline"] = work_s / copy_s;
    state.counters["x_60hz"] = double(pictures) / work_s / 60.0;
}
BENCHMARK(BM_DecodeAndConvertMoviePictures)->Unit(benchmark::kMillisecond)->Iterations(3);


} // namespace

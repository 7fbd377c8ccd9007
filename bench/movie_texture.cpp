// The full-screen player's work per picture: decoding a disc movie's picture (640 x 448 VP9,
// "intro", 600 pictures) and converting it into the tiled RGBA8 texture, on one core, in
// pictures per second of CPU time (goal: at least 240, four times the display's 60 Hz). The baseline, in the
// same run, copies the same RGBA bytes (a texture's worth) per picture; x_baseline is the decode
// and conversion time over the copy time.
#include <benchmark/benchmark.h>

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

// The calling thread's CPU time: the machine is shared, and the work is one core's.
double cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double seconds_since(double t) { return cpu_now() - t; }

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
            convert_s += seconds_since(c0);
            benchmark::DoNotOptimize(texture.data());
        }
        work_s += seconds_since(t0);
        pictures += p.video.size();
        state.PauseTiming();
        t0 = cpu_now();
        for (std::size_t n = 0; n < p.video.size(); ++n) {
            std::memcpy(texture.data(), rgba.data(), rgba.size());
            benchmark::DoNotOptimize(texture.data());
            benchmark::ClobberMemory();
        }
        copy_s += seconds_since(t0);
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

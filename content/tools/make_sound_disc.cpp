// Generates the disc's sound folder: make_sound_disc --out DIR [--threads N] [--listen DIR]
// (--listen also writes one WAV per bank group there).
#include "content/sound_disc.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::string out, listen;
    unsigned threads = 4;
    // Options come in name and value pairs; without --threads the count stays 4.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
        else if (!std::strcmp(argv[i], "--listen")) listen = argv[i + 1];
        else if (!std::strcmp(argv[i], "--threads")) threads = unsigned(std::atoi(argv[i + 1]));
    }
    // Only the output folder is required. The listening folder stays an empty string when not
    // given and is passed on like that.
    if (out.empty()) {
        std::fprintf(stderr, "usage: make_sound_disc --out DIR [--threads N] [--listen DIR]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    content::sound_disc_stats stats;
    std::string error;
    // On failure the statistics are not printed; the error string carries the reason and the exit
    // code is 1, against 2 for wrong usage.
    if (!content::write_sound_disc(out, threads, &error, &stats, listen)) {
        std::fprintf(stderr, "make_sound_disc: %s\n", error.c_str());
        return 1;
    }
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("make_sound_disc: %u banks, %u samples, %u streams (%.1f MB) in %.1f s\n",
                stats.banks, stats.samples, stats.streams, double(stats.stream_bytes) / 1e6, s);
    return 0;
}

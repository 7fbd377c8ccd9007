// Generates the disc's movies: make_movie_disc --out DIR --cache DIR [--threads N]
// (content/movie_disc.h). Movies whose key is unchanged are not encoded again.
#include "content/movie_disc.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    std::string out, cache;
    unsigned threads = 4;
    // Steps over name and value pairs, so a trailing name without its value is ignored and the
    // default or empty setting stays.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--out"))
            out = argv[i + 1];
        else if (!std::strcmp(argv[i], "--cache"))
            cache = argv[i + 1];
        else if (!std::strcmp(argv[i], "--threads"))
            threads = unsigned(std::atoi(argv[i + 1]));
    }
    if (out.empty() || cache.empty()) {
        std::fprintf(stderr, "usage: make_movie_disc --out DIR --cache DIR [--threads N]\n");
        return 2;
    }
    // The steady clock does not jump when the system time is changed, so the printed duration
    // holds.
    const auto start = std::chrono::steady_clock::now();
    content::movie_disc_stats stats;
    std::string error;
    if (!content::write_movie_disc(out, cache, threads, &error, &stats)) {
        std::fprintf(stderr, "make_movie_disc: %s\n", error.c_str());
        return 1;
    }
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Megabytes here are millions of bytes: 2,500,000 prints as 2.5.
    std::printf("make_movie_disc: %u movies, %u encoded (%.1f MB) in %.1f s\n", stats.movies,
                stats.encoded, double(stats.bytes) / 1e6, s);
    // Reached only after the movies were written, as a failure returns earlier. The temporary
    // stream closes at the end of the statement.
    std::ofstream(cache + "/stamp") << "done\n";
    return 0;
}

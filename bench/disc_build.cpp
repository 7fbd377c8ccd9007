// Making the built-in disc in memory from the manifest (every member, every container's layout,
// the catalogue source), against filling buffers of the same sizes: what the build step costs
// over the bytes it has to produce anyway.
#include "content/disc_builder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

void BM_BuildDisc(benchmark::State& state) {
    for (auto _ : state) {
        content::built_disc disc;
        std::string error;
        benchmark::DoNotOptimize(content::build_disc(content::disc_manifest(), &disc, &error));
        std::string source = content::catalogue_source(disc);
        benchmark::DoNotOptimize(source.data());
    }
}
BENCHMARK(BM_BuildDisc)->Unit(benchmark::kMillisecond);

// The baseline: buffers of the sizes the build produces, filled.
void BM_FillDiscSizedBuffers(benchmark::State& state) {
    content::built_disc disc;
    std::string error;
    content::build_disc(content::disc_manifest(), &disc, &error);
    std::vector<std::size_t> sizes;
    for (const content::built_container& c : disc.containers)
        sizes.push_back(c.layout.file.size());
    sizes.push_back(content::catalogue_source(disc).size());
    for (auto _ : state) {
        for (std::size_t n : sizes) {
            std::vector<u8> b(n);
            std::memset(b.data(), 0x5A, n);
            benchmark::DoNotOptimize(b.data());
        }
    }
}
BENCHMARK(BM_FillDiscSizedBuffers)->Unit(benchmark::kMillisecond);

} // namespace

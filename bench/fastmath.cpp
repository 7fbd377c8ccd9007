// The fast trigonometry and square roots against the C library's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kernel/gxMath.h"

namespace {

const std::vector<float>& angles() {
    static const std::vector<float> v = [] {
        std::vector<float> a(4096);
        // Runs from -20 up to just below 20 in steps of about 0.0098, a little over three full
        // turns each side of zero, so arguments outside one period are measured too; entry 2048 is
        // exactly 0.
        for (size_t i = 0; i < a.size(); ++i) a[i] = -20.0f + 40.0f * i / a.size();
        return a;
    }();
    return v;
}

const std::vector<float>& positives() {
    static const std::vector<float> v = [] {
        std::vector<float> a(4096);
        // The 0.001 offset keeps zero out of the table, where the reciprocal square root would be
        // infinite.
        for (size_t i = 0; i < a.size(); ++i) a[i] = 0.001f + 1000.0f * i / a.size();
        return a;
    }();
    return v;
}

// One iteration is a pass over the whole table, 4096 calls of f, so the cost of a single call
// comes from the items rate, not the time per iteration.
template <typename F> void run(benchmark::State& state, const std::vector<float>& in, F f) {
    for (auto _ : state) {
        float sum = 0.0f;
        for (float x : in) sum += f(x);
        // Summing and then consuming the sum keeps the compiler from dropping calls whose results
        // would go unused.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * in.size());
}

void BM_gxMathSin(benchmark::State& s) { run(s, angles(), gxMathSin); }
void BM_sinf(benchmark::State& s) { run(s, angles(), [](float a) { return std::sin(a); }); }
void BM_gxMathCos(benchmark::State& s) { run(s, angles(), gxMathCos); }
void BM_cosf(benchmark::State& s) { run(s, angles(), [](float a) { return std::cos(a); }); }
void BM_gxMathCosSin(benchmark::State& s) {
    run(s, angles(), [](float a) {
        float c, sn;
        gxMathCosSin(&c, &sn, a);
        // Adding the two makes both outputs count as used.
        return c + sn;
    });
}
void BM_sincosf(benchmark::State& s) {
    run(s, angles(), [](float a) {
        // The library call below takes the sine's address first, the reverse of the order passed
        // to gxMathCosSin.
        float c, sn;
        ::sincosf(a, &sn, &c);
        return c + sn;
    });
}
void BM_fisqrt(benchmark::State& s) { run(s, positives(), fisqrt); }
// The division belongs to this baseline, which is set against fisqrt; tsqrt is set against the
// bare root.
void BM_inv_sqrtf(benchmark::State& s) {
    run(s, positives(), [](float x) { return 1.0f / std::sqrt(x); });
}
void BM_tsqrt(benchmark::State& s) { run(s, positives(), tsqrt); }
void BM_sqrtf(benchmark::State& s) { run(s, positives(), [](float x) { return std::sqrt(x); }); }
// The angle table serves here simply as inputs of both signs.
void BM_gxMathArcTan(benchmark::State& s) { run(s, angles(), gxMathArcTan); }
void BM_atanf(benchmark::State& s) { run(s, angles(), [](float x) { return std::atan(x); }); }

} // namespace

BENCHMARK(BM_gxMathSin);
BENCHMARK(BM_sinf);
BENCHMARK(BM_gxMathCos);
BENCHMARK(BM_cosf);
BENCHMARK(BM_gxMathCosSin);
BENCHMARK(BM_sincosf);
BENCHMARK(BM_fisqrt);
BENCHMARK(BM_inv_sqrtf);
BENCHMARK(BM_tsqrt);
BENCHMARK(BM_sqrtf);
BENCHMARK(BM_gxMathArcTan);
BENCHMARK(BM_atanf);

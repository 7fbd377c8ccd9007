// The boot display's one-off work and the screenshot writer: tiling the loading picture,
// building the ROM font, and a 640 x 480 frame through the TGA writer and reader.
#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/jqMem.h"
#include "kernel/jqMemHeap.h"
#include "platform/os/OSFont.h"
#include "render/gcdisplay.h"
#include "render/image.h"
#include "render/tga.h"

namespace {

void BM_TileImage(benchmark::State& state) {
    // A static initialiser runs once per process, so the heaps survive the library calling this
    // function again with other iteration counts. The && starts the heaps only once the memory
    // system exists.
    static const bool heaps = jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr) && jqMemHeapInit();
    // No return is needed: after SkipWithError the timed loop makes no passes.
    if (!heaps) state.SkipWithError("no heaps");
    std::vector<u8> out(LOADING_IMAGE_SIZE);
    for (auto _ : state) {
        tile_image(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * LOADING_IMAGE_SIZE);
}
BENCHMARK(BM_TileImage);

void BM_InitRomFont(benchmark::State& state) {
    std::vector<u8> font(OS_FONT_SIZE_ANSI);
    for (auto _ : state) benchmark::DoNotOptimize(OSInitFont(reinterpret_cast<OSFontHeader*>(font.data())));
}
BENCHMARK(BM_InitRomFont);

// The caller owns the frame and must release it with tga_image_destroy.
TgaImage* frame() {
    TgaImage* image = tga_image_create(640, 480, 32);
    // Neighbouring bytes differ by 1 or 2, wrapping at 256, so the picture is not flat: byte 100
    // is 3100 >> 4 = 193, byte 200 is 387 - 256 = 131.
    for (size_t i = 0; i < image->pixels.size(); ++i) image->pixels[i] = u8(i * 31 >> 4);
    return image;
}

void BM_TgaWriteFrame(benchmark::State& state) {
    TgaImage* image = frame();
    std::vector<u8> out;
    for (auto _ : state) {
        tga_write(image, &out);
        benchmark::DoNotOptimize(out.data());
    }
    // The size is read after the loop because out is empty until the first write.
    state.SetBytesProcessed(state.iterations() * int64_t(out.size()));
    tga_image_destroy(image);
}
BENCHMARK(BM_TgaWriteFrame);

void BM_TgaReadFrame(benchmark::State& state) {
    TgaImage* image = frame();
    std::vector<u8> file;
    tga_write(image, &file);
    tga_image_destroy(image);
    // Freeing each decoded image inside the loop keeps memory level, and its cost is part of the
    // measured time.
    for (auto _ : state) tga_image_destroy(tga_read(file.data(), file.size(), "bench"));
    state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}
BENCHMARK(BM_TgaReadFrame);

} // namespace

// Word wrap of a 1000-character message in font 8 (the message window's body font) into about
// 20 lines, against a plain greedy wrap over the same glyph widths: the line breaks alone, and
// the whole layout with each line's text object made and moved into the message list.
#include <benchmark/benchmark.h>

#include "bench/support/heaps.h"
#include "frontend/text.h"
#include "persist/mcardmsg.h"
#include "render/fonts.h"

#include <string>
#include <vector>

namespace {

constexpr s32 kWidth = 500;

const std::string& message() {
    static const std::string text = [] {
        const char* words[] = {"The",   "Memory", "Card", "in",     "Slot",  "A",     "is",   "formatted",
                               "for",   "another", "market.", "To", "save", "a",     "file,", "you",
                               "will",  "need",   "to",   "format", "the",   "card", "first."};
        std::string t;
        for (size_t i = 0; t.size() < 1000; ++i) t += std::string(words[i % 23]) + " ";
        t.resize(1000);
        return t;
    }();
    return text;
}

s32 glyph(unsigned char c) {
    return c >= 32 ? font_journey.metrics.glyphs[c - 32].width : 0;
}

// The baseline: one pass over the characters, breaking at the last space that fits.
template <typename Line>
s32 greedy_wrap(const char* text, s32 width, Line&& line) {
    s32 lines = 0;
    const char* start = text;
    while (*start) {
        const char* last_space = nullptr;
        const char* c = start;
        s32 w = 0;
        for (; *c && *c != '\n'; ++c) {
            if (*c == ' ') last_space = c;
            w += glyph(static_cast<unsigned char>(*c));
            if (w > width && last_space) break;
        }
        const char* end = *c && *c != '\n' ? last_space : c;
        line(start, end);
        ++lines;
        start = *end ? end + 1 : end;
    }
    return lines;
}

void start() {
    static bool started = false;
    if (started) return;
    started = true;
    benchkit::start_heaps();
    benchkit::start_object_tables();
    init_font_system();
}

// The lines' objects gone and the clean-up list's nodes of them dropped, as a screen's walk does.
void clean_up() {
    clear_msg_list();
    apply_to_qxlist([](qxhdr*, u32) { return s32(0); }, &master_clean_up_list);
    do_delayed_mem_frees();
}

void BM_LineBreaks(benchmark::State& state) {
    start();
    const char* text = message().c_str();
    s32 lines = 0;
    for (auto _ : state) {
        lines = 0;
        for (const char* s = text; *s;) {
            const char* end = last_letter_on_this_line(&font_journey.metrics, s, kWidth);
            ++lines;
            s = *end == ' ' || *end == '\n' ? end + 1 : end;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_LineBreaks);

void BM_LineBreaksGreedyBaseline(benchmark::State& state) {
    start();
    s32 lines = 0;
    for (auto _ : state) {
        lines = greedy_wrap(message().c_str(), kWidth, [](const char*, const char*) {});
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_LineBreaksGreedyBaseline);

void BM_StringToParagraph(benchmark::State& state) {
    start();
    s32 lines = 0;
    for (auto _ : state) {
        lines = string_to_paragraph(message().c_str(), 8, 40, 400, kWidth, 0, OID_MCARD_MSG);
        state.PauseTiming();
        clean_up();
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_StringToParagraph);

void BM_StringToParagraphGreedyBaseline(benchmark::State& state) {
    start();
    static char line[1024];
    s32 lines = 0;
    for (auto _ : state) {
        s32 offset = 0;
        lines = greedy_wrap(message().c_str(), kWidth, [&](const char* b, const char* e) {
            std::copy(b, e, line);
            line[e - b] = 0;
            move_string_obj_to_msg_list(string_left_xy(OID_MCARD_MSG, 8, line, 40, 400 - offset));
            offset += s32(font_journey.metrics.line_height);
        });
        state.PauseTiming();
        clean_up();
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_StringToParagraphGreedyBaseline);

} // namespace

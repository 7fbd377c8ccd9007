#pragma once
// Banks made by the bank writer on a disc folder of the test's own, loaded through the library,
// and a manual clock that moves one TV field per frame.
#include <cmath>
#include <string>
#include <vector>

#include "../platform/dvd/TempDisc.h"
#include "VorqFixture.h"
#include "content/bank_writer.h"
#include "platform/os/OSTime.h"
#include "platform/soundkit/Mixer.h"
#include "platform/soundkit/SndFX.h"
#include "platform/soundkit/SndGroup.h"
#include "sound/vorqBank.h"
#include "sound/vorqSequence.h"

namespace vorqtest {

inline constexpr OSTime kField = OS_TIMER_CLOCK / 60; // one field: 800 frames at 48 kHz
inline constexpr u32 kFieldFrames = 800;

// A sine tone, looping or played once.
inline content::group_sample tone(u32 samples, bool loops, double period = 64) {
    content::group_sample s;
    s.pcm.resize(samples);
    for (u32 i = 0; i < samples; ++i)
        s.pcm[i] = s16(12000 * std::sin(2 * M_PI * double(i) / period));
    s.rate = 32000;
    s.loops = loops;
    return s;
}

inline u32 wave_in_use() {
    _jqMemHeapInfo info{};
    jqMemHeapGetInfo(wave_heap, &info);
    return info.bytesInUse;
}

class BankTest : public Vorq {
  protected:
    void SetUp() override {
        Vorq::SetUp();
        OSClockSetManual(OSSecondsToTicks(100));
        groups_ = sndGroupCount();
        wave_ = wave_in_use();
    }
    void TearDown() override {
        while (!loaded_.empty()) {
            vorqBankUnLoad(loaded_.back());
            loaded_.pop_back();
        }
        EXPECT_EQ(sndGroupCount(), groups_) << "every pushed group was popped";
        EXPECT_EQ(wave_in_use(), wave_) << "the sample blocks went back";
        OSClockUseReal();
        Vorq::TearDown();
    }

    // Writes /sndsgc/<name>.gsb (and .dsp).
    void write(const std::string& name, const content::bank_files& f) {
        write_file("sndsgc/" + name + ".gsb", f.gsb);
        if (!f.dsp.empty()) write_file("sndsgc/" + name + ".dsp", f.dsp);
    }
    void write_file(const std::string& rel, const std::vector<u8>& bytes) {
        const auto path = disc.root() / rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Loads a bank; TearDown unloads what the test left, newest first.
    vorqBank* load(const std::string& path) {
        vorqBank* b = vorqBankLoad(msi, path.c_str());
        if (b) loaded_.push_back(b);
        return b;
    }
    void unload(vorqBank* b) {
        std::erase(loaded_, b);
        vorqBankUnLoad(b);
    }

    // A bank of one or more programs over one tone (effect `fx`, group `group`).
    content::bank_files tone_bank(const std::vector<std::vector<content::bank_event>>& programs,
                                  u16 group = 20, u16 fx = 2000, bool loops = true,
                                  u32 samples = 3200) {
        kit_ = content::write_sample_group(group, {tone(samples, loops)}, {{fx, 0}});
        content::bank_desc d;
        d.group = group;
        d.samples = {{0, fx, 0}};
        for (size_t i = 0; i < programs.size(); ++i)
            d.entry_map.push_back(s16(i));
        d.programs = programs;
        d.kit = &kit_;
        return content::write_bank(d);
    }

    // Loads the tone bank as "/sndsgc/t.msb" and plays its sound `number`.
    vorqSound* play_program(const std::vector<std::vector<content::bank_event>>& programs,
                            s32 number = 0, f32 pan = 0.0f) {
        write("t", tone_bank(programs));
        loadedBank = load("/sndsgc/t.msb");
        if (!loadedBank) return nullptr;
        return vorqSoundFromHandle(
            vorqBankPlayVolPanPitch(loadedBank, number, -1, 1, 0, 1.0f, pan, 1.0f));
    }

    // One frame: the clock moves a field and the library ticks.
    static void frame() {
        OSClockAdvance(kField);
        vorqTick();
    }
    static u32 playbacks_in_use(const vorqSystem* s) {
        u32 n = 0;
        for (u32 i = 0; i < s->playbacks.count; ++i)
            n += (s->playbacks.base[i].flags & VORQ_POOL_IN_USE) != 0;
        return n;
    }
    u32 count_calls(const std::string& prefix) const {
        u32 n = 0;
        for (const std::string& c : calls)
            n += c.rfind(prefix, 0) == 0;
        return n;
    }

    TempDisc disc;
    vorqBank* loadedBank = nullptr;
    content::sample_group kit_pair_;

  private:
    content::sample_group kit_;
    std::vector<vorqBank*> loaded_;
    u32 groups_ = 0;
    u32 wave_ = 0;
};

// Events by kind, with the fields a test sets.
inline content::bank_event ev(u16 kind, u16 index = 0, u32 time = 0) {
    content::bank_event e;
    e.kind = kind;
    e.index = index;
    e.time = time;
    return e;
}

} // namespace vorqtest

// Two fighters (the built disc's fighter model with its 94 bones), each cross-fading between two
// of the disc's animations (the stance and the walk of a style), against the 16.7 ms of a 60 Hz
// frame (counter frame_share): one tick of their animation processes (advance and pose, through
// the scheduler), and the two poses alone.
#include "kernel/main.h"
#include "rig/anim_proc.h"
#include "rig/pose.h"
#include "support/fighters.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

struct scene {
    section_table_entry ste{};
    std::vector<char> file;
    qxpdata_anim* player[2] = {};
    bool ok = false;
};

u32 be32_at(const char* p) {
    const u8* b = reinterpret_cast<const u8*>(p);
    return u32(b[0]) << 24 | u32(b[1]) << 16 | u32(b[2]) << 8 | b[3];
}

const ssf_dir_entry* member(const ssf_dir_entry* d, const char* name) {
    for (const ssf_dir_entry* row = d + 1; row->info; ++row)
        if (std::string(row->info->name) == name) return row;
    return nullptr;
}

scene& setup() {
    static scene s;
    static bool made = false;
    if (made) return s;
    made = true;
    if (!benchkit::start_heaps()) return s;
    benchkit::start_object_tables();
    if (!benchkit::start_fighter_kit()) return s;
    const ssf_dir_entry* d = qx_catalogue_find_directory("wedrix.ssf");
    s.file = benchkit::read_disc_file("artgc/wedrix.ssf");
    const ssf_dir_entry* model = d ? member(d, "wedrix.sec") : nullptr;
    const ssf_dir_entry* anims = d ? member(d, "karate_anims.sec") : nullptr;
    if (!model || !anims || s.file.size() < anims->offset + anims->size) return s;
    if (!benchkit::load_section(s.ste, s.file, *model)) return s;
    // The stance (row 0) and the walk (row 5) of the style section, where the file holds them.
    const char* section = s.file.data() + anims->offset;
    auto record = [&](u32 row) {
        const u32 at = be32_at(section + SEC_OFFSET_DIRECTORY + row * SEC_DIRECTORY_ROW_SIZE + 4);
        const u8* r = reinterpret_cast<const u8*>(section + at);
        return qxa_check(r, anims->size - at) ? nullptr : reinterpret_cast<const qxa_hdr*>(r);
    };
    const qxa_hdr* stance = record(0);
    const qxa_hdr* walk = record(5);
    if (!stance || !walk) return s;
    bone_hierarchy_qxobj_list = nullptr;
    for (qxpdata_anim*& p : s.player) {
        qxobj* o = benchkit::fighter_object(s.ste);
        if (!o) return s;
        if (!create_qxproc_anim(PID_ANIM, p_animate, &p)) return s;
        qxitem_set(&p->obj, &o->header);
        set_anim_script(p, stance, ANIM_MODE_LOOP);
        transition_to_anim_script(p, walk, ANIM_MODE_LOOP, 0.0f);
        p->xfade = 0.5f; // held in the cross-fade: both animations every tick
    }
    s.ok = true;
    return s;
}

void BM_AnimTickTwoFighters(benchmark::State& state) {
    scene& s = setup();
    if (!s.ok) {
        state.SkipWithError("no fighters");
        return;
    }
    const auto spent = benchkit::time_ticks(
        state, [] { ++exec_tick_ctr; }, [] { benchmark::DoNotOptimize(qxproc_dispatch()); });
    if (s.player[0]->xfade != 0.5f) state.SkipWithError("the cross-fade ended");
    benchkit::report_frame_share(state, spent);
}
BENCHMARK(BM_AnimTickTwoFighters)->UseRealTime();

void BM_PoseTwoFighters(benchmark::State& state) {
    scene& s = setup();
    if (!s.ok) {
        state.SkipWithError("no fighters");
        return;
    }
    const auto pose_both = [&] {
        for (qxpdata_anim* p : s.player)
            benchmark::DoNotOptimize(pose_anim(p, 1));
    };
    benchkit::report_frame_share(state, benchkit::time_ticks(
                                            state, [] { ++exec_tick_ctr; }, pose_both));
}
BENCHMARK(BM_PoseTwoFighters)->UseRealTime();

} // namespace

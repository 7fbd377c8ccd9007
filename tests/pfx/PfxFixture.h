#pragma once
// A bare particle instance with its memory, and the engine's reports collected instead of
// printed.
#include "kernel/main.h"
#include "pfx/qx_particle.h"
#include "pfx/particle.h"
#include "platform/os/CRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// One tick of an effect's process on a bare instance: the frame rotation around its steps.
inline void pfx_test_tick(pfx_instance* inst) {
    pfx_frame_begin(inst);
    pfx_run_steps(inst);
    pfx_frame_end(inst);
}

inline std::vector<std::string>& pfx_reports() {
    static std::vector<std::string> reports;
    return reports;
}

class PfxTest : public testing::Test {
  protected:
    void SetUp() override {
        pfx_reports().clear();
        _pfx_config.halt = [](const char* m, pfx_config*) { pfx_reports().emplace_back(m); };
        game_speed = 1.0f;
        crt_srand(1);
        max_global_particle_count = 0; // frames drawn by earlier suites count too
        inst = std::make_unique<pfx_instance>();
        pfxvm_init(inst.get());
    }
    void TearDown() override {
        _pfx_config.halt = nullptr;
        game_speed = 1.0f;
    }
    // Sets the masks and capacity, runs the builder, lays out the memory.
    template <class Build>
    void make(u32 render_mask, u32 prop_mask, s32 capacity, Build build, u32 user_bytes = 0) {
        inst->render_mask = render_mask;
        inst->prop_mask = prop_mask;
        inst->capacity = capacity;
        inst->user_bytes = user_bytes;
        build(inst.get());
        const u32 size = pfx_particle_memory_size(inst.get());
        ASSERT_GT(size, 0u);
        memory.assign(size, 0);
        pfx_particle_memory_layout(inst.get(), memory.data());
    }
    void make(u32 render_mask, u32 prop_mask, s32 capacity) {
        make(render_mask, prop_mask, capacity, [](pfx_instance*) {});
    }
    bool reported(const std::string& m) const {
        return std::find(pfx_reports().begin(), pfx_reports().end(), m) != pfx_reports().end();
    }
    // Particle i's value of a field in the current frame.
    f32* vec(u32 field, s32 i) {
        return pfx_f32_at(pfx_get_field(inst.get(), -2, field),
                          pfx_get_struct_size(inst.get(), field), i);
    }
    f32& flt(u32 field, s32 i) { return *vec(field, i); }
    s32& integer(u32 field, s32 i) {
        return *pfx_s32_at(pfx_get_field(inst.get(), -2, field),
                           pfx_get_struct_size(inst.get(), field), i);
    }

    std::unique_ptr<pfx_instance> inst;
    std::vector<u8> memory;
};

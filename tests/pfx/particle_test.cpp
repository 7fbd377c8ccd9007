/*
 * Checks how effect instances lay out and manage particle memory: the property records, the render
 * records of each frame, and the lookups that give a field's address, type and size. The tests
 * build an instance with make from a render mask, a property mask and a capacity, then read its
 * pointers and strides directly. Frames are driven by hand: pfx_frame_begin moves on to the next
 * buffer and pfx_frame_end stores the live count in it. Colour packing, particle counting and the
 * halt message are covered too.
 */
#include "PfxFixture.h"

#include <cstring>

struct LayoutCase {
    u32 prop_mask;
    u32 user_bytes;
    u32 render_mask;
    s32 prop_stride;
    std::ptrdiff_t velocity_at; // -1: absent
    std::ptrdiff_t age_at;
    u32 render_size;
};

class PfxLayoutTest : public PfxTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(PfxLayoutTest, PropertyAndRenderRecords) {
    const LayoutCase& c = GetParam();
    make(
        c.render_mask, c.prop_mask, 4, [](pfx_instance*) {}, c.user_bytes);
    EXPECT_EQ(inst->prop_stride, c.prop_stride);
    auto at = [&](u32 field) -> std::ptrdiff_t {
        // prop_ptr starts at velocity, so the field id less PFXPP_VELOCITY is the index. A null
        // entry marks a field outside the property mask and becomes -1 here.
        u8* p = inst->prop_ptr[field - PFXPP_VELOCITY];
        return p ? p - inst->prop_memory : -1;
    };
    EXPECT_EQ(at(PFXPP_VELOCITY), c.velocity_at);
    EXPECT_EQ(at(PFXPP_AGE), c.age_at);
    EXPECT_EQ(pfx_estimate_render_size(inst.get()), c.render_size);
    EXPECT_EQ(inst->frames[1].stride, static_cast<s32>(c.render_size));
    // Frames follow one another without overlap, after the property records.
    EXPECT_GE(inst->frames[0].position, inst->prop_memory + c.prop_stride * 4);
    EXPECT_EQ(inst->frames[1].position - inst->frames[0].position, c.render_size * 4);
}

// User bytes come first in a property record: 8 of them move velocity from 0 to 8 and AGE from 12
// to 20. With 0x1FF, three 12-byte vectors precede AGE, which puts it at 36, and six 4-byte fields
// from there on give a stride of 36 + 24 = 60.
INSTANTIATE_TEST_SUITE_P(
    Masks, PfxLayoutTest,
    testing::Values(LayoutCase{0x3, 0, 0x2, 16, 0, 12, 12}, LayoutCase{0x3, 8, 0x2, 24, 8, 20, 12},
                    LayoutCase{0x2, 0, 0x232, 4, -1, 0, 20},
                    // AGE follows both free vectors; the table index and the rest follow AGE.
                    LayoutCase{0x1FF, 0, 0x372, 60, 0, 36, 36}));

TEST_F(PfxTest, RenderRecordOrderAndAbsentFields) {
    make(0x172, 0, 2); // position, colour, size, rotation, cell
    const pfx_render_frame& f = inst->frames[0];
    EXPECT_EQ(f.rotation - f.position, 12);
    EXPECT_EQ(f.color - f.position, 16);
    EXPECT_EQ(f.size - f.position, 20);
    EXPECT_EQ(f.cell - f.position, 24);
    EXPECT_EQ(f.stride, 36);
    EXPECT_EQ(pfx_get_field(inst.get(), 0, PFXPP_VELOCITY), nullptr);
    EXPECT_EQ(pfx_get_field(inst.get(), 0, PFXPP_VEC3), nullptr); // reached through prop_ptr only
    EXPECT_EQ(pfx_get_field(inst.get(), 0, 0x105), nullptr);
    // The second argument picks a frame. Index 3 lies past the ring, which is back at its start
    // after three begins.
    EXPECT_EQ(pfx_get_field(inst.get(), 3, PFXRF_POSITION), nullptr);
    EXPECT_EQ(pfx_get_field(inst.get(), 0, PFXEF_ACCEL), reinterpret_cast<u8*>(inst->accel));
}

TEST_F(PfxTest, SupportedRenderKinds) {
    // Each accepted mask has the position bit 0x2. 0x30 lacks it, while 0x1002 and 0x6 add a bit
    // that is refused.
    const std::pair<u32, BOOL> cases[] = {{0x2, TRUE},     {0x372, TRUE}, {0x232, TRUE},
                                          {0x1002, FALSE}, {0x30, FALSE}, {0x6, FALSE}};
    for (auto [mask, ok] : cases)
        EXPECT_EQ(pfx_native_is_supported_type(mask), ok) << mask;
    inst->render_mask = 0x1002;
    inst->capacity = 4;
    EXPECT_EQ(pfx_particle_memory_size(inst.get()), 0u);
}

TEST_F(PfxTest, FrameRotation) {
    make(0x2, 0, 2);
    const s32 start = inst->cur_frame;
    pfx_frame_begin(inst.get());
    EXPECT_EQ(inst->prev_frame, start);
    // -2 stands for the current frame and -1 for the previous one, so callers need not know the
    // ring index.
    EXPECT_EQ(pfx_get_field(inst.get(), -2, PFXRF_POSITION),
              inst->frames[inst->cur_frame].position);
    EXPECT_EQ(pfx_get_field(inst.get(), -1, PFXRF_POSITION), inst->frames[start].position);
    inst->live_count = 2;
    pfx_frame_end(inst.get());
    EXPECT_EQ(inst->frames[inst->cur_frame].count, 2);
    pfx_frame_begin(inst.get());
    EXPECT_EQ(inst->frames[inst->cur_frame].count, 0);
    pfx_frame_begin(inst.get());
    EXPECT_EQ(inst->cur_frame, start);
}

TEST_F(PfxTest, RequireFieldAfterLayout) {
    make(0x2, PFXPM_VELOCITY, 2);
    pfxvm_require_field(inst.get(), PFXPP_AGE);
    EXPECT_TRUE(reported("Tried to add field after memory was set!"));
    EXPECT_EQ(inst->prop_mask, PFXPM_VELOCITY);
    // Cleared so that the exact comparison below also proves the repeated request added no report.
    pfx_reports().clear();
    pfxvm_require_field(inst.get(), PFXPP_VELOCITY); // already there: silent
    pfxvm_require_field(inst.get(), 0x400);
    EXPECT_EQ(pfx_reports(), std::vector<std::string>{"Requiring illegal field"});
    EXPECT_EQ(pfx_get_struct_size(inst.get(), 0x500), 0);
    EXPECT_TRUE(reported("Invalid field ID for get_struct_size"));
}

TEST_F(PfxTest, SetRgbaTruncatesThenTakesTheLowByte) {
    u32 c;
    pfx_native_set_rgba(&c, 255.9f, 0.5f, 128.0f, 300.0f);
    u8 b[4];
    std::memcpy(b, &c, 4);
    // Worked values: 255.9 drops to 255, 0.5 to 0, and 300 keeps only its low byte, 300 - 256 =
    // 44.
    EXPECT_EQ(b[0], 255);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 128);
    EXPECT_EQ(b[3], 44);
    f32 r, g, bl, a;
    pfx_native_get_rgba(c, &r, &g, &bl, &a);
    EXPECT_EQ(a, 44.0f);
}

TEST_F(PfxTest, CountersAndHaltMessage) {
    make(0x2, 0, 8);
    inst->frames[inst->cur_frame].count = 5;
    pfx_count_begin();
    pfx_count_add(inst.get());
    pfx_count_add(inst.get());
    pfx_count_end();
    EXPECT_EQ(global_particle_count, 10);
    // A new begin restarts the sum at zero, while the maximum keeps the 10 of the pass before.
    pfx_count_begin();
    pfx_count_add(inst.get());
    pfx_count_end();
    EXPECT_EQ(global_particle_count, 5);
    EXPECT_EQ(max_global_particle_count, 10);

    // Without a halt handler the message goes to stderr, with a prefix and a newline added.
    _pfx_config.halt = nullptr;
    testing::internal::CaptureStderr();
    pfx_halt("Age initialized to 0 by default");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "PFX HALT:Age initialized to 0 by default\n");
}

TEST_F(PfxTest, FieldLookupsAgreeWithTheTables) {
    for (const pfx_field_row* t : {properties, render_fields})
        for (const pfx_field_row* r = t; r->mask != 0; ++r) {
            EXPECT_EQ(pfx_field_get_type(r->field), r->type) << std::hex << r->field;
            EXPECT_EQ(get_field_size(r->field), r->type == PFX_TYPE_VECTOR ? 12u : 4u);
        }
    // Ids in neither table still get the vector type, so only the size of 0 tells that a field is
    // unknown.
    for (u32 f : {0x0u, 0x105u, 0x200u, 0x201u, 0x309u, 0x400u}) {
        EXPECT_EQ(pfx_field_get_type(f), PFX_TYPE_VECTOR);
        EXPECT_EQ(get_field_size(f), 0u) << std::hex << f;
    }
}

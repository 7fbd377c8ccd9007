// The costumes' cloth set-ups.
//
// Given by the game: the rows of vz_cloth_bones and ulvent_cloth_bones, start_vezhrak_bones
// whole, and the operations named for start_vamp_f_bones, start_uzgrath_bones,
// start_gozram_bones and start_fatman_bones. Everything else here is invented tuning for the
// built-in disc's fighters, documented once:
// - Tables are made of strands: tag 1 + i is bone i % L of strand i / L (L = 6 unless noted),
//   the way the disc's fighter hangs its 36 cloth bones in six chains of six behind the pelvis
//   (strand c at x = -0.125 + 0.05 c, tags 6c + 1 to 6c + 6 going down). A strand's first bone
//   is pulled toward its rigid place and weighs little; the bones below hang and swing, with
//   less pull and more give the lower they are (strand_rows below).
// - Invented colliders use the disc fighter's bone numbers: 0 pelvis, 1 spine, 3 and 7 the
//   knees (whose segments are the thighs), 4 and 8 the feet (the shins), 9 chest, 11 neck,
//   14 and 19 the forearms (the upper arms), 16 head.
// - Counts of each kind of operation per set-up are the ones the game's set-ups have; the
//   values are plausible, not the game's.
#include "rig/cloth_setups.h"

#include "kernel/gxVect.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "rig/bones.h"
#include "rig/plyr.h"

#include <array>
#include <cstddef>
#include <initializer_list>

// The first bone is drawn 0.49 of the way to its rigid place per tick, the two below it about
// 0.31. Those two fall at twice its rate and differ from each other just in give.
const cloth_bone_row vz_cloth_bones[3] = {
    {1, {0.7f, 0.03f, 0.3f, 0.0f, 0.3f, 0.05f, 0.5f, 0.0f}, 0},
    {2, {0.56f, 0.045f, 0.6f, 0.01f, 0.3f, 0.05f, 0.5f, 0.0f}, 0},
    {3, {0.56f, 0.045f, 0.6f, 0.02f, 0.3f, 0.05f, 0.5f, 0.0f}, 0},
};

// Two strands of four with equal figures. Tags 1 and 5 are pulled by 0.36 per tick and have no
// gravity; the others have no pull, so gravity, the length rule and colliders place them.
const cloth_bone_row ulvent_cloth_bones[8] = {
    {1, {0.6f, 0.1f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f}, 0},
    {2, {0.0f, 0.35f, 0.3f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f}, 0},
    {3, {0.0f, 0.35f, 0.3f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f}, 0},
    {4, {0.0f, 0.4f, 0.3f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f}, 0},
    {5, {0.6f, 0.1f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f}, 0},
    {6, {0.0f, 0.35f, 0.3f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f}, 0},
    {7, {0.0f, 0.35f, 0.3f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f}, 0},
    {8, {0.0f, 0.4f, 0.3f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f}, 0},
};

namespace {

struct strand_tuning {
    f32 root_pull; // p0 of a strand's first bone
    f32 pull;      // p0 just below it, falling to 0 at the strand's end
    f32 inertia;   // p1 of the hanging bones
    // Used both as weight in springs and, through its root, as the velocity kept: 0.3 keeps about
    // 0.55.
    f32 weight;    // p2 of the hanging bones
    // Divided by 50 and negated on its way into the bone, so a positive value falls and a negative
    // one rises.
    f32 give;      // p3 of the lowest bone, less above
    // Squared later: 0.4 leaves 0.84 of the velocity at full contact.
    f32 friction;  // p4
    // Matters just for bones with extra points, whose hits it weakens.
    f32 softness;  // p7
};

// Builds a table at compile time from one tuning. length has to be at least 2, because the
// position in the strand is divided by length - 1.
template <std::size_t N>
constexpr std::array<cloth_bone_row, N> strand_rows(strand_tuning t, u32 length = 6,
                                                    u32 skip_from = 0, u32 skip_count = 0) {
    std::array<cloth_bone_row, N> rows{};
    for (u32 i = 0; i < N; ++i) {
        // Tags from skip_from on are moved up by skip_count (a costume without some strands).
        const u32 tag = 1 + i + (skip_from && i + 1 >= skip_from ? skip_count : 0);
        // Taken from the tag and not from the row, so a gap in the tags doesn't shift the strands.
        // With 10 tags skipped from 11 on, row 10 has tag 21 and position 2.
        const u32 k = (tag - 1) % length;
        // Runs from 0 at the first bone to 1 at the end of a full strand. At position 2 of 6 it is
        // 0.4, which gives a kRobe bone a pull of 0.18 and a give of 0.04.
        const f32 below = f32(k) / f32(length - 1);
        // A first bone weighs 0.1 and has neither gravity nor give, so it follows the body closely
        // and passes no length error up.
        if (k == 0)
            rows[i] = {tag, {t.root_pull, 0.1f, 0.0f, 0.0f, t.friction, 0.05f, 0.5f, 0.0f}, 0};
        else
            rows[i] = {tag,
                       {t.pull * (1.0f - below), t.inertia, t.weight, t.give * below, t.friction,
                        0.0f, 0.0f, t.softness},
                       0};
    }
    return rows;
}

// Skirts and robes: stiff at the belt, heavy below.
constexpr strand_tuning kRobe = {0.7f, 0.3f, 0.3f, 0.4f, 0.1f, 0.4f, 0.39f};
// Loose sashes and ribbons: light and slow to settle.
constexpr strand_tuning kRibbon = {0.6f, 0.15f, 0.6f, 0.25f, 0.05f, 0.3f, 0.0f};
// Hair and tassels.
constexpr strand_tuning kHair = {0.8f, 0.4f, 0.2f, 0.5f, 0.02f, 0.5f, 0.0f};
// Heavy coats and capes.
constexpr strand_tuning kCoat = {0.9f, 0.45f, 0.45f, 0.8f, 0.2f, 0.6f, 0.39f};
// Things that float (a negative weight).
constexpr strand_tuning kFloat = {0.6f, 0.2f, 0.5f, -0.25f, 0.0f, 0.2f, 0.0f};

// Two strands of seven, tags 1 to 7 and 8 to 14.
constexpr auto alt_hexmor_cloth_bones = strand_rows<14>(kRibbon, 7);
// Five full strands and a sixth that ends at its fifth bone. That last bone, tag 35, still has a
// pull of 0.06, since the pull reaches 0 just at position 5.
constexpr auto yk_cloth_bones = strand_rows<35>(kRobe);
// Three strands of three, with roots at tags 1, 4 and 7.
constexpr auto alt_yrvankazdel_cloth_bones = strand_rows<9>(kCoat, 3);
constexpr auto alt_zehnupavro_cloth_bones = strand_rows<24>(kRobe);
constexpr auto zehnupavro_cloth_bones = strand_rows<30>(kCoat);
constexpr auto weskagholan_cloth_bones = strand_rows<27>(kRobe);
constexpr auto alt_weskagholan_cloth_bones = strand_rows<30>(kCoat);
// One full strand and one of five bones, tags 7 to 11.
constexpr auto blind_cloth_bones = strand_rows<11>(kRibbon);
constexpr auto alt_blind_cloth_bones = strand_rows<30>(kRobe);
constexpr auto pelskor_cloth_bones = strand_rows<24>(kCoat);
constexpr auto alt_pelskor_cloth_bones = strand_rows<8>(kHair, 4);
// Strands of five, so tags 1, 6, 11 and 16 get the figures of a first bone; the last strand has
// three bones.
constexpr auto uzgrath_cloth_bones = strand_rows<18>(kHair, 5);
// Tag 19 begins a fourth strand and is its sole bone, so it gets a first bone's figures.
constexpr auto ih_cloth_bones = strand_rows<19>(kHair);
constexpr auto alt_ih_cloth_bones = strand_rows<19>(kRibbon);
constexpr auto okthor_cloth_bones = strand_rows<22>(kRobe);
constexpr auto alt_okthor_cloth_bones = strand_rows<28>(kCoat);
constexpr auto volkrashette_cloth_bones = strand_rows<18>(kRobe);
constexpr auto alt_volkrashette_cloth_bones = strand_rows<16>(kRibbon, 4);
constexpr auto dz_cloth_bones = strand_rows<18>(kCoat);
constexpr auto gv_cloth_bones = strand_rows<32>(kCoat);
constexpr auto seluvra_cloth_bones = strand_rows<18>(kHair);
constexpr auto zogmar_cloth_bones = strand_rows<15>(kRobe, 5);
// The weight of -0.25 gives the hanging bones +0.005 in y velocity per tick, so they drift up
// until their length or the pull holds them.
constexpr auto alt_zogmar_cloth_bones = strand_rows<15>(kFloat, 5);
constexpr auto vamp_f_cloth_bones = strand_rows<26>(kRobe);
// Tags 1 to 10 and 21 to 26.
constexpr auto alt_vamp_f_cloth_bones = strand_rows<16>(kRobe, 6, 11, 10);
constexpr auto keshult_cloth_bones = strand_rows<14>(kHair, 7);
constexpr auto alt_keshult_cloth_bones = strand_rows<16>(kRobe, 4);
constexpr auto volkrash_cloth_bones = strand_rows<10>(kRibbon, 5);
constexpr auto fatman_cloth_bones = strand_rows<35>(kCoat);
constexpr auto alt_fatman_cloth_bones = strand_rows<11>(kRobe);
constexpr auto vrego_cloth_bones = strand_rows<27>(kCoat);
constexpr auto alt_vrego_cloth_bones = strand_rows<15>(kRibbon, 5);

using tags = std::initializer_list<u32>;

// This and the helpers below act on plyr_obj, so it has to name the object being set up, and
// start_cloth_bones must have made its records. Without them no tag is found and nothing is set.
template <std::size_t N> void table(const std::array<cloth_bone_row, N>& t) {
    cloth_bones_init_by_tbl(plyr_obj, t.data(), s32(N));
}
void table(const cloth_bone_row* t, s32 n) {
    cloth_bones_init_by_tbl(plyr_obj, t, n);
}

void depths(tags materials, f32 v) {
    for (u32 m : materials)
        cloth_material_depth(m, v);
}
void floors(tags t, f32 h) {
    for (u32 tag : t)
        cloth_own_floor(tag, h);
}
// The range includes last, and tags without a bone are passed over.
void floors(u32 first, u32 last, f32 h) {
    for (u32 tag = first; tag <= last; ++tag)
        cloth_own_floor(tag, h);
}
// The result is null when the model lacks the bone or the collider can't be made. Adding members
// and the adjusting helpers below accept null, so set-ups nest these calls unchecked.
cloth_coll* cylinder(s32 bone, f32 r, tags members) {
    cloth_coll* c = insert_cloth_coll(plyr_obj, bone, r);
    for (u32 tag : members)
        cloth_coll_add_member(c, tag);
    return c;
}
// At most CLOTH_COLL_MAX_MEMBERS tags of the range are kept, so a call may cover 12 at most to
// lose none.
cloth_coll* cylinder(s32 bone, f32 r, u32 first, u32 last) {
    cloth_coll* c = insert_cloth_coll(plyr_obj, bone, r);
    for (u32 tag = first; tag <= last; ++tag)
        cloth_coll_add_member(c, tag);
    return c;
}
// below extends the cylinder past the pos_parent's end and above past the bone's own. With radius
// 0.1, length 0.4 and above 0.05, t runs from -0.1 to 0.55.
void widen(cloth_coll* c, f32 below, f32 above) {
    if (!c) return;
    c->lower -= below;
    c->upper += above;
}
// Sets the bound as a place on the axis, where widen shifts it.
void lower_at(cloth_coll* c, f32 v) {
    if (c) c->lower = v;
}
// Returns the collider so that the calls can be nested, as in widen(abs_test(cylinder(...))).
cloth_coll* abs_test(cloth_coll* c) {
    if (c) c->point_test = cloth_coll_point_cyl_abs;
    return c;
}
// Turns the cylinder into a container: members are pulled back when they leave the radius instead
// of being pushed out of it.
cloth_coll* inside_test(cloth_coll* c) {
    if (c) c->point_test = cloth_coll_point_cyl_inside;
    return c;
}
cloth_coll_plane* plane(s32 bone, RwV3d p, RwV3d n, tags members) {
    cloth_coll_plane* c = insert_cloth_coll_plane(plyr_obj, bone, p.x, p.y, p.z, n.x, n.y, n.z);
    for (u32 tag : members)
        cloth_coll_plane_add_member(c, tag);
    return c;
}
// A range wider than 12 tags would lose its end, which is why longer tables are spread over
// several planes on the same bone.
cloth_coll_plane* plane(s32 bone, RwV3d p, RwV3d n, u32 first, u32 last) {
    cloth_coll_plane* c = insert_cloth_coll_plane(plyr_obj, bone, p.x, p.y, p.z, n.x, n.y, n.z);
    for (u32 tag = first; tag <= last; ++tag)
        cloth_coll_plane_add_member(c, tag);
    return c;
}
// Two extra points across the bone, at +-x.
void extras(u32 tag, f32 x) {
    // The two points fill both places a bone has, so a bone given extras can take no further
    // point.
    cloth_extra_point(tag, x, 0.0f, 0.0f);
    cloth_extra_point(tag, -x, 0.0f, 0.0f);
}
void offsets(tags t, f32 x, f32 y, f32 z) {
    for (u32 tag : t)
        set_coll_offset(find_cloth_bone(plyr_obj, tag), x, y, z);
}
void offsets(u32 first, u32 last, f32 x, f32 z) {
    for (u32 tag = first; tag <= last; ++tag)
        set_coll_offset_xz(find_cloth_bone(plyr_obj, tag), x, z);
}
// Leaves the search for the two tags to insert_cloth_force; spring_rec does it here. Both arrive
// at insert_cloth_force_bones with the same values.
void spring(u32 a, u32 b, f32 rest, f32 k) {
    insert_cloth_force(plyr_obj, a, b, rest, k);
}
void spring_rec(u32 a, u32 b, f32 rest, f32 k) {
    insert_cloth_force_bones(plyr_obj, find_cloth_bone(plyr_obj, a), find_cloth_bone(plyr_obj, b),
                             rest, k);
}
// Each bone of the chain aims at the next.
void aims(tags chain) {
    // For {1, 2, 3} bone 1 aims at 2 and bone 2 at 3. The last bone of the chain gets no aim and
    // keeps turning with the direction from its parent.
    const u32* prev = nullptr;
    for (const u32& tag : chain) {
        if (prev) cloth_aim(*prev, tag);
        prev = &tag;
    }
}

// Used with kBack, this holds members at least 0.1 behind the bone. In an unturned bone at the
// origin the level is 0.1, and a member at z -0.04 is moved by 0.06 to z -0.1.
constexpr RwV3d kBehind = {0.0f, 0.0f, -0.1f};
constexpr RwV3d kBack = {0.0f, 0.0f, -1.0f};
// The mirror of the pair above: members stay at least 0.1 in front.
constexpr RwV3d kFront = {0.0f, 0.0f, 0.1f};
constexpr RwV3d kForward = {0.0f, 0.0f, 1.0f};

} // namespace

// The operations.

void cloth_material_depth(u32 material, f32 depth_offset) {
    // A material id the model lacks is passed over.
    if (qxmaterial* m = obj_find_qxmaterial_by_id(plyr_obj, material))
        m->depth_offset = depth_offset;
}

void cloth_own_floor(u32 tag, f32 height) {
    if (cloth_bone* cb = find_cloth_bone(plyr_obj, tag)) {
        // Without the flag apply_floor ignores floor_height and uses the default, so the two are
        // set together. The height counts from the object's own floor.
        cb->flags |= CLOTH_OWN_FLOOR;
        cb->floor_height = height;
    }
}

void cloth_coll_add_member(cloth_coll* coll, u32 tag) {
    cloth_bone* cb = find_cloth_bone(plyr_obj, tag);
    // A missing collider, an unknown tag and a full list all leave things as they are, without a
    // sign to the caller.
    if (coll && cb && coll->num_members < CLOTH_COLL_MAX_MEMBERS)
        coll->members[coll->num_members++] = cb;
}

void cloth_coll_plane_add_member(cloth_coll_plane* coll, u32 tag) {
    cloth_bone* cb = find_cloth_bone(plyr_obj, tag);
    if (coll && cb && coll->num_members < CLOTH_COLL_MAX_MEMBERS)
        coll->members[coll->num_members++] = cb;
}

void cloth_extra_point(u32 tag, f32 x, f32 y, f32 z) {
    cloth_bone* cb = find_cloth_bone(plyr_obj, tag);
    // A third point is dropped, which keeps num_extra_points within the array.
    if (!cb || cb->num_extra_points >= s32(CLOTH_MAX_EXTRA_POINTS)) return;
    cb->extra_points[cb->num_extra_points++] = {x, y, z};
}

void cloth_aim(u32 tag_a, u32 tag_b) {
    cloth_bone* a = find_cloth_bone(plyr_obj, tag_a);
    cloth_bone* b = find_cloth_bone(plyr_obj, tag_b);
    if (!a || !b) return;
    // From now on set_cloth_pos turns a toward b's new position instead of along the line from its
    // parent.
    a->aim = b;
    // The rest direction becomes the one from a to b. It is read from the object matrices at this
    // moment, so the pose during set-up matters.
    gxVectUVV3ToV3(&a->rest_dir, &a->bone->objmat->pos, &b->bone->objmat->pos);
}

// The set-ups.

void start_vezhrak_bones() {
    // Tag 1 gets no collider here; it is held by its pull, its length and the floor.
    table(vz_cloth_bones, 3);
    depths({1, 2}, -0.15f);
    floors({1, 2, 3}, 0.05f);
    // Four equal cylinders guard tags 2 and 3, and each keeps the default relative test.
    for (s32 bone : {1, 2, 4, 5})
        cylinder(bone, 0.1f, {2, 3});
    extras(2, 0.08f);
    // An offset to +z makes the cylinders push this bone toward its own front. It bends the extra
    // points' pushes as well, since they use the same offset.
    set_coll_offset_xz(find_cloth_bone(plyr_obj, 2), 0.0f, 0.1f);
    extras(3, 0.12f);
    set_coll_offset_xz(find_cloth_bone(plyr_obj, 3), 0.0f, 0.1f);
}

void start_alt_hexmor_bones() {
    table(alt_hexmor_cloth_bones);
    // Takes all tags but the two first bones, 1 and 8, which is exactly the 12 a plane can hold.
    plane(0, kBehind, kBack, {2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14});
    plane(3, {0.0f, 0.0f, -0.08f}, kBack, 3, 6);
    // The same figures as for bone 3 above, seven tags on, which is the other strand.
    plane(7, {0.0f, 0.0f, -0.08f}, kBack, 10, 13);
    // Ties the lowest bones of the two strands; a fifth of the error is taken out per tick, so
    // they can swing apart for a while.
    spring(7, 14, 0.25f, 0.2f);
    // The chain stops at tag 5, so 5, 6 and 7 turn along the line from their parents. The second
    // strand does the same from 12 on.
    aims({1, 2, 3, 4, 5});
    aims({8, 9, 10, 11, 12});
}

void start_yrvankazdel_bones() {
    table(yk_cloth_bones);
    depths({1, 2, 3, 4, 5, 6, 7}, 0.02f);
    // The thighs push the strands on their side; the two widened ones take the middle strands.
    cylinder(7, 0.1f, {2, 3, 4, 5, 6, 8, 9, 10, 11, 12});
    // Nine members and not ten, because the table ends at tag 35 and the last strand has no sixth
    // bone.
    cylinder(3, 0.1f, {26, 27, 28, 29, 30, 32, 33, 34, 35});
    cylinder(8, 0.08f, {4, 5, 6, 10, 11, 12});
    cylinder(4, 0.08f, {28, 29, 30, 34, 35});
    // The first bone of each of the six strands. The lower bound moves from -0.14 to -0.19, past
    // the pos_parent's end.
    widen(cylinder(1, 0.14f, {1, 7, 13, 19, 25, 31}), 0.05f, 0.0f);
    widen(cylinder(7, 0.1f, 14, 18), 0.0f, 0.05f);
    widen(cylinder(3, 0.1f, 20, 24), 0.0f, 0.05f);
    // Tags 1 to 7 get a point on their -x side and 8 to 14 one on their +x side, so one edge of
    // the bone is tested besides its middle.
    for (u32 tag = 1; tag <= 14; ++tag)
        cloth_extra_point(tag, tag <= 7 ? -0.025f : 0.025f, 0.0f, 0.0f);
    // Tag 14 already has its +x point from the loop, and with this one it is tested on both sides.
    cloth_extra_point(14, -0.025f, 0.0f, 0.0f);
    offsets(1, 22, 0.0f, -0.02f);
}

void start_alt_yrvankazdel_bones() {
    table(alt_yrvankazdel_cloth_bones);
    // The first bones 1, 4 and 7 are left out. The cylinder ends 0.28 past the bone: its radius of
    // 0.18 and the 0.1 added here.
    widen(cylinder(9, 0.18f, {2, 3, 5, 6, 8, 9}), 0.0f, 0.1f);
    for (u32 tag = 2; tag <= 9; ++tag)
        extras(tag, 0.04f);
    // Lower than the default of 0.1, so these bones can hang closer to the ground; tag 1 keeps the
    // default.
    floors(2, 9, 0.06f);
    offsets(2, 9, 0.0f, -0.03f);
}

void start_alt_zehnupavro_bones() {
    table(alt_zehnupavro_cloth_bones);
    depths({1, 2, 3, 4, 5}, 0.01f);
    widen(cylinder(3, 0.1f, {2, 3, 4, 5, 6, 8, 9, 10, 11, 12}), 0.05f, 0.0f);
    widen(cylinder(7, 0.1f, {14, 15, 16, 17, 18, 20, 21, 22, 23, 24}), 0.0f, 0.05f);
    // The 24 tags need two planes with the same figures, one for every 12.
    plane(0, kBehind, kBack, 1, 12);
    plane(0, kBehind, kBack, 13, 24);
    // The normal leans upward, so a first bone pushed back by this plane is also raised a little.
    plane(9, {0.0f, 0.0f, -0.12f}, {0.0f, 0.2f, -1.0f}, {1, 7, 13, 19});
    plane(1, kBehind, kBack, {2, 8, 14, 20});
    // Springs join the third bones across the strands, 3 to 9 to 15 to 21, and the fifth bones
    // likewise. A tenth of the error goes per tick, which keeps the strands together without
    // making them stiff.
    spring(3, 9, 0.05f, 0.1f);
    spring(5, 11, 0.05f, 0.1f);
    spring(9, 15, 0.05f, 0.1f);
    spring(11, 17, 0.05f, 0.1f);
    spring(15, 21, 0.05f, 0.1f);
    spring(17, 23, 0.05f, 0.1f);
    offsets(2, 6, 0.0f, -0.02f);
    offsets(8, 12, 0.0f, -0.02f);
    offsets(14, 18, 0.0f, -0.02f);
    offsets(20, 21, 0.0f, -0.02f);
}

void start_zehnupavro_bones() {
    table(zehnupavro_cloth_bones);
    depths({1, 2, 3}, -0.05f);
    // The outer strands are shared between the thighs, and their lower bones meet the shins as
    // well. The middle strand, tags 13 to 18, has no collider.
    cylinder(3, 0.1f, {20, 21, 22, 23, 24, 26, 27, 28, 29, 30});
    cylinder(7, 0.1f, {2, 3, 4, 5, 6, 8, 9, 10, 11, 12});
    cylinder(4, 0.08f, {23, 24, 29, 30});
    cylinder(8, 0.08f, {5, 6, 11, 12});
    // Joins the ends of neighbouring outer strands, 6 with 12 and 24 with 30; the middle strand's
    // end stays free.
    spring(6, 12, 0.05f, 0.2f);
    spring(24, 30, 0.05f, 0.2f);
    extras(18, 0.05f);
    offsets(2, 6, 0.0f, -0.02f);
    offsets(8, 12, 0.0f, -0.02f);
    offsets(14, 18, 0.0f, -0.02f);
    // A range of one tag, since the xz form of offsets takes a first and a last.
    offsets(20, 20, 0.0f, -0.02f);
}

void start_weskagholan_bones() {
    table(weskagholan_cloth_bones);
    depths({1, 2, 3, 4, 5}, 0.03f);
    // Together with the next plane this covers the tags that are not first bones; those, 1, 7, 13,
    // 19 and 25, go to the plane on bone 9.
    plane(0, kBehind, kBack, {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 14, 15});
    plane(0, kBehind, kBack, {16, 17, 18, 20, 21, 22, 23, 24, 26, 27});
    plane(9, kBehind, kBack, {1, 7, 13, 19, 25});
    plane(1, kBehind, {0.0f, 0.3f, -1.0f}, {2, 8, 14, 20, 26});
    // Tags 1 to 7 may sink to 0.05, while the next seven stop at 0.13, above the default that tags
    // 15 to 27 keep.
    floors(1, 7, 0.05f);
    floors(8, 14, 0.13f);
}

void start_alt_weskagholan_bones() {
    table(alt_weskagholan_cloth_bones);
    depths({1, 2, 3, 4, 5}, 0.03f);
    // Widened at both ends, so t runs from -0.15 to 0.15 past the bone.
    widen(cylinder(3, 0.1f, {20, 21, 22, 23, 24, 26, 27, 28, 29, 30}), 0.05f, 0.05f);
    widen(cylinder(7, 0.1f, {2, 3, 4, 5, 6, 8, 9, 10, 11, 12}), 0.05f, 0.05f);
    cylinder(4, 0.08f, {23, 24, 29, 30});
    cylinder(8, 0.08f, {5, 6, 11, 12});
    // 30 tags take three planes, the last one with six members.
    plane(0, kBehind, kBack, 1, 12);
    plane(0, kBehind, kBack, 13, 24);
    plane(0, kBehind, kBack, 25, 30);
    plane(9, kBehind, kBack, {1, 7, 13, 19, 25});
    // The lowest bone of each strand may come down to 0.05; the bones above it stop at the default
    // of 0.1.
    floors({6, 12, 18, 24, 30}, 0.05f);
    offsets(2, 6, 0.0f, -0.03f);
    offsets(8, 12, 0.0f, -0.03f);
    offsets(20, 24, 0.0f, -0.03f);
    offsets(26, 26, 0.0f, -0.03f);
}

void start_blind_bones() {
    table(blind_cloth_bones);
    depths({1, 2}, 0.05f);
    // One strand per thigh. The second has four members here, because its strand ends at tag 11.
    widen(cylinder(3, 0.09f, {2, 3, 4, 5, 6}), 0.0f, 0.05f);
    widen(cylinder(7, 0.09f, {8, 9, 10, 11}), 0.0f, 0.05f);
    plane(0, kBehind, kBack, 1, 11);
    plane(9, kBehind, kBack, {1, 7});
    // Every second tag gets points 0.03 to both sides, so the strand is tested as a band without
    // the cost of testing all its bones so.
    for (u32 tag : {2, 4, 6, 8, 10})
        extras(tag, 0.03f);
    floors(1, 11, 0.03f);
    offsets(1, 11, 0.0f, -0.02f);
}

void start_alt_blind_bones() {
    table(alt_blind_cloth_bones);
    depths({1, 2, 3, 4, 5}, -0.02f);
    cylinder(3, 0.1f, {20, 21, 22, 23, 24, 26, 27, 28, 29, 30});
    cylinder(7, 0.1f, {2, 3, 4, 5, 6, 8, 9, 10, 11, 12});
    // The middle strand is a member of both thigh cylinders, so either leg can push it.
    widen(cylinder(3, 0.1f, 14, 18), 0.0f, 0.05f);
    widen(cylinder(7, 0.1f, 14, 18), 0.0f, 0.05f);
    cylinder(1, 0.14f, {1, 7, 13, 19, 25});
    plane(0, kBehind, kBack, 1, 12);
    plane(0, kBehind, kBack, 13, 24);
    plane(0, kBehind, kBack, 25, 30);
    plane(9, kBehind, kBack, {1, 7, 13, 19, 25});
    // A weak tie between the ends of the outermost strands: with a rest length of 0.3, an error of
    // 0.1 is corrected by 0.005 per tick.
    spring(6, 30, 0.3f, 0.05f);
    // Three levels result: 0.05 for tags 1 to 12, 0.08 for 13 to 23 and the default of 0.1 for the
    // rest.
    floors(1, 12, 0.05f);
    floors(13, 23, 0.08f);
    offsets(2, 6, 0.0f, -0.02f);
    offsets(8, 12, 0.0f, -0.02f);
    offsets(14, 16, 0.0f, -0.02f);
}

void start_pelskor_bones() {
    table(pelskor_cloth_bones);
    widen(cylinder(3, 0.1f, {14, 15, 16, 17, 18, 20, 21, 22, 23, 24}), 0.05f, 0.05f);
    widen(cylinder(7, 0.1f, {2, 3, 4, 5, 6, 8, 9, 10, 11, 12}), 0.05f, 0.05f);
    // The lower bound becomes -0.25, the radius of 0.15 and the 0.1 added here.
    widen(cylinder(1, 0.15f, {1, 7, 13, 19}), 0.1f, 0.0f);
    plane(9, kBehind, kBack, {1, 7, 13, 19});
    offsets(2, 6, 0.0f, -0.03f);
    offsets(8, 12, 0.0f, -0.03f);
    offsets(14, 15, 0.0f, -0.03f);
}

void start_alt_pelskor_bones() {
    table(alt_pelskor_cloth_bones);
    depths({1, 2}, 0.1f);
    // Bone 11 guards all but the first bones 1 and 5, and the next cylinder takes just the two
    // lowest bones of each strand, which are then in both.
    cylinder(11, 0.06f, {2, 3, 4, 6, 7, 8});
    cylinder(9, 0.16f, {3, 4, 7, 8});
    offsets({2, 3, 4, 6, 7, 8}, 0.0f, 0.0f, -0.02f);
}

void start_uzgrath_bones() {
    table(uzgrath_cloth_bones);
    cylinder(11, 0.07f, 1, 10);
    cylinder(9, 0.17f, 11, 18);
    // A stiffness of 1 takes out the whole error each tick, so 14 and 18 stay about 0.03 apart.
    // The two springs below have rest lengths growing to 0.15 and 0.35 and are looser, so the
    // strands spread toward the top.
    spring(14, 18, 0.03f, 1.0f);
    spring(13, 17, 0.15f, 0.1f);
    spring(12, 16, 0.35f, 0.1f);
    aims({6, 7, 8, 9, 10});
    // This chain ends on 18 and the next on 14, so the two tied bones aim at each other.
    aims({11, 12, 13, 14, 18});
    aims({15, 16, 17, 18, 14});
    // A negative floor lets these bones sink below the object's floor. Tags 6, 11 and 15 are in
    // none of the ranges and keep the default.
    floors(1, 5, -0.05f);
    floors(7, 10, 0.03f);
    floors(12, 14, 0.03f);
    floors(16, 18, 0.03f);
}

void start_irbeth_bones() {
    // Without colliders or springs the bones are governed by pull, gravity, length and the default
    // floor; they can pass through the body.
    table(ih_cloth_bones);
}

void start_alt_irbeth_bones() {
    // The same 19 tags with the lighter ribbon tuning, again without colliders.
    table(alt_ih_cloth_bones);
}

void start_okthor_bones() {
    table(okthor_cloth_bones);
    depths({1, 2, 3, 4}, 0.02f);
    cylinder(3, 0.1f, {14, 15, 16, 17, 18, 20, 21, 22});
    cylinder(7, 0.1f, {2, 3, 4, 5, 6, 8, 9, 10, 11, 12});
    plane(0, kBehind, kBack, 1, 12);
    plane(0, kBehind, kBack, 13, 22);
    plane(9, kBehind, kBack, {1, 7, 13, 19});
    // The lower half of a strand gets a second half-space that moves with the leg, besides the one
    // on bone 0 above.
    plane(3, {0.0f, 0.0f, -0.07f}, kBack, {16, 17, 18});
    plane(7, {0.0f, 0.0f, -0.07f}, kBack, {4, 5, 6});
    extras(6, 0.03f);
    extras(12, 0.03f);
    extras(18, 0.03f);
    // Equal to CLOTH_DEFAULT_FLOOR, but these bones would keep 0.1 if that default were changed.
    floors({4, 5, 6, 10, 11, 12, 16, 17, 18}, 0.1f);
    offsets(2, 6, 0.0f, -0.02f);
    offsets(8, 12, 0.0f, -0.02f);
    offsets(14, 15, 0.0f, -0.02f);
}

void start_alt_okthor_bones() {
    table(alt_okthor_cloth_bones);
    depths({1, 2, 3, 4, 5}, -0.05f);
    // This set-up uses half-spaces alone. They record no contact depth, so the friction of the
    // rows has no effect here.
    plane(0, kBehind, kBack, 1, 12);
    plane(0, kBehind, kBack, 13, 24);
    plane(0, kBehind, kBack, 25, 28);
    plane(9, kBehind, kBack, {1, 7, 13, 19, 25});
    plane(1, kBehind, kBack, {2, 8, 14, 20, 26});
    plane(3, {0.0f, 0.0f, -0.07f}, kBack, 20, 24);
    plane(7, {0.0f, 0.0f, -0.07f}, kBack, 2, 6);
    plane(4, {0.0f, 0.0f, -0.06f}, kBack, {23, 24});
    plane(8, {0.0f, 0.0f, -0.06f}, kBack, {5, 6});
}

void start_volkrashette_bones() {
    table(volkrashette_cloth_bones);
    depths({1, 2, 3}, 0.04f);
    // The two outer strands meet thigh and shin on their side. The middle strand, tags 7 to 12, is
    // a member of no collider.
    cylinder(3, 0.1f, {14, 15, 16, 17, 18});
    cylinder(7, 0.1f, {2, 3, 4, 5, 6});
    cylinder(4, 0.08f, {16, 17, 18});
    cylinder(8, 0.08f, {4, 5, 6});
    offsets(2, 6, 0.0f, -0.02f);
    offsets(8, 12, 0.0f, -0.02f);
    offsets(14, 15, 0.0f, -0.02f);
}

void start_alt_volkrashette_bones() {
    table(alt_volkrashette_cloth_bones);
    depths({1, 2, 3, 4}, 0.06f);
    widen(cylinder(3, 0.1f, {10, 11, 12, 14, 15, 16}), 0.05f, 0.0f);
    widen(cylinder(7, 0.1f, {2, 3, 4, 6, 7, 8}), 0.05f, 0.0f);
    // The thigh cylinders above are extended at the pos_parent's end and these at the bone's own
    // end, so the pairs reach further up and down the leg.
    widen(cylinder(4, 0.08f, {11, 12, 15, 16}), 0.0f, 0.05f);
    widen(cylinder(8, 0.08f, {3, 4, 7, 8}), 0.0f, 0.05f);
    // The first two bones of an outer strand also meet an arm cylinder.
    cylinder(14, 0.06f, {13, 14});
    cylinder(19, 0.06f, {5, 6});
    plane(0, kBehind, kBack, 1, 12);
    floors({4, 8, 12, 16, 3, 7, 11}, 0.05f);
    offsets(2, 4, 0.0f, -0.02f);
    offsets(6, 8, 0.0f, -0.02f);
    offsets(10, 12, 0.0f, -0.02f);
    offsets(14, 15, 0.0f, -0.02f);
}

void start_duskelvehra_bones() {
    table(dz_cloth_bones);
    depths({1, 2}, -0.1f);
    cylinder(3, 0.11f, {14, 15, 16, 17, 18});
    cylinder(7, 0.11f, {2, 3, 4, 5, 6});
    cylinder(4, 0.09f, {16, 17, 18});
    cylinder(8, 0.09f, {4, 5, 6});
    plane(0, kBehind, kBack, 1, 12);
    plane(0, kBehind, kBack, 13, 18);
    plane(9, kBehind, kBack, {1, 7, 13});
    plane(1, kBehind, kBack, {2, 8, 14});
    plane(0, kFront, kForward, {7, 8, 9});
    // The strands' ends are joined in a row, 6 to 12 to 18, and the spring below ties the outer
    // strands directly at their third bones.
    spring(6, 12, 0.05f, 0.3f);
    spring(12, 18, 0.05f, 0.3f);
    spring(3, 15, 0.1f, 0.1f);
    // These ends get a point on the +x side alone, and tag 9 below gets one on its -x side.
    for (u32 tag : {6, 12, 18})
        cloth_extra_point(tag, 0.03f, 0.0f, 0.0f);
    cloth_extra_point(9, -0.03f, 0.0f, 0.0f);
    offsets(2, 6, 0.0f, -0.03f);
    offsets(8, 12, 0.0f, -0.03f);
    offsets(14, 17, 0.0f, -0.03f);
}

void start_gozram_bones() {
    table(gv_cloth_bones);
    depths({1, 2, 3, 4}, 0.08f);
    // The absolute test sets a bone exactly on the surface. The bounds grow by 0.5 at both ends,
    // to -0.72 below, so the cylinder reaches far past its segment.
    widen(abs_test(cylinder(9, 0.22f, {1, 7, 13, 19, 25, 31})), 0.5f, 0.5f);
    widen(abs_test(cylinder(3, 0.21f, {20, 21, 22, 23, 24, 26, 27, 28, 29, 30})), 0.5f, 0.5f);
    abs_test(cylinder(7, 0.09f, {2, 3, 4, 5, 6, 8, 9, 10, 11, 12}));
    abs_test(cylinder(8, 0.09f, {4, 5, 6, 10, 11, 12}));
    // A second cylinder on bone 3 with the same figures, because the one above already has ten of
    // its 12 members.
    widen(abs_test(cylinder(3, 0.21f, {14, 15, 16, 17, 18, 32})), 0.5f, 0.5f);
    // Half-spaces all round the hips and legs: behind and beside each of bones 0 to 6.
    struct side {
        // p and n are in the space of this bone, as plane takes them; n needs no unit length,
        // since it is normalised when the plane is made.
        s32 bone;
        RwV3d p, n;
        u32 first, last;
    };
    // A bone needs several rows where more than one side is closed off or its tags exceed 12. Each
    // range here spans 12 tags at most, so none is dropped.
    static const side kSides[22] = {
        {0, {0, 0, -0.12f}, {0, 0, -1}, 1, 12},    {0, {0, 0, -0.12f}, {0, 0, -1}, 13, 24},
        {0, {0, 0, -0.12f}, {0, 0, -1}, 25, 32},   {0, {0.15f, 0, 0}, {1, 0, 0}, 25, 32},
        {0, {-0.15f, 0, 0}, {-1, 0, 0}, 1, 6},     {0, {0, 0, 0.12f}, {0, 0, 1}, 7, 12},
        {1, {0, 0, -0.1f}, {0, 0.2f, -1}, 1, 12},  {1, {0, 0, -0.1f}, {0, 0.2f, -1}, 13, 24},
        {1, {0, 0, -0.1f}, {0, 0.2f, -1}, 25, 32}, {2, {0, 0, -0.08f}, {0, 0, -1}, 19, 30},
        {2, {0.08f, 0, 0}, {1, 0, 0}, 25, 30},     {3, {0, 0, -0.08f}, {0, 0, -1}, 20, 30},
        {3, {0.08f, 0, 0}, {1, 0, 0}, 26, 30},     {3, {0, 0, 0.08f}, {0, 0, 1}, 20, 24},
        {4, {0, 0, -0.07f}, {0, 0, -1}, 22, 24},   {4, {0, 0, -0.07f}, {0, 0, -1}, 28, 30},
        {5, {0, 0, -0.06f}, {0, 0, -1}, 23, 24},   {5, {0, 0, -0.06f}, {0, 0, -1}, 29, 30},
        {6, {0, 0, -0.08f}, {0, 0, -1}, 2, 12},    {6, {-0.08f, 0, 0}, {-1, 0, 0}, 2, 6},
        {6, {0, 0, 0.08f}, {0, 0, 1}, 8, 12},      {6, {0, 0, -0.08f}, {0, 0.3f, -1}, 14, 18},
    };
    for (const side& s : kSides)
        plane(s.bone, s.p, s.n, s.first, s.last);
    spring_rec(6, 31, 0.22f, 0.12f);
    spring_rec(7, 32, 0.24f, 0.18f);
    // Joins the ends of four neighbouring strands in a row, 12 to 18 to 24 to 30, to act as a hem.
    spring_rec(12, 18, 0.06f, 0.15f);
    spring_rec(18, 24, 0.06f, 0.15f);
    spring_rec(24, 30, 0.06f, 0.15f);
    spring_rec(3, 9, 0.05f, 0.1f);
    spring_rec(15, 21, 0.05f, 0.1f);
    spring_rec(21, 27, 0.05f, 0.1f);
    offsets(2, 28, 0.0f, -0.02f);
}

void start_ulvent_bones() {
    table(ulvent_cloth_bones, 8);
    cylinder(3, 0.1f, {6, 7, 8});
    cylinder(7, 0.1f, {2, 3, 4});
    // Tags 2 and 6 are members here as well as of a thigh cylinder, so they are kept out of both.
    cylinder(1, 0.14f, {2, 6});
    plane(0, kBehind, kBack, 1, 8);
    floors(1, 8, 0.03f);
    offsets({2, 3, 4, 6, 7, 8}, 0.0f, 0.0f, -0.02f);
}

void start_seluvra_bones() {
    table(seluvra_cloth_bones);
    // Both cylinders take exactly 12 tags, and the middle strand, 7 to 12, belongs to both.
    cylinder(11, 0.07f, 1, 12);
    cylinder(9, 0.17f, 7, 18);
    plane(9, kBehind, kBack, 1, 12);
    plane(9, kBehind, kBack, 13, 18);
    // The first bone of each strand is held 0.11 behind bone 16 and, through the planes above, 0.1
    // behind bone 9.
    plane(16, {0.0f, 0.0f, -0.11f}, kBack, {1, 7, 13});
    plane(1, kBehind, kBack, {4, 5, 6, 10, 11, 12});
    plane(1, kBehind, kBack, {16, 17, 18});
}

void start_zogmar_bones() {
    table(zogmar_cloth_bones);
    depths({1, 2}, 0.18f);
    cylinder(3, 0.1f, {7, 8, 9, 10, 12, 13, 14, 15});
    cylinder(7, 0.1f, {2, 3, 4, 5});
    extras(5, 0.04f);
    extras(10, 0.04f);
    // Paired by index with the tags below: tag 5 gets -0.03, tag 10 gets 0.023 and tags 7 and 12
    // share 0.065. The differing heights keep strands lying on the ground from settling in one
    // plane. Both lists have to stay the same length as the loop.
    const f32 heights[12] = {-0.03f, 0.001f, 0.02f, 0.023f, 0.03f,  0.033f,
                             0.037f, 0.04f,  0.05f, 0.06f,  0.065f, 0.065f};
    const u32 at[12] = {5, 4, 3, 10, 9, 8, 15, 14, 13, 2, 7, 12};
    for (u32 i = 0; i < 12; ++i)
        cloth_own_floor(at[i], heights[i]);
    offsets({5, 10}, 0.0f, 0.0f, -0.02f);
}

void start_alt_zogmar_bones() {
    table(alt_zogmar_cloth_bones);
    depths({1, 2}, 0.18f);
    cylinder(3, 0.1f, {7, 8, 9, 10, 12, 13, 14, 15});
    cylinder(7, 0.1f, {2, 3, 4, 5});
    extras(5, 0.04f);
    extras(10, 0.04f);
    const f32 heights[10] = {0.02f, 0.023f, 0.03f,  0.033f, 0.037f,
                             0.04f, 0.05f,  0.065f, 0.08f,  0.1f};
    // Runs across the strands from their ends upward, so floors rise from 0.02 at tag 5 to 0.1 at
    // tag 2. Tags 7 and 12 are not listed and stop at the default, which is also 0.1.
    const u32 at[10] = {5, 10, 15, 4, 9, 14, 3, 8, 13, 2};
    for (u32 i = 0; i < 10; ++i)
        cloth_own_floor(at[i], heights[i]);
    offsets({5, 10}, 0.0f, 0.0f, -0.02f);
}

void start_vamp_f_bones() {
    table(vamp_f_cloth_bones);
    // The normal points mostly up and a little forward, so tags 22 to 26 are lifted over a slope
    // in front of bone 9 rather than pushed straight ahead.
    plane(9, {0.0f, 0.0f, 0.22f}, {0.0f, 1.0f, 0.4f}, 22, 26);
    // Here the normal points down and back, which sends bones caught by it out behind and below.
    plane(0, {0.0f, 0.0f, -0.18f}, {0.0f, -0.8f, -1.0f}, {12, 13, 14, 16, 17, 18, 20});
    // Tag 20 is a member of this cylinder and the next, so both parts of the leg push it.
    cylinder(7, 0.12f, {12, 13, 14, 20});
    cylinder(8, 0.12f, {16, 17, 18, 20});
    offsets({12, 13, 14, 16, 17, 18, 20}, 0.0f, 0.0f, -0.02f);
}

void start_alt_vamp_f_bones() {
    table(alt_vamp_f_cloth_bones);
    // Tags 11 to 20 don't exist in this costume's table, so the members go from 10 to 22. These
    // are again 12, a full plane.
    plane(0, kBehind, kBack, {2, 3, 4, 5, 6, 8, 9, 10, 22, 23, 24, 25});
}

void start_keshult_bones() {
    table(keshult_cloth_bones);
    // Both strands swing freely above a floor of 0.03; nothing keeps them out of the body.
    floors(1, 14, 0.03f);
}

void start_alt_keshult_bones() {
    table(alt_keshult_cloth_bones);
    depths({1, 2}, -0.03f);
    widen(cylinder(3, 0.1f, {10, 11, 12, 14, 15, 16}), 0.05f, 0.05f);
    widen(cylinder(7, 0.1f, {2, 3, 4, 6, 7, 8}), 0.05f, 0.05f);
    cylinder(4, 0.08f, {11, 12, 15, 16});
    cylinder(8, 0.08f, {3, 4, 7, 8});
    plane(0, kBehind, kBack, 1, 12);
    plane(0, kBehind, kBack, 13, 16);
    // The half-spaces follow the strand downward: first bones behind bone 9, second bones behind
    // bone 1, and the lower ones of the middle strands behind the thighs.
    plane(9, kBehind, kBack, {1, 5, 9, 13});
    plane(1, kBehind, kBack, {2, 6, 10, 14});
    plane(3, {0.0f, 0.0f, -0.07f}, kBack, {11, 12});
    plane(7, {0.0f, 0.0f, -0.07f}, kBack, {3, 4});
    floors(1, 16, 0.05f);
    offsets(2, 16, 0.0f, -0.02f);
}

void start_volkrash_bones() {
    table(volkrash_cloth_bones);
    depths({1, 2}, 0.05f);
    plane(9, kBehind, kBack, 1, 10);
    plane(1, kBehind, kBack, {2, 3, 7, 8});
    plane(0, kBehind, kBack, {3, 4, 5, 8, 9, 10});
    plane(3, {0.0f, 0.0f, -0.07f}, kBack, {9, 10});
    plane(7, {0.0f, 0.0f, -0.07f}, kBack, {4, 5});
    // The springs join bones at equal places in the two strands, five tags apart; the fourth
    // bones, 4 and 9, are left untied.
    spring(2, 7, 0.05f, 0.2f);
    spring(3, 8, 0.05f, 0.2f);
    spring(5, 10, 0.05f, 0.2f);
    aims({1, 2, 3, 4, 5});
    aims({6, 7, 8, 9, 10});
    // The chains above leave 5 and 10 without an aim. These two calls, one for each direction,
    // make the ends face each other.
    aims({5, 10});
    aims({10, 5});
}

void start_fatman_bones() {
    table(fatman_cloth_bones);
    depths({1, 2, 3, 4, 5}, -0.1f);
    // Holds tag 1 within 0.09 of the axis. lower_at has to be the outermost call, because cylinder
    // sets the bound to -radius; points short of 0.1 are then measured from the axis point at 0.1.
    lower_at(inside_test(cylinder(7, 0.09f, {1})), 0.1f);
    lower_at(inside_test(cylinder(8, 0.09f, {3})), 0.1f);
    // The second pair is wider, at 0.11, and starts further along the axis, at 0.2.
    lower_at(inside_test(cylinder(7, 0.11f, {2})), 0.2f);
    lower_at(inside_test(cylinder(8, 0.11f, {4})), 0.2f);
    widen(abs_test(cylinder(9, 0.24f, {7, 13, 19, 25, 31})), 0.2f, 0.2f);
    // Extended at the pos_parent's end alone, to -0.4; the upper bound stays one radius past the
    // bone.
    widen(abs_test(cylinder(1, 0.2f, {8, 14, 20, 26, 32})), 0.2f, 0.0f);
    widen(abs_test(cylinder(3, 0.12f, {27, 28, 29, 30, 33, 34, 35})), 0.05f, 0.05f);
    widen(abs_test(cylinder(7, 0.12f, {9, 10, 11, 12, 15, 16, 17, 18})), 0.05f, 0.05f);
    widen(abs_test(cylinder(16, 0.12f, {5, 6})), 0.0f, 0.1f);
    spring(12, 18, 0.05f, 0.2f);
    spring(18, 24, 0.05f, 0.2f);
    spring(24, 30, 0.05f, 0.2f);
    // The last strand has no sixth bone, so the row of ends closes on its fifth, tag 35.
    spring(30, 35, 0.05f, 0.2f);
    spring(9, 15, 0.05f, 0.1f);
    spring(15, 21, 0.05f, 0.1f);
    spring(21, 27, 0.05f, 0.1f);
    for (u32 tag : {12, 18, 24, 30})
        cloth_extra_point(tag, 0.03f, 0.0f, 0.0f);
    offsets(8, 18, 0.0f, -0.03f);
}

void start_alt_fatman_bones() {
    table(alt_fatman_cloth_bones);
    depths({1, 2}, -0.1f);
    // The two first bones get a cylinder of their own on bone 9; the remaining tags are divided
    // between the two thigh cylinders below.
    widen(abs_test(cylinder(9, 0.22f, {1, 7})), 0.1f, 0.1f);
    widen(abs_test(cylinder(3, 0.11f, {8, 9, 10, 11})), 0.05f, 0.05f);
    widen(abs_test(cylinder(7, 0.11f, {2, 3, 4, 5, 6})), 0.05f, 0.05f);
    // The one cylinder here with the relative test, which may push tags 2 and 8 past its surface.
    widen(cylinder(1, 0.18f, {2, 8}), 0.05f, 0.0f);
    offsets({2, 3, 4, 5, 6, 8, 9}, 0.0f, 0.0f, -0.03f);
}

void start_vrego_bones() {
    table(vrego_cloth_bones);
    depths({1, 2, 3}, 0.03f);
    cylinder(3, 0.11f, {20, 21, 22, 23, 24, 26, 27});
    cylinder(7, 0.11f, {2, 3, 4, 5, 6, 8, 9, 10, 11, 12});
    // The shins take the lower three bones of a strand, which are thus members of two cylinders,
    // and reach 0.05 further past the foot.
    widen(cylinder(4, 0.09f, {22, 23, 24}), 0.0f, 0.05f);
    widen(cylinder(8, 0.09f, {4, 5, 6, 10, 11, 12}), 0.0f, 0.05f);
    widen(cylinder(1, 0.15f, {1, 7, 13, 19, 25}), 0.1f, 0.0f);
    plane(0, kBehind, kBack, 1, 12);
    plane(0, kBehind, kBack, 13, 24);
    plane(0, kBehind, kBack, 25, 27);
    plane(9, kBehind, kBack, {1, 7, 13, 19, 25});
    plane(3, {0.0f, 0.0f, -0.07f}, kBack, 20, 24);
    plane(7, {0.0f, 0.0f, -0.07f}, kBack, 2, 6);
    spring_rec(6, 12, 0.05f, 0.2f);
    spring_rec(12, 18, 0.05f, 0.2f);
    spring_rec(18, 24, 0.05f, 0.2f);
    spring_rec(3, 9, 0.05f, 0.1f);
    spring_rec(9, 15, 0.05f, 0.1f);
    spring_rec(15, 21, 0.05f, 0.1f);
    spring_rec(21, 27, 0.05f, 0.1f);
    // A weak tie across the three joined gaps above. Its rest length of 0.2 is longer than their
    // 0.15 together, so it works slightly against them and spreads the row.
    spring_rec(6, 24, 0.2f, 0.05f);
    offsets(2, 24, 0.0f, -0.03f);
}

void start_alt_vrego_bones() {
    table(alt_vrego_cloth_bones);
    depths({1, 2, 3, 4}, 0.03f);
    plane(9, kBehind, kBack, {1, 6, 11});
    // The first bones are held behind bone 9 and also behind bone 16, and have to satisfy both
    // half-spaces.
    plane(16, {0.0f, 0.0f, -0.11f}, kBack, {1, 6, 11});
    plane(11, {0.0f, 0.0f, -0.06f}, kBack, {2, 7, 12});
    plane(9, kBehind, kBack, 1, 12);
    plane(9, kBehind, kBack, 13, 15);
    plane(1, kBehind, kBack, {4, 5, 9, 10, 14, 15});
    // A normal along the bone's +y keeps tags 3 to 5 at least 0.07 to that side of bone 14; the
    // next plane does the same for tags 13 to 15 on bone 19.
    plane(14, {0.0f, 0.07f, 0.0f}, {0.0f, 1.0f, 0.0f}, {3, 4, 5});
    plane(19, {0.0f, 0.07f, 0.0f}, {0.0f, 1.0f, 0.0f}, {13, 14, 15});
}

// The name is made from the function itself, so the two can't drift apart. data() and size() need
// a std::array, which is why the two sets with plain tables are written out with their row counts.
#define CLOTH_SETUP(name, tbl)                                                                     \
    { #name, name, tbl.data(), s32(tbl.size()) }
// Binds a set-up's name and function to the table that function loads. The table pointers stay
// valid for the whole run, since the tables are static. More entries than NUM_CLOTH_SETUPS would
// not compile, while fewer would leave null ones at the end, so the constant has to change with
// the list.
const cloth_setup_info cloth_setups[NUM_CLOTH_SETUPS] = {
    {"start_vezhrak_bones", start_vezhrak_bones, vz_cloth_bones, 3},
    CLOTH_SETUP(start_alt_hexmor_bones, alt_hexmor_cloth_bones),
    CLOTH_SETUP(start_yrvankazdel_bones, yk_cloth_bones),
    CLOTH_SETUP(start_alt_yrvankazdel_bones, alt_yrvankazdel_cloth_bones),
    CLOTH_SETUP(start_alt_zehnupavro_bones, alt_zehnupavro_cloth_bones),
    CLOTH_SETUP(start_zehnupavro_bones, zehnupavro_cloth_bones),
    CLOTH_SETUP(start_weskagholan_bones, weskagholan_cloth_bones),
    CLOTH_SETUP(start_alt_weskagholan_bones, alt_weskagholan_cloth_bones),
    CLOTH_SETUP(start_blind_bones, blind_cloth_bones),
    CLOTH_SETUP(start_alt_blind_bones, alt_blind_cloth_bones),
    CLOTH_SETUP(start_pelskor_bones, pelskor_cloth_bones),
    CLOTH_SETUP(start_alt_pelskor_bones, alt_pelskor_cloth_bones),
    CLOTH_SETUP(start_uzgrath_bones, uzgrath_cloth_bones),
    CLOTH_SETUP(start_irbeth_bones, ih_cloth_bones),
    CLOTH_SETUP(start_alt_irbeth_bones, alt_ih_cloth_bones),
    CLOTH_SETUP(start_okthor_bones, okthor_cloth_bones),
    CLOTH_SETUP(start_alt_okthor_bones, alt_okthor_cloth_bones),
    CLOTH_SETUP(start_volkrashette_bones, volkrashette_cloth_bones),
    CLOTH_SETUP(start_alt_volkrashette_bones, alt_volkrashette_cloth_bones),
    CLOTH_SETUP(start_duskelvehra_bones, dz_cloth_bones),
    CLOTH_SETUP(start_gozram_bones, gv_cloth_bones),
    {"start_ulvent_bones", start_ulvent_bones, ulvent_cloth_bones, 8},
    CLOTH_SETUP(start_seluvra_bones, seluvra_cloth_bones),
    CLOTH_SETUP(start_zogmar_bones, zogmar_cloth_bones),
    CLOTH_SETUP(start_alt_zogmar_bones, alt_zogmar_cloth_bones),
    CLOTH_SETUP(start_vamp_f_bones, vamp_f_cloth_bones),
    CLOTH_SETUP(start_alt_vamp_f_bones, alt_vamp_f_cloth_bones),
    CLOTH_SETUP(start_keshult_bones, keshult_cloth_bones),
    CLOTH_SETUP(start_alt_keshult_bones, alt_keshult_cloth_bones),
    CLOTH_SETUP(start_volkrash_bones, volkrash_cloth_bones),
    CLOTH_SETUP(start_fatman_bones, fatman_cloth_bones),
    CLOTH_SETUP(start_alt_fatman_bones, alt_fatman_cloth_bones),
    CLOTH_SETUP(start_vrego_bones, vrego_cloth_bones),
    CLOTH_SETUP(start_alt_vrego_bones, alt_vrego_cloth_bones),
};
#undef CLOTH_SETUP

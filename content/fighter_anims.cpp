// Invented animations of the built-in disc, for the generated fighter of content/fighter_models.cpp
// (bone i of the bones table is tag 0x1000 + i, each bone at the joint it turns: 0 pelvis, 3
// lower spine, 9 chest, 13 neck, 16 head; left and right 1 and 2 hips, 4 and 5 knees, 7 and 8
// ankles, 15 and 17 shoulders, 18 and 19 elbows, 24 and 25 wrists; the left hand's fingers 26,
// 28, 30 and their second joints 34, 36, 38). Rotations are kind-4 keys, the root's position a
// kind-1 channel on bone 0; every record has keys at frame 0 and at its frame count n, loops end
// where they began (plus their total root movement), and the first word of record i is i, then
// its name. Lengths are in units (the figure is 1.76 tall), angles in degrees. What each section
// holds:
// - a style's 100 animations: 0 the stance (a 40-frame breathing loop), 1 step forward (0.4),
//   2 step back (0.3), 3 and 4 side steps right and left (0.3) (the steps 32 frames each), 5
//   walk-forward loop (0.8 per 32 frames), 6 walk-back loop (0.6), 7 and 8 side-walk loops right
//   and left (0.5), 9 and 10 standing block in and hold, 13 and 14 crouch block in and hold, 20
//   crouch, 30 to 45 and 95 to 97 the moves (content/fighter_anims_styles.cpp), 68 victory pose,
//   69 victory loop; the other rows hold the
//   stance's first pose for two frames;
// - a fighter's own 51: 0 to 9 special moves (strike combinations), 33 the finishing move's
//   opening (a spread-armed wind-up, 150 frames), the held pose elsewhere;
// - the strength test's 15: 0 waiting, 1 and 2 warm-ups, 3 and 4 build-ups, 5 and 6 success
//   strikes, 7 to 12 failure strikes (main and two variants, twice), 13 and 14 the failure and
//   success poses; the strikes' frame counts name their kinds (strength_test_count_ok);
// - the shared animations: 4 turn round, 7 jump landing, 20 and 21 hit reactions to the head and
//   the body, 22 knock-down, 100 and 101 wall dodges, 117 roll-up, 118 to 121 rolls, 150
//   turn to face the screen, 190 falling dead, 192 dizzy loop, then the held pose;
// - the quest's 7 trial animations: 0 and 1 the winner's, 2 to 6 the loser's falls;
// - the 50 hand poses: the left hand's fingers curled from 0 (open) to 90 degrees (fist), one
//   frame each;
// - scene sections: idle sways of different speeds;
// - and in every section the rows of content/fighter_anims_moves.cpp (steps, crouch, dashes,
//   jumps, jump attacks, guards) in place of the above.
#include "content/fighter_anims.h"
#include "content/fighter_anims_finishing.h"
#include "content/fighter_anims_moves.h"
#include "content/hall_camera.h"
#include "content/fighter_anims_styles.h"
#include "content/fighter_anims_reactions.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>

namespace content {

namespace {

constexpr f32 kPi = 3.14159265f;

struct quat {
    f32 x = 0, y = 0, z = 0, w = 1;
};

quat axis_angle(f32 ax, f32 ay, f32 az, f32 degrees) {
    const f32 h = degrees * kPi / 360.0f;
    const f32 s = std::sin(h);
    return {ax * s, ay * s, az * s, std::cos(h)};
}

// a b: b first, then a.
quat mul(const quat& a, const quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// A bone's rotation: about z first, then x, then y.
struct rot {
    f32 x = 0, y = 0, z = 0;
};
quat quat_of(const rot& r) {
    return mul(axis_angle(0, 1, 0, r.y), mul(axis_angle(1, 0, 0, r.x), axis_angle(0, 0, 1, r.z)));
}

struct pose {
    f32 root_x = 0, root_y = 0.97f, root_z = 0;
    std::map<u32, rot> bones;
};

struct keyframe {
    u16 frame;
    pose p;
};

enum bone : u32 {
    PELVIS = 0,
    L_THIGH = 1,
    R_THIGH = 2,
    SPINE = 3,
    L_SHIN = 4,
    R_SHIN = 5,
    L_FOOT = 7,
    R_FOOT = 8,
    CHEST = 9,
    NECK = 13,
    L_UPPER = 15,
    HEAD = 16,
    R_UPPER = 17,
    L_FORE = 18,
    R_FORE = 19,
    L_HAND = 24,
    R_HAND = 25,
};
constexpr u32 kLeftFingers[6] = {26, 28, 30, 34, 36, 38};

anim_desc record(u32 index, const std::string& name, u32 frames, std::array<f32, 3> movement,
                 const std::vector<keyframe>& keys) {
    anim_desc a;
    a.index = index;
    a.name = name;
    a.frame_count = frames;
    a.total_movement = movement;
    anim_channel_desc root;
    root.kind = QXA_KIND_POSITION;
    root.bone = PELVIS;
    std::map<u32, bool> used;
    for (const keyframe& k : keys) {
        anim_key_desc key;
        key.frame = k.frame;
        key.v = {k.p.root_x, k.p.root_y, k.p.root_z, 0};
        root.keys.push_back(key);
        for (const auto& [b, r] : k.p.bones)
            used[b] = true;
    }
    a.channels.push_back(root);
    for (const auto& [b, unused] : used) {
        anim_channel_desc ch;
        ch.kind = QXA_KIND_ROTATION12;
        ch.bone = b;
        for (const keyframe& k : keys) {
            auto it = k.p.bones.find(b);
            const quat q = it == k.p.bones.end() ? quat{} : quat_of(it->second);
            anim_key_desc key;
            key.frame = k.frame;
            key.v = {q.x, q.y, q.z, q.w};
            ch.keys.push_back(key);
        }
        a.channels.push_back(ch);
    }
    return a;
}

// The guard: left leg forward, knees bent, fists up, chest turned a little.
pose stance(f32 breath = 0) {
    pose p;
    p.root_y = 0.95f + 0.01f * breath;
    p.bones[L_THIGH] = {-25, 0, 0};
    p.bones[L_SHIN] = {30, 0, 0};
    p.bones[L_FOOT] = {-5, 0, 0};
    p.bones[R_THIGH] = {10, 0, 0};
    p.bones[R_SHIN] = {22, 0, 0};
    p.bones[R_FOOT] = {-30, 0, 0};
    p.bones[SPINE] = {3 + 2 * breath, 0, 0};
    p.bones[CHEST] = {2 * breath, 15, 0};
    p.bones[HEAD] = {0, -15, 0};
    p.bones[L_UPPER] = {0, -35, -65};
    p.bones[L_FORE] = {0, -100, 0};
    p.bones[R_UPPER] = {0, 35, 65};
    p.bones[R_FORE] = {0, 100, 0};
    return p;
}

pose with(pose p, std::initializer_list<std::pair<u32, rot>> changes) {
    for (const auto& [b, r] : changes)
        p.bones[b] = r;
    return p;
}
pose moved(pose p, f32 dx, f32 dy, f32 dz) {
    p.root_x += dx;
    p.root_y += dy;
    p.root_z += dz;
    return p;
}

anim_desc held(u32 index) {
    return record(index, "held", 2, {}, {{0, stance()}, {2, stance()}});
}

anim_desc stance_loop(u32 index, const std::string& name, u32 frames) {
    std::vector<keyframe> keys;
    for (u32 f = 0; f <= frames; f += frames / 4)
        keys.push_back({static_cast<u16>(f), stance(std::sin(2 * kPi * static_cast<f32>(f) /
                                                             static_cast<f32>(frames)))});
    return record(index, name, frames, {}, keys);
}

// A walk cycle along (dx, dz) per loop of `frames`; backward swings the legs the other way.
anim_desc walk(u32 index, const std::string& name, u32 frames, f32 dx, f32 dz, bool backward) {
    std::vector<keyframe> keys;
    for (u32 f = 0; f <= frames; f += frames / 8) {
        const f32 t = static_cast<f32>(f) / static_cast<f32>(frames);
        const f32 s = std::sin(2 * kPi * t) * (backward ? -1.0f : 1.0f);
        const f32 c = std::cos(2 * kPi * t);
        pose p = stance();
        p.root_x = dx * t;
        p.root_z = dz * t;
        p.root_y = 0.95f + 0.015f * std::cos(4 * kPi * t);
        p.bones[L_THIGH] = {-10 - 25 * s, 0, 0};
        p.bones[L_SHIN] = {20 + 20 * std::max(0.0f, c), 0, 0};
        p.bones[R_THIGH] = {-10 + 25 * s, 0, 0};
        p.bones[R_SHIN] = {20 + 20 * std::max(0.0f, -c), 0, 0};
        p.bones[L_UPPER] = {0, -35 + 12 * s, -65};
        p.bones[R_UPPER] = {0, 35 + 12 * s, 65};
        keys.push_back({static_cast<u16>(f), p});
    }
    return record(index, name, frames, {dx, 0, dz}, keys);
}

// 32 frames: long enough for the step moves' frame targets (13 and 14 frames before the end,
// frame 24 for the boss, the side step's frame 14 and then 10 before the end).
anim_desc step(u32 index, const std::string& name, f32 dx, f32 dz) {
    const pose mid = with(moved(stance(), dx / 2, 0.02f, dz / 2),
                          {{L_THIGH, {-40, 0, 0}}, {L_SHIN, {45, 0, 0}}});
    return record(index, name, 32, {dx, 0, dz},
                  {{0, stance()}, {16, mid}, {32, moved(stance(), dx, 0, dz)}});
}

pose jab() {
    return with(stance(), {{L_UPPER, {0, -85, -5}}, {L_FORE, {0, 0, 0}}, {CHEST, {0, 25, 0}}});
}
pose cross() {
    return with(moved(stance(), 0, 0, 0.05f),
                {{R_UPPER, {0, 85, 5}}, {R_FORE, {0, 0, 0}}, {CHEST, {0, -25, 0}}});
}
pose front_kick() {
    return with(stance(), {{R_THIGH, {-85, 0, 0}}, {R_SHIN, {5, 0, 0}}, {R_FOOT, {20, 0, 0}}});
}
pose block() {
    return with(stance(), {{L_UPPER, {0, -60, -20}},
                           {L_FORE, {0, -130, 0}},
                           {R_UPPER, {0, 60, 20}},
                           {R_FORE, {0, 130, 0}},
                           {HEAD, {15, 0, 0}}});
}
pose crouch() {
    return with(moved(stance(), 0, -0.35f, 0), {{L_THIGH, {-75, 0, 0}},
                                                {L_SHIN, {120, 0, 0}},
                                                {L_FOOT, {-45, 0, 0}},
                                                {R_THIGH, {-60, 0, 0}},
                                                {R_SHIN, {115, 0, 0}},
                                                {R_FOOT, {-55, 0, 0}}});
}
pose arms_up(f32 breath = 0) {
    pose p;
    p.root_y = 0.97f + 0.01f * breath;
    p.bones[L_UPPER] = {0, 0, 70 + 5 * breath};
    p.bones[R_UPPER] = {0, 0, -70 - 5 * breath};
    p.bones[HEAD] = {-15, 0, 0};
    return p;
}

anim_desc loop_of(u32 index, const std::string& name, u32 frames, pose (*at)(f32)) {
    std::vector<keyframe> keys;
    for (u32 f = 0; f <= frames; f += frames / 4)
        keys.push_back({static_cast<u16>(f),
                        at(std::sin(2 * kPi * static_cast<f32>(f) / static_cast<f32>(frames)))});
    return record(index, name, frames, {}, keys);
}

pose dizzy(f32 s) {
    return with(stance(), {{CHEST, {10, 0, 8 * s}}, {HEAD, {15, 0, 10 * s}}});
}

anim_desc reaction(u32 index, const std::string& name, const pose& hurt) {
    return record(index, name, 24, {0, 0, -0.1f},
                  {{0, stance()}, {5, hurt}, {24, moved(stance(), 0, 0, -0.1f)}});
}

anim_desc fall(u32 index, const std::string& name) {
    const pose tip = with(moved(stance(), 0, -0.2f, -0.2f),
                          {{PELVIS, {-30, 0, 0}}, {CHEST, {-20, 0, 0}}, {HEAD, {-20, 0, 0}}});
    pose down;
    down.root_y = 0.15f;
    down.root_z = -0.9f;
    down.bones[PELVIS] = {-85, 0, 0};
    down.bones[L_THIGH] = {-20, 0, 0};
    down.bones[R_THIGH] = {-10, 0, 0};
    down.bones[L_UPPER] = {0, 0, 80};
    down.bones[R_UPPER] = {0, 0, -80};
    return record(index, name, 40, {0, 0, -0.9f},
                  {{0, stance()}, {12, tip}, {30, down}, {40, down}});
}

anim_desc special(u32 index) {
    const pose hits[3] = {jab(), cross(), front_kick()};
    std::vector<keyframe> keys = {{0, stance()}};
    const u32 n = 2 + index % 2;
    for (u32 i = 0; i < n; ++i)
        keys.push_back({static_cast<u16>(8 + 10 * i), hits[(index + i) % 3]});
    const u32 frames = 8 + 10 * n + 6;
    keys.push_back({static_cast<u16>(frames), stance()});
    return record(index, "special", frames, {}, keys);
}

// The prop animation (own entry 32): bone 1 of the prop swings 30 degrees about x and back over
// 16 frames, from rest. On the skull it is the jaw chewing; a fan posed at its frame 0 rests.
anim_desc prop_swing(u32 index) {
    anim_desc a;
    a.index = index;
    a.name = "prop swing";
    a.frame_count = 16;
    anim_channel_desc jaw;
    jaw.kind = QXA_KIND_ROTATION12;
    jaw.bone = 1;
    for (u16 f : {u16(0), u16(8), u16(16)}) {
        const f32 half = f == 8 ? 15.0f * kPi / 180.0f : 0.0f;
        anim_key_desc k;
        k.frame = f;
        k.v = {std::sin(half), 0, 0, std::cos(half)};
        jaw.keys.push_back(k);
    }
    a.channels.push_back(jaw);
    return a;
}

// The opening of a finishing move, played in the dark while the victim reels: the winner
// straightens, spreads his arms, leans in and draws both hands back to strike, then holds the
// wind-up (the routine takes over from there).
anim_desc finishing_opening(u32 index) {
    const pose tall = with(moved(stance(), 0, 0.03f, 0), {{L_UPPER, {0, -20, -30}}, {R_UPPER, {0, 20, 30}},
                                                         {L_FORE, {0, -40, 0}}, {R_FORE, {0, 40, 0}},
                                                         {HEAD, {-10, 0, 0}}, {CHEST, {-5, 0, 0}}});
    const pose spread = with(moved(stance(), 0, 0.04f, 0), {{L_UPPER, {0, 0, 75}}, {R_UPPER, {0, 0, -75}},
                                                           {L_FORE, {0, -10, 0}}, {R_FORE, {0, 10, 0}},
                                                           {HEAD, {-20, 0, 0}}, {CHEST, {-12, 0, 0}}});
    const pose step_in = with(moved(stance(), 0, -0.05f, 0), {{L_THIGH, {-50, 0, 0}}, {L_SHIN, {45, 0, 0}},
                                                                 {L_UPPER, {0, -70, -10}}, {R_UPPER, {0, 70, 10}},
                                                                 {CHEST, {15, 0, 0}}, {HEAD, {10, 0, 0}}});
    const pose wind_up = with(moved(stance(), 0, -0.1f, 0), {{L_THIGH, {-55, 0, 0}}, {L_SHIN, {60, 0, 0}},
                                                               {R_THIGH, {20, 0, 0}}, {SPINE, {-8, 0, 0}},
                                                               {CHEST, {-10, -35, 0}}, {HEAD, {5, 30, 0}},
                                                               {L_UPPER, {0, 40, -80}}, {L_FORE, {0, -120, 0}},
                                                               {R_UPPER, {0, -40, 80}}, {R_FORE, {0, 120, 0}}});
    return record(index, "finishing opening", 150, {},
                  {{0, stance()}, {25, tall}, {55, spread}, {85, spread}, {110, step_in}, {135, wind_up},
                   {150, wind_up}});
}

// A solo form: 30 figures of 40 frames each (strikes, kicks, guards and low stances in a
// sequence fixed by `seed`), stepping forward 2.4 in all, back at the stance at the end.
anim_desc solo_form(u32 index, u32 seed) {
    const pose figures[] = {
        with(stance(), {{R_UPPER, {0, -10, 80}}, {R_FORE, {0, 0, 0}}, {CHEST, {0, -25, 0}}}),
        with(stance(), {{L_UPPER, {0, 10, -80}}, {L_FORE, {0, 0, 0}}, {CHEST, {0, 30, 0}}}),
        with(stance(), {{R_THIGH, {-85, 0, 0}}, {R_SHIN, {5, 0, 0}}, {SPINE, {-10, 0, 0}}}),
        with(moved(stance(), 0, -0.25f, 0), {{L_THIGH, {-70, 0, 0}}, {L_SHIN, {80, 0, 0}},
                                            {R_THIGH, {-40, 0, 30}}, {R_SHIN, {70, 0, 0}}}),
        with(stance(), {{L_UPPER, {0, -60, -20}}, {R_UPPER, {0, 60, 20}}, {HEAD, {10, 0, 0}}}),
        with(moved(stance(), 0, 0.05f, 0), {{L_THIGH, {-60, 0, 0}}, {L_SHIN, {110, 0, 0}},
                                           {L_UPPER, {0, 0, -150}}, {R_UPPER, {0, 0, 150}}}),
    };
    constexpr u32 kFigures = 30, kSpan = 40, kFrames = kFigures * kSpan;
    constexpr f32 kStep = 2.4f;
    std::vector<keyframe> keys;
    keys.push_back({0, stance()});
    u32 s = seed * 2654435761u + 7u;
    for (u32 i = 1; i <= kFigures; ++i) {
        s = s * 1103515245u + 12345u;
        pose p = i == kFigures ? stance() : figures[(s >> 16) % std::size(figures)];
        const f32 along = kStep * f32(i) / f32(kFigures);
        p.root_z += along;
        keys.push_back({static_cast<u16>(i * kSpan - kSpan / 2), moved(p, 0, 0, -kStep / f32(2 * kFigures))});
        pose hold = p;
        keys.push_back({static_cast<u16>(i * kSpan), hold});
    }
    return record(index, "solo form", kFrames, {0, 0, kStep}, keys);
}

anim_desc hand_pose(u32 index) {
    const f32 curl = 90.0f * static_cast<f32>(index) / 49.0f;
    pose p;
    for (u32 b : kLeftFingers)
        p.bones[b] = {0, 0, -curl};
    anim_desc a = record(index, "hand", 1, {}, {{0, p}, {1, p}});
    a.channels.erase(a.channels.begin()); // the hands leave the root alone
    return a;
}

pose sway(f32 s) {
    return with(stance(), {{CHEST, {0, 10 * s, 0}}, {HEAD, {0, -10 * s, 0}}});
}

// The rows of content/fighter_anims_moves.cpp on these poses (tuck: knees drawn up in the air).
anim_desc from_moves(const move_anim& m) {
    std::vector<keyframe> keys;
    for (const move_key& k : m.keys) {
        pose p = k.base == move_base::crouch ? crouch() : k.base == move_base::guard ? block() : stance();
        if (k.base == move_base::tuck)
            p = with(p, {{L_THIGH, {-80, 0, 0}}, {L_SHIN, {120, 0, 0}}, {R_THIGH, {-65, 0, 0}}, {R_SHIN, {110, 0, 0}}});
        p = moved(p, k.offset[0], k.offset[1], k.offset[2]);
        for (const auto& [b, r] : k.bones)
            p.bones[b] = {r[0], r[1], r[2]};
        keys.push_back({k.frame, p});
    }
    return record(m.index, m.name, m.frames, m.movement, keys);
}

pose turned(pose p, const std::vector<bone_turn>& turns) {
    for (const bone_turn& t : turns)
        p.bones[t.bone] = {t.x, t.y, t.z};
    return p;
}

anim_desc strike_anim(u32 index, const move_anim_spec& m) {
    const pose hit = moved(turned(stance(), m.strike), 0, m.dy, m.dz);
    std::vector<keyframe> keys = {{0, stance()}};
    if (!m.chamber.empty())
        keys.push_back({static_cast<u16>(m.strike_frame / 2), turned(stance(), m.chamber)});
    keys.push_back({m.strike_frame, hit});
    keys.push_back({static_cast<u16>(m.strike_frame + 4), hit});
    keys.push_back({static_cast<u16>(m.frames), stance()});
    return record(index, m.name, m.frames, {}, keys);
}

#include "content/fighter_anims_victory.inc"

std::vector<anim_desc> style_anims(u32 count) {
    std::vector<anim_desc> v;
    for (u32 i = 0; i < count; ++i) {
        if (const move_anim* m = find_move_anim(move_style_anims(), i)) {
            v.push_back(from_moves(*m));
            continue;
        }
        if (const move_anim_spec* m = style_move_anim(i)) {
            v.push_back(strike_anim(i, *m));
            continue;
        }
        switch (i) {
        case 0:
            v.push_back(stance_loop(i, "stance", 40));
            break;
        case 1:
            v.push_back(step(i, "step fwd", 0, 0.4f));
            break;
        case 2:
            v.push_back(step(i, "step back", 0, -0.3f));
            break;
        case 3:
            v.push_back(step(i, "side step r", -0.3f, 0));
            break;
        case 4:
            v.push_back(step(i, "side step l", 0.3f, 0));
            break;
        case 5:
            v.push_back(walk(i, "walk fwd", 32, 0, 0.8f, false));
            break;
        case 6:
            v.push_back(walk(i, "walk back", 32, 0, -0.6f, true));
            break;
        case 7:
            v.push_back(walk(i, "side walk r", 32, -0.5f, 0, true));
            break;
        case 8:
            v.push_back(walk(i, "side walk l", 32, 0.5f, 0, false));
            break;
        case 9:
        case 13:
            v.push_back(record(i, "block in", 8, {},
                               {{0, i == 9 ? stance() : crouch()},
                                {8, i == 9 ? block() : moved(block(), 0, -0.35f, 0)}}));
            break;
        case 10:
        case 14: {
            const pose b = i == 10 ? block() : moved(block(), 0, -0.35f, 0);
            v.push_back(record(i, "block hold", 2, {}, {{0, b}, {2, b}}));
            break;
        }
        case 20:
            v.push_back(record(i, "crouch", 10, {}, {{0, stance()}, {10, crouch()}}));
            break;
        case 68:
            v.push_back(victory_pose(i));
            break;
        case 69:
            v.push_back(loop_of(i, "victory loop", 48, arms_up));
            break;
        default:
            v.push_back(held(i));
            break;
        }
    }
    return v;
}

// ---- The boss style's own rows: its guard (17 in, 18 the shudder of a blocked blow, 21 the
// held guard), the breath (74: it rears back and lunges at frame 20), the taunt and lost-round
// roar (80 the rise, 79 the chest-beating roar whose second rattle falls at frame 40), the two
// death sequences (113 and 114, their events at the frames fight/boss.cpp names), and its seven
// hit reactions (100 to 107, one for each style-script function 0 to 7).

pose boss_guard(f32 breath = 0) {
    return with(moved(stance(breath), 0, -0.06f, -0.02f),
                {{L_UPPER, {0, -75, -35}},
                 {L_FORE, {0, -140, 0}},
                 {R_UPPER, {0, 75, 35}},
                 {R_FORE, {0, 140, 0}},
                 {CHEST, {12, 0, 0}},
                 {HEAD, {20, 0, 0}},
                 {L_THIGH, {-35, 0, 0}},
                 {L_SHIN, {42, 0, 0}}});
}
pose boss_wide(f32 lift) {
    return with(stance(), {{L_UPPER, {0, 0, 40 + lift}},
                           {L_FORE, {0, -20, 0}},
                           {R_UPPER, {0, 0, -40 - lift}},
                           {R_FORE, {0, 20, 0}},
                           {CHEST, {-15, 0, 0}},
                           {HEAD, {-35, 0, 0}}});
}
pose boss_fists_on_chest() {
    return with(stance(), {{L_UPPER, {0, -40, -20}},
                           {L_FORE, {0, -150, 0}},
                           {R_UPPER, {0, 40, 20}},
                           {R_FORE, {0, 150, 0}},
                           {CHEST, {10, 0, 0}},
                           {HEAD, {10, 0, 0}}});
}
pose boss_hunched() {
    return with(moved(stance(), 0, -0.12f, 0), {{SPINE, {25, 0, 0}},
                                                {CHEST, {25, 0, 0}},
                                                {HEAD, {10, 0, 0}},
                                                {L_UPPER, {0, -10, -80}},
                                                {R_UPPER, {0, 10, 80}},
                                                {L_THIGH, {-45, 0, 0}},
                                                {L_SHIN, {60, 0, 0}}});
}
pose boss_clutching() {
    return with(moved(stance(), 0, -0.05f, -0.1f), {{CHEST, {-10, 0, 8}},
                                                    {HEAD, {-25, 10, 0}},
                                                    {L_UPPER, {0, -30, -30}},
                                                    {L_FORE, {0, -150, 0}},
                                                    {R_UPPER, {0, 10, -60}},
                                                    {R_FORE, {0, 40, 0}}});
}
pose boss_kneeling() {
    pose p = with(moved(stance(), 0, -0.45f, -0.1f), {{L_THIGH, {-90, 0, 0}},
                                                      {L_SHIN, {90, 0, 0}},
                                                      {R_THIGH, {20, 0, 0}},
                                                      {R_SHIN, {110, 0, 0}},
                                                      {R_FOOT, {-40, 0, 0}},
                                                      {SPINE, {30, 0, 0}},
                                                      {CHEST, {20, 0, 0}},
                                                      {HEAD, {30, 0, 0}},
                                                      {L_UPPER, {0, 0, 80}},
                                                      {R_UPPER, {0, 0, -80}}});
    return p;
}
// Lifted off the floor, arms flung out and back arched: the life tearing out of it.
pose boss_lifted(f32 height, f32 arch) {
    return with(moved(stance(), 0, height, -0.1f), {{SPINE, {-20 * arch, 0, 0}},
                                                    {CHEST, {-25 * arch, 0, 0}},
                                                    {HEAD, {-40 * arch, 0, 0}},
                                                    {L_UPPER, {0, 0, 20 - 30 * arch}},
                                                    {R_UPPER, {0, 0, -20 + 30 * arch}},
                                                    {L_FORE, {0, 0, 0}},
                                                    {R_FORE, {0, 0, 0}},
                                                    {L_THIGH, {10, 0, 0}},
                                                    {R_THIGH, {5, 0, 0}},
                                                    {L_SHIN, {25, 0, 0}},
                                                    {R_SHIN, {35, 0, 0}},
                                                    {L_FOOT, {40, 0, 0}},
                                                    {R_FOOT, {40, 0, 0}}});
}
pose boss_lying() {
    pose down;
    down.root_y = 0.18f;
    down.root_z = -0.6f;
    down.bones[PELVIS] = {-88, 0, 0};
    down.bones[L_THIGH] = {-10, 0, 0};
    down.bones[R_THIGH] = {-25, 0, 0};
    down.bones[R_SHIN] = {30, 0, 0};
    down.bones[L_UPPER] = {0, 0, 85};
    down.bones[R_UPPER] = {0, 0, -70};
    down.bones[HEAD] = {0, 35, 0};
    return down;
}

anim_desc boss_reaction_anim(u32 index) {
    const u32 f = index - 100;
    switch (f) {
    case 2: // folded from the heaviest single blow: driven back a long stride
        return record(index, "boss staggered", 36, {0, 0, -0.3f},
                      {{0, stance()},
                       {6, with(moved(stance(), 0, -0.03f, -0.15f), {{CHEST, {-25, 0, 0}}, {HEAD, {-35, 0, 0}}})},
                       {20, moved(boss_hunched(), 0, 0, -0.28f)},
                       {36, moved(stance(), 0, 0, -0.3f)}});
    case 3: // a blow to the body: doubled over, then up with a snarl
        return record(index, "boss doubled", 30, {0, 0, -0.08f},
                      {{0, stance()}, {6, boss_hunched()}, {18, boss_hunched()},
                       {30, moved(stance(), 0, 0, -0.08f)}});
    case 4: // a blow to the head: it snaps aside and comes back
        return record(index, "boss head snap", 28, {0, 0, -0.05f},
                      {{0, stance()},
                       {5, with(stance(), {{HEAD, {-10, 45, 0}}, {CHEST, {0, 35, 0}}})},
                       {14, with(stance(), {{HEAD, {0, 20, 0}}, {CHEST, {0, 25, 0}}})},
                       {28, moved(stance(), 0, 0, -0.05f)}});
    case 5: // a sweep or a low blow: the knee buckles, never the fall
        return record(index, "boss knee buckle", 34, {},
                      {{0, stance()}, {8, moved(boss_kneeling(), 0, 0.2f, 0.1f)}, {20, boss_hunched()},
                       {34, stance()}});
    case 6: // a blow from the side: twisted round and back
        return record(index, "boss twisted", 30, {0, 0, -0.06f},
                      {{0, stance()},
                       {6, with(moved(stance(), 0.08f, -0.04f, 0), {{SPINE, {0, -30, 10}}, {CHEST, {0, -35, 0}}, {HEAD, {0, -30, 0}}})},
                       {30, moved(stance(), 0, 0, -0.06f)}});
    case 7: // what would throw another fighter down: it is pushed back and shrugs it off
        return record(index, "boss shrug", 48, {0, 0, -0.4f},
                      {{0, stance()},
                       {8, with(moved(stance(), 0, -0.05f, -0.25f), {{CHEST, {-30, 0, 0}}, {HEAD, {-30, 0, 0}}})},
                       {22, moved(boss_hunched(), 0, 0, -0.38f)},
                       {36, moved(boss_wide(10), 0, 0, -0.4f)},
                       {48, moved(stance(), 0, 0, -0.4f)}});
    default: // 0 and 1: a flinch
        return record(index, "boss flinch", 20, {},
                      {{0, stance()}, {4, with(stance(), {{HEAD, {-20, f % 2 ? 12.0f : -12.0f, 0}}, {CHEST, {-8, 0, 0}}})},
                       {20, stance()}});
    }
}

std::vector<anim_desc> boss_style_anims(u32 count) {
    std::vector<anim_desc> v = style_anims(count);
    for (u32 i = 0; i < count; ++i) {
        switch (i) {
        case 17:
            v[i] = record(i, "boss guard in", 12, {}, {{0, stance()}, {12, boss_guard()}});
            break;
        case 18:
            v[i] = record(i, "boss guard shudder", 16, {},
                          {{0, boss_guard()},
                           {4, with(moved(boss_guard(), 0, -0.03f, -0.08f), {{CHEST, {-5, 0, 0}}, {HEAD, {5, 0, 0}}})},
                           {16, boss_guard()}});
            break;
        case 21: {
            std::vector<keyframe> keys;
            for (u32 f = 0; f <= 40; f += 10)
                keys.push_back({static_cast<u16>(f), boss_guard(std::sin(2 * kPi * static_cast<f32>(f) / 40.0f))});
            v[i] = record(i, "boss guard hold", 40, {}, keys);
            break;
        }
        case 74:
            v[i] = record(i, "boss breath", 60, {},
                          {{0, stance()},
                           {14, with(boss_wide(-10), {{SPINE, {-15, 0, 0}}})},
                           {20, with(moved(stance(), 0, -0.04f, 0.08f), {{SPINE, {20, 0, 0}}, {CHEST, {20, 0, 0}}, {HEAD, {-25, 0, 0}},
                                                                         {L_UPPER, {0, -20, 30}}, {R_UPPER, {0, 20, -30}}})},
                           {45, with(moved(stance(), 0, -0.04f, 0.08f), {{SPINE, {22, 0, 0}}, {CHEST, {22, 0, 0}}, {HEAD, {-28, 0, 0}},
                                                                         {L_UPPER, {0, -20, 35}}, {R_UPPER, {0, 20, -35}}})},
                           {60, stance()}});
            break;
        case 80:
            v[i] = record(i, "boss rise", 90, {},
                          {{0, boss_hunched()}, {30, boss_hunched()}, {60, boss_wide(20)}, {90, boss_wide(35)}});
            break;
        case 79:
            v[i] = record(i, "boss roar", 150, {},
                          {{0, boss_wide(35)},
                           {20, boss_fists_on_chest()},
                           {30, boss_wide(10)},
                           {40, boss_fists_on_chest()},
                           {70, boss_wide(45)},
                           {100, with(arms_up(), {{HEAD, {-40, 0, 0}}})},
                           {130, boss_fists_on_chest()},
                           {150, stance()}});
            break;
        case 113:
            v[i] = record(i, "boss death lifted", 430, {},
                          {{0, stance()}, {60, boss_clutching()}, {130, with(boss_clutching(), {{HEAD, {-45, 0, 0}}})},
                           {170, boss_kneeling()}, {240, boss_kneeling()}, {270, boss_lifted(0.1f, 0.3f)},
                           {318, boss_lifted(0.55f, 1.0f)}, {325, boss_lifted(0.6f, 0.6f)},
                           {393, boss_lifted(0.5f, 1.0f)}, {400, boss_lifted(0.3f, 0.4f)}, {420, boss_lying()},
                           {430, boss_lying()}});
            break;
        case 114:
            v[i] = record(i, "boss death torn", 340, {},
                          {{0, stance()}, {60, boss_clutching()}, {108, with(boss_clutching(), {{HEAD, {-50, 0, 0}}})},
                           {180, boss_hunched()}, {238, boss_lifted(0.1f, 0.2f)}, {252, boss_lifted(0.4f, 1.0f)},
                           {274, boss_lifted(0.55f, 0.5f)}, {297, boss_lifted(0.55f, 1.0f)},
                           {320, boss_lifted(0.35f, 1.0f)}, {332, boss_lying()}, {340, boss_lying()}});
            break;
        default:
            if (i >= 100 && i <= 107) v[i] = boss_reaction_anim(i);
            break;
        }
    }
    return v;
}

std::vector<anim_desc> shared_anims(u32 count) {
    std::vector<anim_desc> v;
    for (u32 i = 0; i < count; ++i) {
        if (const move_anim* m = find_move_anim(move_shared_anims(), i)) {
            v.push_back(from_moves(*m));
            continue;
        }
        switch (i) {
        case 4: {
            const pose half = with(stance(), {{PELVIS, {0, 90, 0}}});
            v.push_back(
                record(i, "turn round", 10, {},
                       {{0, stance()}, {5, half}, {10, with(stance(), {{PELVIS, {0, 180, 0}}})}}));
            break;
        }
        case 7:
            v.push_back(record(i, "jump landing", 12, {}, {{0, crouch()}, {12, stance()}}));
            break;
        case 20:
            v.push_back(reaction(i, "hit head",
                                 with(stance(), {{CHEST, {-20, 0, 0}}, {HEAD, {-25, 0, 0}}})));
            break;
        case 21:
            v.push_back(reaction(i, "hit body",
                                 with(stance(), {{SPINE, {20, 0, 0}}, {CHEST, {25, 0, 0}}})));
            break;
        case 22:
            v.push_back(fall(i, "knock down"));
            break;
        default: {
            anim_desc a;
            if (victory_shared_anim(i, &a))
                v.push_back(a);
            else
                v.push_back(reaction_shared_anim(i).value_or(held(i)));
            break;
        }
        }
    }
    return v;
}

// A strength-test strike of a kind (0 chop, 1 one-hand fist, 2 two-hand fist, 3 head, 4
// elbow, 5 heel) meeting the object at `contact`: wind-up, blow, then for a success the
// follow-through and a raised fist, for a failure the recoil and a long shake of the hurt limb.
anim_desc strength_strike(u32 index, const std::string& name, u32 kind, u32 frames, u32 contact,
                          bool success) {
    const pose ready = with(stance(), {{CHEST, {30, 0, 0}}, {HEAD, {20, 0, 0}}});
    pose wound = ready, blow = ready;
    switch (kind) {
    case 0: // chop
        wound = with(ready, {{R_UPPER, {0, 0, -80}}, {R_FORE, {0, 0, -40}}});
        blow = with(moved(ready, 0, -0.15f, 0), {{R_UPPER, {0, 80, 60}}, {R_FORE, {0, 0, 0}}});
        break;
    case 1: // one-hand fist, hammered down
        wound = with(ready, {{R_UPPER, {0, 20, -110}}, {R_FORE, {0, 0, -70}}, {CHEST, {10, -20, 0}}});
        blow = with(moved(ready, 0, -0.12f, 0.05f), {{R_UPPER, {0, 85, 35}}, {R_FORE, {0, 10, 0}}});
        break;
    case 2: // both fists together
        wound = with(ready, {{R_UPPER, {0, 0, -120}}, {L_UPPER, {0, 0, 120}}, {R_FORE, {0, 0, -30}},
                             {L_FORE, {0, 0, 30}}, {CHEST, {-15, 0, 0}}});
        blow = with(moved(ready, 0, -0.2f, 0.05f), {{R_UPPER, {0, 80, 40}}, {L_UPPER, {0, -80, -40}},
                                                     {CHEST, {45, 0, 0}}});
        break;
    case 3: // head
        wound = with(ready, {{CHEST, {-20, 0, 0}}, {HEAD, {-25, 0, 0}}});
        blow = with(moved(ready, 0, -0.1f, 0.08f), {{CHEST, {55, 0, 0}}, {HEAD, {35, 0, 0}}});
        break;
    case 4: // elbow
        wound = with(ready, {{R_UPPER, {0, 30, -100}}, {R_FORE, {0, 150, 0}}, {CHEST, {-10, -30, 0}}});
        blow = with(moved(ready, 0, -0.18f, 0), {{R_UPPER, {0, 70, 30}}, {R_FORE, {0, 150, 0}},
                                                  {CHEST, {50, 10, 0}}});
        break;
    default: // heel dropped from above
        wound = with(ready, {{R_THIGH, {-120, 0, 0}}, {R_SHIN, {0, 0, 0}}, {CHEST, {-15, 0, 0}}});
        blow = with(moved(ready, 0, -0.05f, 0), {{R_THIGH, {-70, 0, 0}}, {R_SHIN, {10, 0, 0}},
                                                  {R_FOOT, {30, 0, 0}}});
        break;
    }
    std::vector<keyframe> keys = {{0, ready},
                                  {u16(contact > 14 ? contact - 12 : contact / 2), wound},
                                  {u16(contact), blow}};
    if (success) {
        keys.push_back({u16(contact + 20), with(blow, {{HEAD, {-10, 0, 0}}})});
        keys.push_back({u16(frames - 40), arms_up()});
        keys.push_back({u16(frames), arms_up(1)});
    } else {
        const u32 limb = kind == 5 ? R_FOOT : kind == 3 ? HEAD : R_HAND;
        keys.push_back({u16(contact + 10), with(ready, {{limb, {0, 0, 50}}, {CHEST, {-10, 0, 0}}})});
        s32 sign = 1;
        for (u32 f = contact + 25; f + 25 < frames; f += 15, sign = -sign)
            keys.push_back({u16(f), with(stance(), {{limb, {0, 0, f32(40 * sign)}},
                                                    {CHEST, {20, 0, f32(6 * sign)}},
                                                    {HEAD, {15, f32(12 * sign), 0}}})});
        keys.push_back({u16(frames), stance()});
    }
    return record(index, name, frames, {}, keys);
}

// A loop of `frames` whose keys swing between two poses every `beat` frames.
anim_desc pumping(u32 index, const std::string& name, u32 frames, u32 beat, const pose& a,
                  const pose& b) {
    std::vector<keyframe> keys;
    bool flip = false;
    for (u32 f = 0; f < frames; f += beat, flip = !flip)
        keys.push_back({u16(f), flip ? b : a});
    keys.push_back({u16(frames), a});
    return record(index, name, frames, {}, keys);
}

// Per strike kind: the success counts (main, alternative) and the failure counts (main with its
// two variants, then the alternative main with its two).
struct strength_counts {
    u32 success[2];
    u32 failure[6];
};
constexpr strength_counts kStrengthCounts[6] = {
    {{131, 139}, {207, 374, 569, 374, 207, 569}}, // chop
    {{180, 181}, {265, 460, 460, 460, 265, 265}}, // one-hand fist (the alternative chops)
    {{130, 131}, {298, 422, 422, 422, 298, 298}}, // two-hand fist
    {{111, 121}, {463, 592, 592, 592, 463, 463}}, // head
    {{121, 111}, {385, 524, 524, 524, 385, 385}}, // elbow
    {{133, 139}, {414, 207, 374, 207, 374, 569}}, // heel (its alternative chops)
};

std::vector<anim_desc> strength_test_anims(u32 count, const std::string& file_name) {
    // The strike kinds spread over the fighters by their file names.
    u32 h = 0;
    for (char c : file_name) h = h * 31u + u8(c);
    const u32 kind = h % 6u;
    const strength_counts& n = kStrengthCounts[kind];
    const pose ready = with(stance(), {{CHEST, {30, 0, 0}}, {HEAD, {20, 0, 0}}});
    const pose flex = with(stance(), {{R_UPPER, {0, 0, -60}}, {L_UPPER, {0, 0, 60}},
                                      {R_FORE, {0, -120, 0}}, {L_FORE, {0, 120, 0}}});
    const pose loose = with(stance(1), {{CHEST, {0, 25, 0}}, {HEAD, {0, -20, 0}}});
    const pose gather = with(moved(ready, 0, -0.06f, 0), {{R_UPPER, {0, 0, -30}}, {CHEST, {38, 0, 0}}});
    std::vector<anim_desc> v;
    for (u32 i = 0; i < count; ++i) {
        const u32 kind_of_alt = (i == 6 && (kind == 1 || kind == 5)) ? 0 : kind;
        switch (i) {
        case 0: v.push_back(pumping(i, "waiting", 120, 30, stance(), stance(1))); break;
        case 1: v.push_back(pumping(i, "warm-up", 300 + 8 * kind, 25, flex, loose)); break;
        case 2: v.push_back(pumping(i, "warm-up 2", 280 + 8 * kind, 20, loose, flex)); break;
        case 3: v.push_back(pumping(i, "build-up", 640, 8, ready, gather)); break;
        case 4: v.push_back(pumping(i, "build-up 2", 660, 10, gather, ready)); break;
        case 5:
        case 6: {
            const u32 frames = n.success[i - 5];
            const u32 contact = frames == 139 ? 30 : frames == 181 ? 35 : frames == 111 ? 32
                              : frames == 121 ? 34 : frames == 130 ? 48 : frames == 180 ? 28
                              : frames == 133 ? 55 : 25;
            v.push_back(strength_strike(i, "strike", kind_of_alt, frames, contact, true));
            break;
        }
        case 7: case 8: case 9: case 10: case 11: case 12: {
            const u32 frames = n.failure[i - 7];
            const u32 k = strength_failure_kind(frames);
            const u32 contact = k == 5 ? 33 : k == 4 ? (frames == 385 ? 33 : 32)
                              : k == 3 ? (frames == 463 ? 35 : 32) : k == 2 ? (frames == 298 ? 23 : 30)
                              : k == 1 ? (frames == 265 ? 28 : 31)
                              : (frames == 207 ? 24 : frames == 374 ? 28 : 26);
            v.push_back(strength_strike(i, "strike miss", k, frames, contact, false));
            break;
        }
        case 13: v.push_back(pumping(i, "failure pose", 90, 45, with(stance(), {{HEAD, {30, 0, 0}}}),
                                     with(stance(), {{HEAD, {35, 15, 0}}})));
            break;
        case 14: v.push_back(pumping(i, "success pose", 90, 45, arms_up(), arms_up(1))); break;
        default: v.push_back(held(i)); break;
        }
    }
    return v;
}

// ---- the shell game's animations (arena 17's section, entries 3 to 23) ----

// Standing at ease: arms down, weight on both feet; b breathes.
pose at_ease(f32 b = 0) {
    pose p;
    p.root_y = 0.97f + 0.005f * b;
    p.bones[SPINE] = {2 + 2 * b, 0, 0};
    p.bones[L_UPPER] = {0, -8, -72};
    p.bones[R_UPPER] = {0, 8, 72};
    p.bones[L_FORE] = {0, -15, 0};
    p.bones[R_FORE] = {0, 15, 0};
    return p;
}

anim_desc between(u32 index, const std::string& name, u32 frames, const std::vector<pose>& poses) {
    std::vector<keyframe> keys;
    const u32 n = u32(poses.size());
    for (u32 i = 0; i < n; ++i) keys.push_back({u16(frames * i / n), poses[i]});
    keys.push_back({u16(frames), poses[0]});
    return record(index, name, frames, {}, keys);
}

anim_desc shell_anim(u32 i) {
    const pose ease = at_ease(), ease_b = at_ease(1);
    const pose lean = with(moved(ease, 0, -0.06f, 0.04f),
                           {{SPINE, {25, 0, 0}}, {CHEST, {10, 0, 0}}, {HEAD, {-10, 0, 0}},
                            {L_THIGH, {-20, 0, 0}}, {R_THIGH, {-20, 0, 0}}, {L_SHIN, {30, 0, 0}},
                            {R_SHIN, {30, 0, 0}}, {L_UPPER, {0, -30, -40}}, {R_UPPER, {0, 30, 40}},
                            {L_FORE, {0, -40, 0}}, {R_FORE, {0, 40, 0}}});
    const pose hands_on_hips = with(ease, {{L_UPPER, {0, 30, -60}}, {R_UPPER, {0, -30, 60}},
                                           {L_FORE, {0, -110, 0}}, {R_FORE, {0, 110, 0}}});
    const pose arms_folded = with(ease, {{L_UPPER, {0, -60, -65}}, {R_UPPER, {0, 60, 65}},
                                         {L_FORE, {0, -120, 0}}, {R_FORE, {0, 120, 0}}});
    switch (i) {
    case 3: // stretch both arms overhead, then at ease
        return record(i, "stretch", 80, {}, {{0, ease}, {30, arms_up()}, {50, with(arms_up(1), {{SPINE, {-10, 0, 0}}})}, {80, ease}});
    case 5: // roll the shoulders and the neck
        return record(i, "shoulder roll", 72, {}, {{0, ease}, {18, with(ease, {{CHEST, {0, 0, 12}}, {HEAD, {0, 0, 20}}})}, {36, with(ease, {{CHEST, {-8, 0, 0}}, {HEAD, {-20, 0, 0}}})}, {54, with(ease, {{CHEST, {0, 0, -12}}, {HEAD, {0, 0, -20}}})}, {72, ease}});
    case 7: // crack the knuckles in front of the chest
        return record(i, "knuckles", 64, {}, {{0, ease}, {20, with(ease, {{L_UPPER, {0, -70, -20}}, {R_UPPER, {0, 70, 20}}, {L_FORE, {0, -90, 0}}, {R_FORE, {0, 90, 0}}})}, {32, with(ease, {{L_UPPER, {0, -75, -15}}, {R_UPPER, {0, 75, 15}}, {L_FORE, {0, -100, 0}}, {R_FORE, {0, 100, 0}}, {HEAD, {10, 0, 0}}})}, {64, ease}});
    case 9: // a short bow to the table
        return record(i, "bow", 70, {}, {{0, ease}, {25, with(ease, {{SPINE, {35, 0, 0}}, {HEAD, {15, 0, 0}}})}, {45, with(ease, {{SPINE, {35, 0, 0}}, {HEAD, {15, 0, 0}}})}, {70, ease}});
    case 4: return between(i, "at ease", 90, {ease, ease_b});
    case 6: return between(i, "hands on hips", 96, {hands_on_hips, with(hands_on_hips, {{HEAD, {0, 12, 0}}}), hands_on_hips, with(hands_on_hips, {{HEAD, {0, -12, 0}}})});
    case 8: return between(i, "arms folded", 100, {arms_folded, with(arms_folded, {{HEAD, {8, 0, 0}}, {SPINE, {4, 0, 0}}})});
    case 10: return between(i, "weight shift", 110, {with(ease, {{PELVIS, {0, 0, 4}}}), with(ease_b, {{PELVIS, {0, 0, -4}}})});
    case 11: // watching: the head follows the table from side to side
        return between(i, "watch", 120, {with(ease, {{HEAD, {10, 25, 0}}, {CHEST, {0, 8, 0}}}), with(ease, {{HEAD, {10, -25, 0}}, {CHEST, {0, -8, 0}}})});
    case 12: // leaning in, following the swaps closely
        return between(i, "lean in", 60, {with(lean, {{HEAD, {-5, 20, 0}}}), with(lean, {{HEAD, {-5, -20, 0}}})});
    case 13: // hand on the chin, thinking
        return between(i, "ponder", 100, {with(ease, {{R_UPPER, {0, 60, 40}}, {R_FORE, {0, 140, 0}}, {HEAD, {12, 0, 0}}}), with(ease_b, {{R_UPPER, {0, 60, 40}}, {R_FORE, {0, 140, 0}}, {HEAD, {15, 10, 0}}})});
    case 14: // fist pumps
        return record(i, "fist pump", 80, {}, {{0, ease}, {12, with(ease, {{R_UPPER, {0, 0, -80}}, {R_FORE, {0, 60, 0}}})}, {24, with(ease, {{R_UPPER, {0, 20, 30}}, {R_FORE, {0, 130, 0}}})}, {36, with(ease, {{R_UPPER, {0, 0, -85}}, {R_FORE, {0, 40, 0}}, {HEAD, {-20, 0, 0}}})}, {60, with(arms_up(), {{HEAD, {-20, 0, 0}}})}, {80, arms_up(1)}});
    case 15:
    case 17:
    case 18: // a bow to the crowd with one arm out
        return record(i, "flourish", 80, {}, {{0, ease}, {25, with(ease, {{SPINE, {40, 0, 0}}, {R_UPPER, {0, -40, 0}}})}, {55, with(ease, {{SPINE, {40, 0, 0}}, {R_UPPER, {0, -40, 0}}})}, {80, ease}});
    case 16: // both arms up, a hop
        return record(i, "arms up", 90, {}, {{0, ease}, {14, moved(with(ease, {{L_THIGH, {-30, 0, 0}}, {R_THIGH, {-30, 0, 0}}, {L_SHIN, {50, 0, 0}}, {R_SHIN, {50, 0, 0}}}), 0, -0.1f, 0)}, {26, moved(arms_up(), 0, 0.18f, 0)}, {40, arms_up()}, {65, arms_up(1)}, {90, arms_up()}});
    case 19: // points at the loser at frame 30 and laughs
        return record(i, "point and laugh", 110, {}, {{0, ease}, {18, with(ease, {{CHEST, {0, -20, 0}}})}, {30, with(ease, {{CHEST, {0, -25, 0}}, {R_UPPER, {0, -60, 0}}, {R_FORE, {0, 0, 0}}, {HEAD, {0, -25, 0}}})}, {50, with(ease, {{CHEST, {-15, -25, 0}}, {R_UPPER, {0, -60, 0}}, {HEAD, {-20, -25, 0}}})}, {70, with(ease, {{SPINE, {20, 0, 0}}, {L_UPPER, {0, 40, -40}}, {R_UPPER, {0, -40, 40}}, {L_FORE, {0, -100, 0}}, {R_FORE, {0, 100, 0}}})}, {90, with(ease, {{SPINE, {-10, 0, 0}}, {HEAD, {-25, 0, 0}}})}, {110, ease}});
    case 20: // head in the hands
        return record(i, "head in hands", 90, {}, {{0, ease}, {25, with(ease, {{SPINE, {25, 0, 0}}, {HEAD, {30, 0, 0}}, {L_UPPER, {0, -70, -30}}, {R_UPPER, {0, 70, 30}}, {L_FORE, {0, -130, 0}}, {R_FORE, {0, 130, 0}}})}, {90, with(ease, {{SPINE, {30, 0, 0}}, {HEAD, {35, 0, 0}}, {L_UPPER, {0, -70, -30}}, {R_UPPER, {0, 70, 30}}, {L_FORE, {0, -130, 0}}, {R_FORE, {0, 130, 0}}})}});
    case 21: // shaking the head
        return between(i, "head shake", 60, {with(ease, {{HEAD, {20, 20, 0}}, {SPINE, {10, 0, 0}}}), with(ease, {{HEAD, {20, -20, 0}}, {SPINE, {10, 0, 0}}})});
    case 22: // throws the arms down
        return record(i, "arms down", 70, {}, {{0, ease}, {15, with(ease, {{L_UPPER, {0, 0, 20}}, {R_UPPER, {0, 0, -20}}, {HEAD, {-25, 0, 0}}})}, {30, with(moved(ease, 0, -0.05f, 0), {{L_UPPER, {0, 0, -80}}, {R_UPPER, {0, 0, 80}}, {SPINE, {25, 0, 0}}, {HEAD, {30, 0, 0}}})}, {70, with(ease, {{SPINE, {15, 0, 0}}, {HEAD, {30, 0, 0}}})}});
    default: // 23: sulks, scuffing the floor
        return between(i, "sulk", 80, {with(ease, {{SPINE, {15, 0, 0}}, {HEAD, {30, 0, 0}}}), with(ease, {{SPINE, {15, 0, 0}}, {HEAD, {30, 0, 0}}, {R_THIGH, {-20, 0, 0}}, {R_FOOT, {20, 0, 0}}})});
    }
}

// The quest's trial animations: 0 and 1 the winner's (a bow to the beaten opponent, then the
// fists raised, held), 2 to 6 the loser's falls. Fall 2 plays on its own and stays down; 3, 4
// and 5 are cut 10 frames before their ends into 6, which starts from the lying pose they all
// reach by then (6 is also blended into from the stance as a collapse on the spot).
pose trial_lying(f32 settle = 0) {
    pose p;
    p.root_y = 0.15f + 0.04f * settle;
    p.root_z = -0.6f;
    p.bones[PELVIS] = {-85, 0, 3 * settle};
    p.bones[L_THIGH] = {-25, 0, 6};
    p.bones[R_THIGH] = {-12, 0, -6};
    p.bones[L_SHIN] = {20, 0, 0};
    p.bones[HEAD] = {-10 + 25 * settle, 12, 0};
    p.bones[L_UPPER] = {0, 0, 80};
    p.bones[R_UPPER] = {0, 0, -75};
    p.bones[L_FORE] = {0, -10, 0};
    p.bones[R_FORE] = {0, 15, 0};
    return p;
}

std::vector<anim_desc> journey_trial_anims(u32 count) {
    const pose lowered = with(stance(), {{L_UPPER, {0, 0, 75}}, {R_UPPER, {0, 0, -75}},
                                         {L_FORE, {0, -20, 0}}, {R_FORE, {0, 20, 0}}, {HEAD, {0, 0, 0}},
                                         {CHEST, {0, 0, 0}}});
    const pose bow = with(moved(lowered, 0, -0.03f, 0), {{SPINE, {35, 0, 0}}, {CHEST, {15, 0, 0}}, {HEAD, {20, 0, 0}}});
    const pose fist = with(arms_up(), {{L_UPPER, {0, 0, 80}}, {R_UPPER, {0, 0, -150}}, {R_FORE, {0, 40, 0}}});
    const pose reeling = with(moved(stance(), 0, 0, -0.15f), {{SPINE, {-15, 0, 0}}, {CHEST, {-20, 0, 10}},
                                                             {HEAD, {-30, 0, 15}}, {L_UPPER, {0, 0, 60}},
                                                             {R_UPPER, {0, 0, -50}}});
    const pose sitting_down = with(moved(crouch(), 0, -0.15f, -0.45f), {{PELVIS, {-40, 0, 0}}, {SPINE, {-10, 0, 0}},
                                                                        {L_UPPER, {30, 0, 40}}, {R_UPPER, {30, 0, -40}}});
    const pose kneeling = with(moved(stance(), 0, -0.42f, -0.1f),
                               {{L_THIGH, {-10, 0, 0}}, {L_SHIN, {100, 0, 0}}, {R_THIGH, {-5, 0, 0}},
                                {R_SHIN, {100, 0, 0}}, {SPINE, {30, 0, 0}}, {CHEST, {20, 0, 0}},
                                {HEAD, {25, 0, 0}}, {L_UPPER, {-40, 0, 30}}, {R_UPPER, {-40, 0, -30}}});
    const pose doubled = with(moved(stance(), 0, -0.05f, -0.05f), {{SPINE, {30, 0, 0}}, {CHEST, {25, 0, 0}},
                                                                  {L_UPPER, {-50, 0, 20}}, {R_UPPER, {-50, 0, -20}},
                                                                  {L_FORE, {0, -90, 0}}, {R_FORE, {0, 90, 0}}});
    auto spun = [&](f32 yaw, f32 drop) {
        return with(moved(reeling, 0, -drop, -0.2f), {{PELVIS, {-10, yaw, 0}}, {HEAD, {-20, yaw / 4, 0}}});
    };
    std::vector<anim_desc> v;
    for (u32 i = 0; i < count; ++i) {
        switch (i) {
        case 0:
            v.push_back(record(i, "trial bow", 80, {}, {{0, stance()}, {16, lowered}, {36, bow}, {52, bow},
                                                         {68, lowered}, {80, lowered}}));
            break;
        case 1:
            v.push_back(pumping(i, "trial triumph", 120, 30, fist, with(fist, {{R_FORE, {0, 10, 0}}, {HEAD, {-25, 0, 0}}})));
            break;
        case 2: v.push_back(fall_dead_anim(i)); break;
        case 3:
            v.push_back(record(i, "trial fall back", 66, {},
                               {{0, stance()}, {10, reeling}, {24, sitting_down}, {40, trial_lying()},
                                {46, trial_lying(0.6f)}, {52, trial_lying()}, {66, trial_lying()}}));
            break;
        case 4:
            v.push_back(record(i, "trial spin fall", 70, {},
                               {{0, stance()}, {10, spun(90, 0.05f)}, {20, spun(200, 0.15f)},
                                {32, with(spun(290, 0.45f), {{PELVIS, {-45, 290, 0}}})},
                                {44, with(trial_lying(), {{PELVIS, {-85, 360, 0}}})}, {48, trial_lying(0.5f)},
                                {54, trial_lying()}, {70, trial_lying()}}));
            break;
        case 5:
            v.push_back(record(i, "trial knee fall", 80, {},
                               {{0, stance()}, {12, doubled}, {30, kneeling}, {42, kneeling},
                                {52, with(moved(kneeling, 0, -0.1f, -0.3f), {{PELVIS, {-50, 0, 0}}, {SPINE, {-5, 0, 0}}})},
                                {60, trial_lying()}, {64, trial_lying(0.4f)}, {68, trial_lying()},
                                {80, trial_lying()}}));
            break;
        case 6:
            v.push_back(record(i, "trial lying", 60, {},
                               {{0, trial_lying()}, {14, trial_lying(0.8f)}, {30, trial_lying(0.2f)},
                                {44, trial_lying()}, {60, trial_lying()}}));
            break;
        default: v.push_back(held(i)); break;
        }
    }
    return v;
}

} // namespace

anim_desc shell_game_anim(u32 index) {
    return shell_anim(index);
}

u32 strength_failure_kind(u32 frames) {
    switch (frames) {
    case 207: case 374: case 569: return 0;
    case 265: case 460: return 1;
    case 298: case 422: return 2;
    case 463: case 592: return 3;
    case 385: case 524: return 4;
    case 414: return 5;
    default: return 6;
    }
}

bool strength_test_count_ok(u32 entry, u32 frames) {
    if (entry == 5 || entry == 6) {
        for (u32 n : {111u, 121u, 130u, 131u, 133u, 139u, 180u, 181u})
            if (frames == n) return true;
        return false;
    }
    if (entry >= 7 && entry <= 12) return strength_failure_kind(frames) < 6;
    return true;
}

anim_set anim_set_of(const std::string& file_name, u32 count) {
    if (file_name.rfind("hand_anims", 0) == 0) return anim_set::hand_poses;
    if (file_name.rfind("shared_anims", 0) == 0) return anim_set::shared;
    if (file_name.rfind("hgv_", 0) == 0) return anim_set::strength_test;
    if (file_name.rfind("journey_trial_anims", 0) == 0) return anim_set::journey_trial;
    if (file_name.find("_kata_anims") != std::string::npos) return anim_set::solo_form;
    if (file_name.rfind("hol_anims", 0) == 0) return anim_set::hall;
    if (file_name.rfind("z_uzgrath_anims", 0) == 0) return anim_set::boss_style;
    if (count == 100) return anim_set::style;
    if (count == kFighterOwnAnims) return anim_set::fighter_own;
    return anim_set::scene;
}

std::vector<bytes> generated_anims(anim_set set, u32 count, const std::string& file_name) {
    std::vector<anim_desc> descs;
    switch (set) {
    case anim_set::style:
        descs = style_anims(count);
        break;
    case anim_set::boss_style:
        descs = boss_style_anims(count);
        break;
    case anim_set::shared:
        descs = shared_anims(count);
        break;
    case anim_set::strength_test:
        descs = strength_test_anims(count, file_name);
        for (const anim_desc& a : descs)
            if (!strength_test_count_ok(a.index, a.frame_count)) {
                std::fprintf(stderr, "%s: strength-test animation %u has %u frames\n",
                             file_name.c_str(), a.index, a.frame_count);
                return {};
            }
        break;
    case anim_set::fighter_own: {
        const int finisher = finishing_fighter_of(file_name);
        for (u32 i = 0; i < count; ++i) {
            const move_anim* m = find_move_anim(move_own_anims(), i);
            if (!m) m = finishing_move_anim(finisher, i);
            descs.push_back(m                        ? from_moves(*m)
                            : i < 10                 ? special(i)
                            : i == kFinishingOpening ? finishing_opening(i)
                            : i == kPropAnim         ? prop_swing(i)
                                                     : held(i));
        }
        break;
    }
    case anim_set::journey_trial:
        descs = journey_trial_anims(count);
        break;
    case anim_set::hand_poses:
        for (u32 i = 0; i < count; ++i)
            descs.push_back(hand_pose(i));
        break;
    case anim_set::solo_form:
        descs.push_back(stance_loop(0, "form stance", 40));
        descs.push_back(solo_form(1, count));
        break;
    case anim_set::hall:
    case anim_set::scene:
        for (u32 i = 0; i < count; ++i) {
            if (set == anim_set::hall && i < HALL_CAMERA_FLIGHTS) {
                descs.push_back(hall_camera_flight(i));
                continue;
            }
            anim_desc a = loop_of(i, "sway", 32 + 8 * (i % 4), sway);
            descs.push_back(a);
        }
        break;
    }
    std::vector<bytes> out;
    for (const anim_desc& a : descs)
        out.push_back(write_anim_record(a));
    return out;
}

} // namespace content

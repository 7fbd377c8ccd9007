// Invented shared animations of the reactions for the generated fighter (bones as in
// content/fighter_anims.cpp: 0 pelvis, 1 and 2 hips, 3 spine, 4 and 5 knees, 7 and 8 ankles,
// 9 chest, 16 head, 15 and 17 shoulders, 18 and 19 elbows). Each is a few key poses; the frame
// counts and the frames at which a fighter lands are the ones the reactions step to:
// - staggers (0, 1, 23, 37, 41, 42, 70, 87) start from the guard, show the hit by its height
//   and recover; 1 carries the fighter back over 62 frames;
// - falls land on the back at their landing frame (79 at 24, 81 at 25, 85 at 31, 51 at 28,
//   89 at 27, 84 at 22, the sweeps 73 to 75 at 20, the throw 157 at 39), 35 and 92 on the
//   seat (at 24 and 30), 80 spins and lands on the feet at 27, 99 slams into a wall, 63 is
//   stomped flat by frame 8, 107 drops to the floor at 6 and is thrown up to land at 34;
// - 110 staggers back off a blade;
// - get-ups rise from the back (126, 128, 130, 132, 195 to 197), the front (135, 139, 140, 198,
//   199) or the seat (141, 142) into the guard;
// - lying loops: 200 writhing, 201 twitching, 202 pushing up on an elbow;
// - the guard's blocked hits 161, 164, 168, 171, the crouched guard 175 and its blocked hit 176;
// - the counter: 178 the reverser's catch, 186 to 189 the caught attacker by limb.
#include "content/fighter_anims_reactions.h"

#include <cmath>
#include <initializer_list>
#include <map>

namespace content {

namespace {

// Builds complete animation descriptions for the reaction indices out of a small set of hand-set
// poses. A request enters at reaction_shared_anim, whose switch either lists the keys itself or
// calls a helper such as stagger, fall_back or get_up that spaces them over the frame count. Many
// poses are made from guard() by replacing some bone turns, so a change to guard() spreads to
// them. Each listed index ends in make, which turns the poses into a root position channel and one
// rotation channel per turned bone. No state is kept between calls.
constexpr f32 kPi = 3.14159265f;

// The numbers go into the channels as they stand and also key the pose map, so changing a value
// moves the rotation to another bone. The gaps are bones that no pose here turns, and those get no
// channel.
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
    L_UPPER = 15,
    HEAD = 16,
    R_UPPER = 17,
    L_FORE = 18,
    R_FORE = 19,
};

// Degrees about x, y, z, applied z first, then x, then y.
struct rot {
    f32 x = 0, y = 0, z = 0;
};

// A bone left out of the map is not inherited from the key before: make writes it as no rotation.
// The root height and depth are likewise full positions at each key, not steps.
struct pose {
    f32 root_y = 0.95f;
    f32 root_z = 0.0f;
    std::map<u32, rot> bones;
};

// Keys are written out in list order without sorting, so a list has to be given by rising frame.
struct key {
    u16 frame;
    pose p;
};

// Multiplies three single-axis quaternions stored as x, y, z, w. The right-hand factor of such a
// product turns first, so the nesting y * (x * z) is what gives the stated order. Swapping the
// factors would change the poses that turn a bone about more than one axis.
std::array<f32, 4> quat_of(const rot& r) {
    auto axis = [](f32 ax, f32 ay, f32 az, f32 deg) {
        // A quaternion holds half the angle, hence 360 and not 180: 90 degrees gives 0.785
        // radians, and a sine and cosine of about 0.707.
        const f32 h = deg * kPi / 360.0f;
        const f32 s = std::sin(h);
        return std::array<f32, 4>{ax * s, ay * s, az * s, std::cos(h)};
    };
    auto mul = [](const std::array<f32, 4>& a, const std::array<f32, 4>& b) {
        return std::array<f32, 4>{a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
                                  a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
                                  a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
                                  a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
    };
    return mul(axis(0, 1, 0, r.y), mul(axis(1, 0, 0, r.x), axis(0, 0, 1, r.z)));
}

// Walks the keys once for the root channel and to gather the turned bones, then once more per
// bone. Travel is stored as the total movement alone; the root keys carry their own z, so callers
// that move the fighter set both.
anim_desc make(u32 index, const char* name, u32 frames, f32 travel_z, const std::vector<key>& keys) {
    anim_desc a;
    a.index = index;
    a.name = name;
    a.frame_count = frames;
    a.total_movement = {0, 0, travel_z};
    anim_channel_desc root;
    root.kind = QXA_KIND_POSITION;
    root.bone = PELVIS;
    // Used as a set of the bones turned in at least one key. Being ordered, it also puts the
    // rotation channels in rising bone order.
    std::map<u32, bool> used;
    for (const key& k : keys) {
        anim_key_desc d;
        d.frame = k.frame;
        d.v = {0, k.p.root_y, k.p.root_z, 0};
        root.keys.push_back(d);
        for (const auto& [b, unused] : k.p.bones)
            used[b] = true;
    }
    a.channels.push_back(root);
    for (const auto& [b, unused] : used) {
        anim_channel_desc ch;
        ch.kind = QXA_KIND_ROTATION12;
        ch.bone = b;
        for (const key& k : keys) {
            auto it = k.p.bones.find(b);
            anim_key_desc d;
            d.frame = k.frame;
            // Each channel has a value at every key, so a bone that a pose omits gets the identity
            // here. In a fall the chest and spine straighten this way, because on_back names
            // neither.
            d.v = it == k.p.bones.end() ? std::array<f32, 4>{0, 0, 0, 1} : quat_of(it->second);
            ch.keys.push_back(d);
        }
        a.channels.push_back(ch);
    }
    return a;
}

// Works on its own copy and replaces a bone's whole rotation instead of adding to it: leaning_back
// sets the spine to -15, not to the guard's 3 less 15. If a bone is listed twice, the last entry
// wins.
pose with(pose p, std::initializer_list<std::pair<u32, rot>> changes) {
    for (const auto& [b, r] : changes)
        p.bones[b] = r;
    return p;
}

// Sets the root outright, so it overrides the place a pose already had: leaning_back sits at z
// -0.1, and wrapping it in at with -0.35 gives -0.35, not -0.45.
pose at(pose p, f32 y, f32 z) {
    p.root_y = y;
    p.root_z = z;
    return p;
}

// The guard the reactions start from and go back to (the style stance's first pose).
pose guard() {
    // The root keeps the default height of 0.95 and the pelvis is not listed, so a reaction that
    // turns the pelvis comes back to no turn when it ends here.
    pose p;
    p.bones = {{L_THIGH, {-25, 0, 0}}, {L_SHIN, {30, 0, 0}},    {L_FOOT, {-5, 0, 0}},
               {R_THIGH, {10, 0, 0}},  {R_SHIN, {22, 0, 0}},    {R_FOOT, {-30, 0, 0}},
               {SPINE, {3, 0, 0}},     {CHEST, {0, 15, 0}},     {HEAD, {0, -15, 0}},
               {L_UPPER, {0, -35, -65}}, {L_FORE, {0, -100, 0}}, {R_UPPER, {0, 35, 65}},
               {R_FORE, {0, 100, 0}}};
    return p;
}

// Negative x turns on the chest and head tip them back, against the positive ones of doubled_over.
// The legs stay as in the guard.
pose head_snap() {
    return with(guard(), {{CHEST, {-20, 5, 0}}, {HEAD, {-35, 0, 0}}, {L_UPPER, {0, -10, -35}},
                          {R_UPPER, {0, 10, 35}}, {L_FORE, {0, -40, 0}}, {R_FORE, {0, 40, 0}}});
}

// Layered on head_snap, so the loosened arms come from there and only the chest and head differ.
pose head_twist() {
    return with(head_snap(), {{CHEST, {-10, 40, 0}}, {HEAD, {-15, 45, 10}}});
}

pose doubled_over() {
    return with(at(guard(), 0.85f, 0), {{SPINE, {30, 0, 0}}, {CHEST, {30, 0, 0}}, {HEAD, {15, 0, 0}},
                                        {L_UPPER, {-30, 0, -20}}, {R_UPPER, {-30, 0, 20}},
                                        {L_SHIN, {45, 0, 0}}, {R_SHIN, {45, 0, 0}}});
}

pose knocked_leg() {
    return with(guard(), {{L_THIGH, {15, 0, 0}}, {L_SHIN, {60, 0, 0}}, {SPINE, {10, 0, 0}},
                          {CHEST, {5, 0, -10}}});
}

// Also the first stage of fall_back, where its turned pelvis and root z of -0.1 lead into
// flying_back at -55 degrees and -0.3.
pose leaning_back() {
    return with(at(guard(), 0.9f, -0.1f), {{PELVIS, {-25, 0, 0}}, {SPINE, {-15, 0, 0}},
                                           {CHEST, {-15, 0, 0}}, {HEAD, {-20, 0, 0}},
                                           {L_UPPER, {0, 0, -30}}, {R_UPPER, {0, 0, 30}},
                                           {L_THIGH, {-40, 0, 0}}, {R_THIGH, {-10, 0, 0}}});
}

pose flying_back() {
    return with(at(guard(), 0.8f, -0.3f), {{PELVIS, {-55, 0, 0}}, {SPINE, {-10, 0, 0}},
                                           {HEAD, {-15, 0, 0}}, {L_THIGH, {-60, 0, 0}},
                                           {R_THIGH, {-35, 0, 0}}, {L_SHIN, {40, 0, 0}},
                                           {R_SHIN, {20, 0, 0}}, {L_UPPER, {0, 0, 70}},
                                           {R_UPPER, {0, 0, -70}}, {L_FORE, {0, -20, 0}},
                                           {R_FORE, {0, 20, 0}}});
}

// The parameter s sways the limbs around the lying pose and may be negative. At 0 the left shin is
// at 15 degrees and the right arm at -80; at 0.6 they are at 21 and -74. Falls use it for the
// settling after the landing, lying_loop for its motion.
pose on_back(f32 z, f32 s = 0) {
    pose p;
    p.root_y = 0.15f;
    p.root_z = z;
    p.bones = {{PELVIS, {-85, 0, 2 * s}}, {L_THIGH, {-20 + 8 * s, 0, 5}}, {R_THIGH, {-10, 0, -5}},
               {L_SHIN, {15 + 10 * s, 0, 0}}, {HEAD, {10 * s, 10 * s, 0}}, {L_UPPER, {0, 0, 80}},
               {R_UPPER, {0, 0, -80 + 10 * s}}, {L_FORE, {0, -10, 0}}, {R_FORE, {0, 10, 0}}};
    return p;
}

// The pelvis turn is positive here and negative in on_back and seated; get_up reads that sign to
// tell which way the fighter lies.
pose on_front(f32 z) {
    pose p;
    p.root_y = 0.15f;
    p.root_z = z;
    p.bones = {{PELVIS, {85, 0, 0}}, {L_THIGH, {10, 0, 5}}, {R_THIGH, {5, 0, -5}},
               {HEAD, {-30, 20, 0}}, {L_UPPER, {-60, 0, 40}}, {R_UPPER, {-60, 0, -40}},
               {L_FORE, {0, -70, 0}}, {R_FORE, {0, 70, 0}}};
    return p;
}

pose seated(f32 z) {
    pose p;
    p.root_y = 0.3f;
    p.root_z = z;
    p.bones = {{PELVIS, {-20, 0, 0}}, {L_THIGH, {-75, 0, 10}}, {R_THIGH, {-70, 0, -10}},
               {L_SHIN, {20, 0, 0}}, {R_SHIN, {30, 0, 0}}, {SPINE, {10, 0, 0}},
               {HEAD, {5, 0, 0}}, {L_UPPER, {30, 0, 30}}, {R_UPPER, {30, 0, -30}}};
    return p;
}

pose kneeling_up() {
    return with(at(guard(), 0.55f, 0), {{L_THIGH, {-80, 0, 0}}, {L_SHIN, {90, 0, 0}},
                                        {R_THIGH, {0, 0, 0}}, {R_SHIN, {110, 0, 0}},
                                        {SPINE, {20, 0, 0}}, {L_UPPER, {-20, 0, -40}}});
}

// Built on the lying pose instead of the guard, so the legs and the left arm stay on the floor
// while the pelvis rises from -85 to -60 degrees.
pose on_elbow(f32 z) {
    return with(on_back(z), {{PELVIS, {-60, 0, 15}}, {SPINE, {15, 0, 0}}, {R_UPPER, {40, 0, -40}},
                             {R_FORE, {0, 90, 0}}, {HEAD, {20, 0, 0}}});
}

pose guard_up() {
    return with(guard(), {{L_UPPER, {-40, -30, -50}}, {L_FORE, {0, -120, 0}},
                          {R_UPPER, {-40, 30, 50}}, {R_FORE, {0, 120, 0}}, {HEAD, {10, -10, 0}}});
}

// Starts from guard_up, so the arms stay raised; the root gives 0.02 down and 0.05 back.
pose guard_jolted() {
    return with(at(guard_up(), 0.93f, -0.05f), {{SPINE, {-8, 0, 0}}, {CHEST, {-6, 10, 0}}});
}

pose crouched_guard() {
    return with(at(guard_up(), 0.6f, 0), {{L_THIGH, {-70, 0, 0}}, {L_SHIN, {100, 0, 0}},
                                          {R_THIGH, {-30, 0, 0}}, {R_SHIN, {110, 0, 0}},
                                          {SPINE, {20, 0, 0}}});
}

pose catching() {
    return with(guard(), {{L_UPPER, {-70, -20, -20}}, {L_FORE, {0, -30, 0}}, {R_UPPER, {-60, 20, 30}},
                          {R_FORE, {0, 60, 0}}, {CHEST, {0, -20, 0}}, {SPINE, {8, 0, 0}}});
}

// The caught attacker: the caught limb held out, the body twisted down around it.
pose caught(u32 limb) {
    // The crouch and twist are common to the four cases; the switch then overrides one limb's two
    // bones. Values 0 and 1 hold out the right and left arm, 2 the right leg, and all others fall
    // to the left leg.
    pose p = with(at(guard(), 0.8f, 0), {{SPINE, {25, 0, 0}}, {CHEST, {10, -25, 0}}, {HEAD, {-10, 0, 0}}});
    switch (limb) {
    case 0: p.bones[R_UPPER] = {-80, 30, 10}; p.bones[R_FORE] = {0, 10, 0}; break;
    case 1: p.bones[L_UPPER] = {-80, -30, -10}; p.bones[L_FORE] = {0, -10, 0}; break;
    case 2: p.bones[R_THIGH] = {-80, 0, 0}; p.bones[R_SHIN] = {5, 0, 0}; break;
    default: p.bones[L_THIGH] = {-80, 0, 0}; p.bones[L_SHIN] = {5, 0, 0}; break;
    }
    return p;
}

// A full turn is keyed as 120, 240 and then an unturned pelvis. Each step stays under a half turn,
// so the shorter way between two keys keeps going round in one direction; one key at 360 would
// equal no turn at all.
pose spun(f32 yaw) {
    return with(head_twist(), {{PELVIS, {0, yaw, 0}}});
}

pose slammed() {
    return with(at(guard(), 0.9f, -0.2f), {{SPINE, {-20, 0, 0}}, {CHEST, {-20, 0, 0}}, {HEAD, {-25, 0, 0}},
                                           {L_UPPER, {0, 0, 100}}, {R_UPPER, {0, 0, -100}}});
}

// A stagger: the hit at hit_at, the recovery back into the guard at the end.
anim_desc stagger(u32 i, const char* name, u32 frames, u16 hit_at, const pose& hit, f32 travel) {
    // The hit poses used here have root z 0, so the whole travel happens between the hit and the
    // last frame. With 30 frames, a hit at 5 and travel -0.15 the keys are at 0, 5 and 30, the
    // last at z -0.15. hit_at has to lie between 0 and frames.
    return make(i, name, frames, travel,
                {{0, guard()}, {hit_at, hit}, {static_cast<u16>(frames), at(guard(), 0.95f, travel)}});
}

// A fall onto the back that touches down at land and lies still to the end.
anim_desc fall_back(u32 i, const char* name, u32 frames, u16 land, f32 travel) {
    // The flight is split in thirds by integer division: land 25 gives keys at 0, 8, 16, 25 and
    // 29, then the last frame. The key at land + 4 is the small bounce of the limbs, so frames
    // must exceed land + 4. The last root key equals the travel.
    return make(i, name, frames, travel,
                {{0, guard()},
                 {static_cast<u16>(land / 3), leaning_back()},
                 {static_cast<u16>(land * 2 / 3), flying_back()},
                 {land, on_back(travel)},
                 {static_cast<u16>(land + 4), on_back(travel, 0.6f)},
                 {static_cast<u16>(frames), on_back(travel)}});
}

// Folds at half the landing frame, so 24 gives a key at 12, then holds one seated pose to the end.
// The root reaches -0.3 at the landing and stays there, equal to the stored travel.
anim_desc fall_seat(u32 i, const char* name, u32 frames, u16 land) {
    return make(i, name, frames, -0.3f,
                {{0, guard()},
                 {static_cast<u16>(land / 2), doubled_over()},
                 {land, seated(-0.3f)},
                 {static_cast<u16>(frames), seated(-0.3f)}});
}

// A get-up from a lying pose: up on a knee by two thirds, the guard at the end.
anim_desc get_up(u32 i, const char* name, u32 frames, const pose& lying) {
    // For 40 frames the keys fall at 0, 13, 26 and 40. The sign of the pelvis turn picks the
    // second pose: lying on the front (85) stays down for that third, while the back (-85) and the
    // seat (-20) go to the elbow. The lying pose must turn the pelvis, since the lookup throws
    // otherwise. The root keeps the lying z throughout.
    return make(i, name, frames, 0,
                {{0, lying},
                 {static_cast<u16>(frames / 3), lying.bones.at(PELVIS).x > 0 ? on_front(lying.root_z)
                                                                              : on_elbow(lying.root_z)},
                 {static_cast<u16>(frames * 2 / 3), at(kneeling_up(), 0.55f, lying.root_z)},
                 {static_cast<u16>(frames), at(guard(), 0.95f, lying.root_z)}});
}

anim_desc lying_loop(u32 i, const char* name, u32 frames, f32 amount) {
    std::vector<key> keys;
    // Quarter steps hit the sine at 0, 1, 0, -1 and 0, so the first and last poses match and the
    // loop closes. 48 frames give keys at 0, 12, 24, 36 and 48. The count must be at least 4, or
    // the step is 0 and the loop never ends, and a multiple of 4 for a key on the last frame.
    for (u32 f = 0; f <= frames; f += frames / 4)
        keys.push_back({static_cast<u16>(f),
                        on_back(0, amount * std::sin(2 * kPi * static_cast<f32>(f) / static_cast<f32>(frames)))});
    return make(i, name, frames, 0, keys);
}

// The jolt comes at frame 3 with the full 0.05 of push, which the last key keeps, so the rest is
// recovery in place. It ends with the arms still up, not in the plain guard.
anim_desc blocked(u32 i, const char* name, u32 frames) {
    return make(i, name, frames, -0.05f,
                {{0, guard_up()}, {3, guard_jolted()}, {static_cast<u16>(frames), at(guard_up(), 0.95f, -0.05f)}});
}

} // namespace

// Builds the description afresh on each call. The index is also stored in the result, and the
// landing arguments below must agree with the frames listed at the top.
std::optional<anim_desc> reaction_shared_anim(u32 i) {
    switch (i) {
    // Staggers.
    case 0: return stagger(i, "face hit", 30, 5, head_snap(), -0.15f);
    // Written out because the travel is spread over the keys: z goes 0, -0.1 (from leaning_back
    // itself), -0.35, -0.55 and -0.6, so the steps shrink as the fighter catches himself.
    case 1:
        return make(i, "chest stumble", 62, -0.6f,
                    {{0, guard()}, {8, leaning_back()}, {24, at(leaning_back(), 0.9f, -0.35f)},
                     {47, at(guard(), 0.95f, -0.55f)}, {62, at(guard(), 0.95f, -0.6f)}});
    case 23: return stagger(i, "gut hit", 30, 6, doubled_over(), -0.1f);
    case 37: return stagger(i, "gut lift", 40, 10, doubled_over(), -0.2f);
    case 41: return stagger(i, "face jab", 24, 4, head_snap(), -0.05f);
    case 42: return stagger(i, "face combo", 30, 5, head_twist(), -0.1f);
    case 70: return stagger(i, "shin hit", 26, 5, knocked_leg(), 0);
    case 87:
        return make(i, "spun round", 36, -0.1f,
                    {{0, guard()}, {9, spun(120)}, {18, spun(240)}, {36, at(guard(), 0.95f, -0.1f)}});
    // Falls.
    case 79: return fall_back(i, "onto back", 44, 24, -0.9f);
    case 81: return fall_back(i, "chin launch", 46, 25, -1.0f);
    case 85: return fall_back(i, "air hit", 40, 31, -0.8f);
    case 51: return fall_back(i, "air drop", 36, 28, -0.5f);
    // Ends on flying_back, the pose that 89 starts from.
    case 88: return make(i, "head rock", 20, -0.1f, {{0, guard()}, {9, leaning_back()}, {20, flying_back()}});
    case 89:
        return make(i, "back fall", 40, -0.6f,
                    {{0, flying_back()}, {27, on_back(-0.6f)}, {31, on_back(-0.6f, 0.6f)}, {40, on_back(-0.6f)}});
    case 84: return fall_back(i, "side dive", 40, 22, -0.7f);
    case 73: return fall_back(i, "swept in", 40, 20, 0);
    case 74: return fall_back(i, "swept rev", 40, 20, 0);
    case 75: return fall_back(i, "swept out", 40, 20, 0);
    case 157: return fall_back(i, "thrown", 60, 39, -0.4f);
    case 35: return fall_seat(i, "onto seat", 36, 24);
    case 92: return fall_seat(i, "seat launch", 44, 30);
    // The turn is over by the landing at 27, where the root is 0.05 low; the remaining 13 frames
    // straighten the legs back into the guard height.
    case 80:
        return make(i, "spin launch", 40, 0,
                    {{0, guard()}, {10, spun(120)}, {20, spun(240)}, {27, at(guard(), 0.9f, 0)}, {40, guard()}});
    // The same lying pose at 8, 20 and 30 holds the fighter still after the stomp.
    case 63:
        return make(i, "stomped", 30, 0,
                    {{0, guard()}, {4, doubled_over()}, {8, on_front(0)}, {20, on_front(0)}, {30, on_front(0)}});
    // Two landings in one record: down at 6, back in the flying pose at 14, down again at 34. The
    // root slides on from -0.3 to -0.4 after the second.
    case 107:
        return make(i, "slam drop", 44, -0.4f,
                    {{0, flying_back()}, {6, on_back(0)}, {14, flying_back()}, {34, on_back(-0.3f)},
                     {38, on_back(-0.35f, 0.5f)}, {44, on_back(-0.4f)}});
    case 110: return stagger(i, "blade release", 36, 6, doubled_over(), -0.25f);
    // The equal keys at 7 and 23 pin the body to the wall for 16 frames before it comes forward to
    // z 0.1.
    case 99:
        return make(i, "wall slam", 40, 0.1f,
                    {{0, leaning_back()}, {7, slammed()}, {23, slammed()}, {40, at(guard(), 0.95f, 0.1f)}});
    // Get-ups.
    case 126: return get_up(i, "up back", 40, on_back(0));
    case 128: return get_up(i, "up back slow", 50, on_back(0));
    case 130: return get_up(i, "up back roll", 40, on_back(0));
    case 132: return get_up(i, "up back 12", 44, on_back(0));
    case 135: return get_up(i, "up front", 40, on_front(0));
    case 139: return get_up(i, "up front m", 40, on_front(0));
    case 140: return get_up(i, "up front 12", 44, on_front(0));
    case 141: return get_up(i, "up seat", 36, seated(0));
    case 142: return get_up(i, "up seat 12", 40, seated(0));
    case 195: return get_up(i, "round up back", 110, on_back(0));
    case 196: return get_up(i, "round up roll", 84, on_back(0));
    case 197: return get_up(i, "round up slow", 104, on_back(0));
    case 198: return get_up(i, "round up front", 60, on_front(0));
    case 199: return get_up(i, "round up push", 92, on_front(0));
    // Lying.
    case 200: return lying_loop(i, "writhing", 48, 1.0f);
    case 201: return lying_loop(i, "twitching", 16, 0.4f);
    // Begins and ends on the same pose, so it can repeat without a jump.
    case 202: return make(i, "on elbow", 40, 0, {{0, on_back(0)}, {20, on_elbow(0)}, {40, on_back(0)}});
    // Blocks.
    case 161: return blocked(i, "blocked hit a", 16);
    case 164: return blocked(i, "blocked hit b", 16);
    case 168: return blocked(i, "blocked hit", 16);
    case 171: return blocked(i, "blocked hit d", 16);
    case 175: return make(i, "crouch guard", 8, 0, {{0, crouched_guard()}, {8, crouched_guard()}});
    case 176:
        return make(i, "crouch blocked", 16, -0.05f,
                    {{0, crouched_guard()}, {3, at(crouched_guard(), 0.58f, -0.05f)},
                     {16, at(crouched_guard(), 0.6f, -0.05f)}});
    // The counter.
    case 178: return make(i, "counter catch", 30, 0, {{0, guard()}, {6, catching()}, {30, catching()}});
    case 186:
    case 187:
    case 188:
    case 189:
        // The subtraction maps 186 to 189 onto the limb values 0 to 3. The caught pose is reached
        // at frame 6, the same frame as the catch in 178, and both are held to 30, so the two
        // records should be retimed together.
        return make(i, "caught", 30, 0, {{0, guard()}, {6, caught(i - 186)}, {30, caught(i - 186)}});
    // An index without a case yields an empty optional, which the caller has to test before
    // reading.
    default: return std::nullopt;
    }
}

} // namespace content

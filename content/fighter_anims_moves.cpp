// The animations of stepping, dashing, jumping, jump attacks and guarding. Bones as in
// content/fighter_anims.cpp: 0 pelvis, 1/2 hips, 4/5 knees, 7/8 ankles, 3 spine, 9 chest,
// 16 head, 15/17 shoulders, 18/19 elbows. Jumps keep their height in the object's flight, so
// their root stays at the standing height but for the crouch of take-off and landing.
#include "content/fighter_anims_moves.h"

namespace content {

namespace {

// The numbering isn't regular from side to side: 16, between the upper arms, is the head, so a
// bone's opposite can't be found by adding one. Use these names in new keys.
constexpr u32 L_THIGH = 1, R_THIGH = 2, SPINE = 3, L_SHIN = 4, R_SHIN = 5, L_FOOT = 7, R_FOOT = 8,
              CHEST = 9, HEAD = 16, L_UPPER = 15, R_UPPER = 17, L_FORE = 18, R_FORE = 19;

using bone_list = std::vector<std::pair<u32, std::array<f32, 3>>>;

// With only a frame and a base the key is the plain base pose at the standing position. The bone
// list is taken by value, so a shared constant such as kBigKick is copied here and only the copy
// is moved into the key.
move_key at(u16 frame, move_base base, std::array<f32, 3> offset = {}, bone_list bones = {}) {
    return {frame, base, offset, std::move(bones)};
}

// Mirrored arms have y and z of opposite sign, as here -20/-150 on the left and 20/150 on the
// right.
const bone_list kArmsUp = {{L_UPPER, {0, -20, -150}}, {R_UPPER, {0, 20, 150}}};
// Legs reaching for the ground, slightly split. The jumps pass through this pose before their
// landing crouch, while the jump attacks end on it.
const bone_list kLegsDown = {{L_THIGH, {-15, 0, 0}}, {L_SHIN, {20, 0, 0}}, {R_THIGH, {5, 0, 0}},
                             {R_SHIN, {15, 0, 0}}};
// The flying kicks: the rear leg driven out straight, the body leaning off it.
const bone_list kBigKick = {{R_THIGH, {-95, 0, 0}}, {R_SHIN, {0, 0, 0}}, {R_FOOT, {10, 0, 0}},
                            {SPINE, {-15, 0, 0}}, {L_THIGH, {-70, 0, 0}}, {L_SHIN, {110, 0, 0}}};
// The chest turns against the kicking leg: -45 about y while the thigh goes 60 the other way.
const bone_list kSideKick = {{R_THIGH, {-80, 60, 0}}, {R_SHIN, {0, 0, 0}}, {CHEST, {0, -45, 0}},
                             {L_THIGH, {-60, 0, 0}}, {L_SHIN, {100, 0, 0}}};
const bone_list kAirPunch = {{R_UPPER, {0, 85, 15}}, {R_FORE, {0, 0, 0}}, {CHEST, {10, -30, 0}}};
// Blocked hits: the guard knocked back, each a little differently.
const bone_list kRockBack = {{SPINE, {-12, 0, 0}}, {HEAD, {-10, 0, 0}}};
const bone_list kTwistLeft = {{CHEST, {-8, 25, 0}}, {HEAD, {0, 15, 0}}};
const bone_list kTwistRight = {{CHEST, {-8, -20, 0}}, {HEAD, {0, -15, 0}}};
// The only knock that bends the body forward (positive x).
const bone_list kSlump = {{SPINE, {15, 0, 0}}, {HEAD, {10, 0, 0}}};

// The first and last keys are the same pose, so the hold can repeat without a jump. Between them
// the body sinks by 0.01 and the chest tips by 3.
move_anim guard_hold(u32 index, move_base base, const std::string& name) {
    return {index, name, 24, {}, {at(0, base), at(12, base, {0, -0.01f, 0}, {{CHEST, {3, 0, 0}}}), at(24, base)}};
}

// The knock peaks at frame 4 with 80% of the slide done, and the pose then eases back to the guard
// over the last 6 frames. With back = -0.05 the root is at -0.04 on frame 4 and at -0.05 on frame
// 10. A negative value slides away from the front.
move_anim blocked_hit(u32 index, const bone_list& knock, f32 back) {
    return {index, "blocked hit", 10, {0, 0, back},
            {at(0, move_base::guard), at(4, move_base::guard, {0, -0.03f, back * 0.8f}, knock),
             at(10, move_base::guard, {0, 0, back})}};
}

// Key offsets count from the start of the animation, not from the key before: the forward step
// goes 0.12, 0.32, 0.4. The row's own travel must equal the last key's offset, and its length the
// last key's frame. The back step uses the same strides in reverse order.
std::vector<move_anim> style_rows() {
    const bone_list stride_l = {{L_THIGH, {-55, 0, 0}}, {L_SHIN, {40, 0, 0}}};
    const bone_list stride_r = {{R_THIGH, {-20, 0, 0}}, {R_SHIN, {60, 0, 0}}};
    return {
        {1, "step fwd", 30, {0, 0, 0.4f},
         {at(0, move_base::stance), at(8, move_base::stance, {0, 0.02f, 0.12f}, stride_l),
          at(18, move_base::stance, {0, 0, 0.32f}, stride_r), at(30, move_base::stance, {0, 0, 0.4f})}},
        {2, "step back", 30, {0, 0, -0.3f},
         {at(0, move_base::stance), at(8, move_base::stance, {0, 0.02f, -0.08f}, stride_r),
          at(18, move_base::stance, {0, 0, -0.24f}, stride_l), at(30, move_base::stance, {0, 0, -0.3f})}},
        {20, "crouch", 40, {},
         {at(0, move_base::crouch), at(20, move_base::crouch, {0, -0.01f, 0}, {{SPINE, {8, 0, 0}}}),
          at(40, move_base::crouch)}},
    };
}

// The jump attacks repeat their striking pose in two keys to hold it, the big kick from frame 7 to
// 13. Rows that follow one another must meet in the same pose: 160 ends on the plain guard where
// the guard holds begin and the blocked hits return, and 174 ends with the arm angles that 175
// starts and finishes with. Change those arm angles in every copy together, or the arms will snap.
std::vector<move_anim> shared_rows() {
    return {
        {7, "jump landing", 20, {},
         {at(0, move_base::crouch, {0, 0.1f, 0}), at(5, move_base::crouch, {0, -0.05f, 0}), at(20, move_base::stance)}},
        {8, "dash back", 24, {0, 0, -0.6f},
         {at(0, move_base::stance), at(6, move_base::crouch, {0, 0.15f, -0.05f}),
          at(12, move_base::tuck, {0, 0.25f, -0.3f}, kArmsUp), at(17, move_base::crouch, {0, 0.1f, -0.55f}),
          at(24, move_base::stance, {0, 0, -0.6f})}},
        {114, "jump toward", 40, {},
         {at(0, move_base::stance), at(8, move_base::crouch), at(11, move_base::stance, {0, 0.05f, 0}, kArmsUp),
          at(20, move_base::tuck, {0, 0.1f, 0}), at(29, move_base::stance, {}, kLegsDown),
          at(33, move_base::crouch), at(40, move_base::stance)}},
        {115, "jump away", 36, {},
         {at(0, move_base::stance), at(8, move_base::crouch), at(12, move_base::stance, {0, 0.05f, 0}, kArmsUp),
          at(18, move_base::tuck, {0, 0.1f, 0}, {{SPINE, {-20, 0, 0}}}), at(26, move_base::stance, {}, kLegsDown),
          at(30, move_base::crouch), at(36, move_base::stance)}},
        {152, "jump kick big", 30, {},
         {at(0, move_base::tuck), at(7, move_base::tuck, {}, kBigKick), at(13, move_base::tuck, {}, kBigKick),
          at(20, move_base::tuck), at(30, move_base::stance, {}, kLegsDown)}},
        {153, "jump kick", 28, {},
         {at(0, move_base::tuck), at(8, move_base::tuck, {}, kSideKick), at(14, move_base::tuck, {}, kSideKick),
          at(20, move_base::tuck), at(28, move_base::stance, {}, kLegsDown)}},
        {154, "jump punch", 26, {},
         {at(0, move_base::tuck), at(7, move_base::tuck, {}, kAirPunch), at(12, move_base::tuck, {}, kAirPunch),
          at(18, move_base::tuck), at(26, move_base::stance, {}, kLegsDown)}},
        {160, "guard up", 8, {}, {at(0, move_base::stance), at(8, move_base::guard)}},
        guard_hold(161, move_base::guard, "guard hold"),
        blocked_hit(163, kRockBack, -0.06f),
        guard_hold(164, move_base::guard, "guard hold"),
        blocked_hit(167, kTwistLeft, -0.05f),
        guard_hold(168, move_base::guard, "guard hold"),
        blocked_hit(170, kTwistRight, -0.05f),
        guard_hold(171, move_base::guard, "guard hold"),
        blocked_hit(173, kSlump, -0.08f),
        {174, "crouch guard down", 8, {}, {at(0, move_base::stance), at(8, move_base::crouch, {}, {{L_UPPER, {0, -60, -20}}, {L_FORE, {0, -130, 0}}, {R_UPPER, {0, 60, 20}}, {R_FORE, {0, 130, 0}}})}},
        {175, "crouch guard", 24, {},
         {at(0, move_base::crouch, {}, {{L_UPPER, {0, -60, -20}}, {L_FORE, {0, -130, 0}}, {R_UPPER, {0, 60, 20}}, {R_FORE, {0, 130, 0}}}),
          at(12, move_base::crouch, {0, -0.01f, 0}, {{L_UPPER, {0, -60, -20}}, {L_FORE, {0, -130, 0}}, {R_UPPER, {0, 60, 20}}, {R_FORE, {0, 130, 0}}, {HEAD, {10, 0, 0}}}),
          at(24, move_base::crouch, {}, {{L_UPPER, {0, -60, -20}}, {L_FORE, {0, -130, 0}}, {R_UPPER, {0, 60, 20}}, {R_FORE, {0, 130, 0}}})}},
    };
}

// Two plays of -0.3 cover -0.6, the same distance as the shared dash back.
std::vector<move_anim> own_rows() {
    // Fighter 18's dash: a low hop back, played twice.
    return {{12, "dash hop", 20, {0, 0, -0.3f},
             {at(0, move_base::stance), at(6, move_base::crouch, {0, 0.1f, -0.05f}),
              at(13, move_base::tuck, {0, 0.2f, -0.2f}), at(17, move_base::crouch, {0, 0.1f, -0.28f}),
              at(20, move_base::stance, {0, 0, -0.3f})}}};
}

} // namespace

// The list is built once, on the first call, and then stays for the rest of the program, so
// pointers to its rows can be kept. Building it reads the constants above, so the first call must
// come after this file's globals are set up.
const std::vector<move_anim>& move_style_anims() {
    static const std::vector<move_anim> v = style_rows();
    return v;
}

const std::vector<move_anim>& move_shared_anims() {
    static const std::vector<move_anim> v = shared_rows();
    return v;
}

// A row here carries only its index, not its fighter, so the caller must check the fighter before
// using it.
const std::vector<move_anim>& move_own_anims() {
    static const std::vector<move_anim> v = own_rows();
    return v;
}

// The result points into the list passed in, so that list must outlive it and stay unchanged;
// don't pass a temporary. Rows need no sorting, but if an index occurs twice the first row wins.
const move_anim* find_move_anim(const std::vector<move_anim>& list, u32 index) {
    for (const move_anim& a : list)
        if (a.index == index) return &a;
    // Gaps in the numbering are normal, such as 162 in the shared list, so callers must handle
    // null.
    return nullptr;
}

} // namespace content

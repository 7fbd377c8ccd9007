// Each move told once, at its choreography. Offsets in units (the figure 1.76 tall), angles in
// degrees as the stance's; an upper arm turned -80 about x points forward, a thigh -90 lifts the
// knee to the hip.
#include "content/fighter_anims_finishing.h"

#include <functional>
#include <map>

namespace content {

namespace {

using bones = std::vector<std::pair<u32, std::array<f32, 3>>>;

// Bone numbers of the fighter's skeleton. The enum is unscoped over u32 so that a name goes
// straight into the bone lists below as its number; a changed value would turn another bone in
// every pose that uses it.
enum : u32 {
    L_THIGH = 1, R_THIGH = 2, SPINE = 3, L_SHIN = 4, R_SHIN = 5, CHEST = 9, NECK = 13,
    L_UPPER = 15, HEAD = 16, R_UPPER = 17, L_FORE = 18, R_FORE = 19, L_HAND = 24, R_HAND = 25,
};

// Takes the bone list by value, so a shared pose such as kReach is copied into each key and one
// key's list can't disturb another's. Left out, the list is empty and the key carries only its
// base and place. The frame is a u16, hence the casts wherever a u32 count is handed in.
move_key key(u16 frame, move_base base, std::array<f32, 3> at, bones b = {}) {
    return {frame, base, at, std::move(b)};
}

// Left and right mirror each other by the sign of the y and z angles while x stays the same: -10
// about z on the left is 10 on the right. The pose tables are filled at start-up, so another
// source file's static initialiser must not ask for a move, as they may still be empty then.
const bones kReach = {{L_UPPER, {-80, 0, -10}}, {R_UPPER, {-80, 0, 10}}, {L_FORE, {0, -10, 0}},
                      {R_FORE, {0, 10, 0}}, {CHEST, {10, 0, 0}}};
// At -150 the upper arms go 70 degrees past the forward -80 of kReach, which brings them well
// above the shoulders. The negative x on head and chest tips them back, the opposite way to
// kSlump.
const bones kArmsUp = {{L_UPPER, {-150, 0, -20}}, {R_UPPER, {-150, 0, 20}}, {HEAD, {-25, 0, 0}},
                       {CHEST, {-15, 0, 0}}};
// The 5 on the chest and the 10 on the head have no mirrored partner, so the reel leans slightly
// to one side instead of looking symmetrical.
const bones kReel = {{SPINE, {-12, 0, 0}}, {CHEST, {-10, 0, 5}}, {HEAD, {-20, 10, 0}},
                     {L_UPPER, {10, 0, -30}}, {R_UPPER, {10, 0, 30}}, {L_FORE, {0, -20, 0}},
                     {R_FORE, {0, 20, 0}}};
// Thighs at -40 with shins at 70 fold the knees, which shortens the legs. The pose does not lower
// the figure itself, so the keys that use it on the ground also set a y of about -0.3.
const bones kSlump = {{SPINE, {30, 0, 0}}, {CHEST, {20, 0, 0}}, {HEAD, {35, 0, 0}},
                      {L_UPPER, {20, 0, -10}}, {R_UPPER, {20, 0, 10}}, {L_THIGH, {-40, 0, 0}},
                      {L_SHIN, {70, 0, 0}}, {R_THIGH, {-40, 0, 0}}, {R_SHIN, {70, 0, 0}}};
// Only the spine lays the body back; the height has to come from the key. Victims on the ground
// use y -0.75, while the belly slam uses -0.45 because he lies on top of someone.
const bones kLying = {{SPINE, {-85, 0, 0}}, {HEAD, {-10, 0, 0}}, {L_UPPER, {-20, 0, -80}},
                      {R_UPPER, {-20, 0, 80}}, {L_THIGH, {0, 0, 0}}, {R_THIGH, {0, 0, 0}},
                      {L_SHIN, {5, 0, 0}}, {R_SHIN, {5, 0, 0}}};

// The keys must climb in frame order, open at 0 and close at exactly frames, as all the moves
// below do. When a length changes, its last key has to change with it.
move_anim anim(u32 index, const char* name, u32 frames, std::vector<move_key> keys) {
    return {index, name, frames, {0, 0, 0}, std::move(keys)};
}

// The victim staggering on his feet for the given frames, then slumping at the end.
move_anim reeling(u32 index, const char* name, u32 frames, f32 toward = 0.0f) {
    // The first key ignores toward, so the victim starts at his own spot and drifts to that z by
    // the next key.
    std::vector<move_key> k = {key(0, move_base::stance, {0, 0, 0})};
    // Each pass adds a sway at f and its opposite at f + 40. The strict test keeps the second one
    // short of the closing key: 200 frames give keys at 40, 80, 120 and 160, then the slump at
    // 200. With 80 frames, 40 + 40 is not below 80, so there is no sway and he goes straight from
    // stance to slump.
    for (u32 f = 40; f + 40 < frames; f += 80) {
        k.push_back(key(u16(f), move_base::stance, {0.03f, -0.02f, toward}, kReel));
        // Both sway keys hold the same limbs; the stagger comes from the figure moving, 0.03 to
        // one side and 0.02 down, then 0.03 to the other side at full height.
        k.push_back(key(u16(f + 40), move_base::stance, {-0.03f, 0, toward}, kReel));
    }
    // The slump takes whatever is left after the last sway, at most 80 frames: from 160 to 200 in
    // a clip of 200, but the whole clip when it is 60 long.
    k.push_back(key(u16(frames), move_base::stance, {0, -0.3f, toward}, kSlump));
    return anim(index, name, frames, k);
}

// The victim falling back and lying still from fall on.
move_anim falling(u32 index, const char* name, u32 frames, u16 fall) {
    // The fall key and the last key are the same, which is what keeps the body still after the
    // fall. He ends 0.75 lower and 0.6 behind his spot. Fall must lie above 0 and below frames, or
    // two keys would share a frame or run backwards.
    return anim(index, name, frames,
                {key(0, move_base::stance, {0, 0, 0}, kReel), key(fall, move_base::stance, {0, -0.75f, -0.6f}, kLying),
                 key(u16(frames), move_base::stance, {0, -0.75f, -0.6f}, kLying)});
}

// The victim held in the air by an unseen force, struggling, for the given frames.
move_anim held_up(u32 index, const char* name, u32 frames, f32 lift, const bones& pose) {
    // The clip opens in kReel whatever the pose, reaches the pose at half its length and keeps it
    // to the end. The half is a whole-number division, so 45 frames put the middle key at 22. The
    // only other movement is a bob of 0.03 up and 0.02 sideways.
    return anim(index, name, frames,
                {key(0, move_base::stance, {0, lift, 0}, kReel), key(u16(frames / 2), move_base::stance, {0.02f, lift + 0.03f, 0}, pose),
                 key(u16(frames), move_base::stance, {0, lift, 0}, pose)});
}

// The attacker's own steady pose held over the frames (the loops of a cast or a hold).
move_anim holding(u32 index, const char* name, u32 frames, f32 toward, const bones& pose) {
    // The first and last keys are equal, so the clip can repeat without a jump; the middle key
    // lifts him 0.02, like a breath. Even the 8-frame use below has room for it, at frame 4.
    return anim(index, name, frames,
                {key(0, move_base::stance, {0, 0, toward}, pose), key(u16(frames / 2), move_base::stance, {0, 0.02f, toward}, pose),
                 key(u16(frames), move_base::stance, {0, 0, toward}, pose)});
}

// Fighter 21's pulling move, stepped in by reach (his finishing distance less an arm's length).
void put_pulls(const std::function<void(move_anim)>& put, f32 reach) {
    // The put callback files each move in the caller's map, which lets fighters 21, 22 and 23
    // share these keys. Reach changes only the z of the keys, not their frames: a reach of 1.0
    // ends the move at z 0.8, and 1.55 ends it at 1.35. The thigh at -95 with a nearly straight
    // shin at frame 601 is the kick.
    put(anim(33, "pieces pulled", 760,
             {key(0, move_base::stance, {0, 0, 0}), key(35, move_base::stance, {0, 0, reach}, kReach),
              key(49, move_base::stance, {0, 0, reach}, {{R_UPPER, {-90, 0, 10}}, {R_FORE, {0, 20, 0}}}),
              key(87, move_base::stance, {0, 0.02f, reach - 0.1f}, {{R_UPPER, {-160, 0, 10}}}),
              key(201, move_base::stance, {0, 0, reach}, {{L_UPPER, {-90, 0, -10}}, {L_FORE, {0, -20, 0}}}),
              key(248, move_base::stance, {0, 0.02f, reach - 0.1f}, kArmsUp), key(362, move_base::crouch, {0, -0.1f, reach - 0.1f}, kReach),
              key(437, move_base::stance, {0, 0, reach}, kReach), key(482, move_base::stance, {0, 0.02f, reach - 0.1f}, kArmsUp),
              key(590, move_base::stance, {0, 0, reach - 0.1f}, kArmsUp),
              key(601, move_base::stance, {0, 0.05f, reach}, {{R_THIGH, {-95, 0, 0}}, {R_SHIN, {-5, 0, 0}}}),
              key(640, move_base::stance, {0, 0, reach - 0.1f}, kArmsUp), key(705, move_base::crouch, {0, -0.1f, reach - 0.1f}, kReach),
              key(760, move_base::stance, {0, 0, reach - 0.2f})}));
    // The victim's three lengths, 200, 231 and 170, add up to 601, the frame of the kick key in
    // move 33. Keep that sum in mind when changing one of them or the attacker's timing.
    put(reeling(38, "heart pulled", 200, 0.05f));
    put(reeling(39, "chest pulled", 231, 0.05f));
    put(reeling(40, "gut pulled", 170, 0.05f));
}

// Builds the whole set of one fighter, keyed by animation index. Index 33 opens the move; 33 to 37
// are the attacker's and those from 38 up the victim's, except for fighter 13, whose 39 to 42 are
// his own. Where one clip is meant to run into the next, the end key of the first and the start
// key of the second share base, place and pose, so edit the two together.
std::map<u32, move_anim> moves_of(int fighter) {
    std::map<u32, move_anim> m;
    // emplace keeps the entry already there, so an index put a second time leaves the first move
    // in place. Reading a.index next to the move is fine, since std::move is only a cast and a u32
    // keeps its value when moved from.
    auto put = [&m](move_anim a) { m.emplace(a.index, std::move(a)); };
    switch (fighter) {
    case 15: // the stretch: she holds her hands out and pulls at the air, he grows and bursts
        put(anim(33, "stretch call", 200,
                 {key(0, move_base::stance, {0, 0, 0}), key(60, move_base::stance, {0, 0.02f, 0.1f}, kArmsUp),
                  key(125, move_base::stance, {0, 0, 0.2f}, kReach), key(200, move_base::stance, {0, 0, 0.2f}, kReach)}));
        // Starts where the call ends, at z 0.2 in kReach, and comes back to the same key, so the
        // pull can be repeated as often as needed.
        put(anim(34, "stretch pull", 120,
                 {key(0, move_base::stance, {0, 0, 0.2f}, kReach), key(60, move_base::stance, {0, -0.05f, 0.1f}, kArmsUp),
                  key(120, move_base::stance, {0, 0, 0.2f}, kReach)}));
        // At 1000 frames reeling makes twelve sway pairs, the last at 920 and 960, and he slumps
        // over the final 40.
        put(reeling(38, "stretched", 1000));
        break;
    case 12: // the neck: he leaps, takes the head and pulls it long, lands behind
        // The height carries him over: up to 0.9 by frame 135, held there while the arms pull,
        // then down to the ground at z 1.9 by frame 380. He stays at 1.9, so whatever follows must
        // take him from that side.
        put(anim(33, "neck pull", 460,
                 {key(0, move_base::stance, {0, 0, 0}), key(95, move_base::crouch, {0, -0.1f, 0.2f}),
                  key(135, move_base::stance, {0, 0.9f, 0.95f}, kReach), key(225, move_base::stance, {0, 0.9f, 1.0f}, kArmsUp),
                  key(335, move_base::stance, {0, 0.8f, 1.2f}, kArmsUp), key(380, move_base::crouch, {0, 0, 1.9f}),
                  key(460, move_base::stance, {0, 0, 1.9f})}));
        put(reeling(38, "neck pulled", 420, 0.05f));
        put(falling(39, "neck drop", 80, 40));
        break;
    case 10: // the current: both hands through the chest, the body lit from within
        put(anim(33, "electrocution", 520,
                 {key(0, move_base::stance, {0, 0, 0}), key(23, move_base::stance, {0, 0, 0.55f}, kReach),
                  key(62, move_base::stance, {0, 0, 0.6f}, kReach), key(120, move_base::stance, {0, 0.05f, 0.6f}, kArmsUp),
                  key(200, move_base::stance, {0, 0.05f, 0.6f}, kArmsUp), key(230, move_base::stance, {0.02f, 0.05f, 0.6f}, kArmsUp),
                  key(260, move_base::stance, {-0.02f, 0.05f, 0.6f}, kArmsUp), key(310, move_base::stance, {0, 0, 0.4f}, kReach),
                  key(520, move_base::stance, {0, 0, 0.2f})}));
        // Tied to the attacker's move by time: both last 520 frames and both have keys at 120, 230
        // and 260. At 230 both shift to positive x and at 260 to negative, 0.02 for him and 0.03
        // for the victim, so they shake together. Shift a key in one and the other must follow.
        put(anim(38, "electrocuted", 520,
                 {key(0, move_base::stance, {0, 0, 0}, kReel), key(26, move_base::stance, {0, 0, 0.1f}, kSlump),
                  key(120, move_base::stance, {0, 0.3f, 0.1f}, kArmsUp), key(230, move_base::stance, {0.03f, 0.35f, 0.1f}, kArmsUp),
                  key(260, move_base::stance, {-0.03f, 0.3f, 0.1f}, kArmsUp), key(520, move_base::stance, {0, 0.3f, 0.1f}, kArmsUp)}));
        break;
    case 20: // the belly slam: three stamps, the leap, the belly on the fallen victim
        // Each stamp lifts the knee slowly and drops it in 12 frames: 110 to 122, 225 to 237, 333
        // to 345, with the left, right and left leg. The leap goes from the crouch at 460 to its
        // top at 490 and lands at 517, 2.5 units ahead.
        put(anim(33, "belly slam", 560,
                 {key(0, move_base::stance, {0, 0, 0}), key(110, move_base::stance, {0, 0.05f, 0}, {{L_THIGH, {-90, 0, 0}}}),
                  key(122, move_base::stance, {0, 0, 0}), key(225, move_base::stance, {0, 0.05f, 0}, {{R_THIGH, {-90, 0, 0}}}),
                  key(237, move_base::stance, {0, 0, 0}), key(333, move_base::stance, {0, 0.05f, 0}, {{L_THIGH, {-90, 0, 0}}}),
                  key(345, move_base::stance, {0, 0, 0}), key(460, move_base::crouch, {0, -0.1f, 0}),
                  key(490, move_base::tuck, {0, 1.2f, 1.2f}), key(517, move_base::stance, {0, -0.45f, 2.5f}, kLying),
                  key(560, move_base::stance, {0, -0.45f, 2.5f}, kLying)}));
        // Picks up the landing key of the slam, rises 0.55 from -0.45 to 0.1 by frame 15, is down
        // again at 27 and lies still to the end. Clip 35 starts from that same key.
        put(anim(34, "belly bounce", 60,
                 {key(0, move_base::stance, {0, -0.45f, 2.5f}, kLying), key(15, move_base::stance, {0, 0.1f, 2.5f}, kLying),
                  key(27, move_base::stance, {0, -0.45f, 2.5f}, kLying), key(60, move_base::stance, {0, -0.45f, 2.5f}, kLying)}));
        put(anim(35, "belly rise", 110,
                 {key(0, move_base::stance, {0, -0.45f, 2.5f}, kLying), key(70, move_base::crouch, {0, -0.1f, 2.5f}),
                  key(110, move_base::stance, {0, 0, 2.5f})}));
        // The victim is flat from frame 10, at y -0.75; the attacker lands at -0.45, so he comes
        // to rest 0.3 above him.
        put(falling(38, "slammed", 30, 10));
        break;
    case 14: // the cage and blade: the cage dropped on his head, the head cut away inside it
        // The drop is the short step from 80 to 90, arms overhead to arms forward in 10 frames,
        // and the long stretch to 290 keeps the hands there. The end key, z 0.8 in kReach, is the
        // start of the cut.
        put(anim(33, "cage drop", 320,
                 {key(0, move_base::stance, {0, 0, 0}), key(80, move_base::stance, {0, 0, 0.3f}, kArmsUp),
                  key(90, move_base::stance, {0, 0, 0.5f}, kReach), key(290, move_base::stance, {0, 0, 0.7f}, kReach),
                  key(320, move_base::stance, {0, 0, 0.8f}, kReach)}));
        // The first step is only 3 frames long, which makes it a jerk upwards; the arms then come
        // down slowly until frame 100.
        put(anim(34, "cage cut", 140,
                 {key(0, move_base::stance, {0, 0, 0.8f}, kReach), key(3, move_base::stance, {0, 0, 0.9f}, kArmsUp),
                  key(100, move_base::stance, {0, 0, 0.9f}, kReach), key(140, move_base::stance, {0, 0, 0.8f})}));
        put(anim(35, "cage lift", 210,
                 {key(0, move_base::stance, {0, 0, 0.8f}), key(40, move_base::stance, {0, 0, 0.6f}, kArmsUp),
                  key(210, move_base::stance, {0, 0, 0.4f}, kArmsUp)}));
        put(reeling(38, "caged", 500, 0.1f));
        put(falling(39, "headless fall", 250, 70));
        break;
    case 17: // the bite: she leaps to his throat and drinks
        put(anim(33, "bite leap", 160,
                 {key(0, move_base::stance, {0, 0, 0}), key(100, move_base::crouch, {0, -0.1f, 0.3f}),
                  key(160, move_base::stance, {0, 0.15f, 1.1f}, kReach)}));
        // Takes over the leap's last key, with the feet still 0.15 off the ground. Between 140 and
        // 400 the two keys are equal, so she hangs on without moving.
        put(anim(34, "bite drink", 680,
                 {key(0, move_base::stance, {0, 0.15f, 1.1f}, kReach), key(140, move_base::stance, {0, 0.2f, 1.3f}, kArmsUp),
                  key(400, move_base::stance, {0, 0.2f, 1.3f}, kArmsUp), key(650, move_base::stance, {0, 0.15f, 1.2f}, kReach),
                  key(680, move_base::stance, {0, 0, 1.0f})}));
        put(anim(35, "bite land", 80,
                 {key(0, move_base::stance, {0, 0.15f, 1.0f}), key(33, move_base::crouch, {0, -0.1f, 0.8f}),
                  key(80, move_base::stance, {0, 0, 0.8f})}));
        // With 60 frames there is no room for a sway pair, so this is one slow sink from stance to
        // slump, and the 0.1 toward her is reached only at the end.
        put(reeling(38, "bitten", 60, 0.1f));
        put(falling(39, "drained", 100, 45));
        break;
    case 16: // the tongue: he spits acid on the head, licks the skull clean off and eats it
        put(anim(33, "acid lunge", 110,
                 {key(0, move_base::stance, {0, 0, 0}), key(66, move_base::crouch, {0, -0.15f, 0.2f}),
                  key(110, move_base::stance, {0, 0.1f, 0.9f}, kReach)}));
        // Begins on the lunge's end key and ends on the first key of the skull eating, both at z
        // 0.9, so the three clips join without a jump. In the last one he backs away to 0.4.
        put(anim(34, "acid spit", 230,
                 {key(0, move_base::stance, {0, 0.1f, 0.9f}, kReach), key(124, move_base::stance, {0, 0.1f, 1.0f}, kArmsUp),
                  key(212, move_base::stance, {0, 0.1f, 1.0f}, kReach), key(230, move_base::stance, {0, 0, 0.9f})}));
        put(anim(35, "skull eat", 420,
                 {key(0, move_base::stance, {0, 0, 0.9f}), key(24, move_base::crouch, {0, -0.1f, 0.6f}),
                  key(124, move_base::stance, {0, 0, 0.5f}, kReach), key(175, move_base::stance, {0, 0, 0.4f}, kArmsUp),
                  key(420, move_base::stance, {0, 0, 0.4f})}));
        put(reeling(38, "acid burnt", 60));
        put(reeling(39, "skull melting", 220));
        put(falling(40, "skull gone", 120, 60));
        break;
    case 2: // the soul beam: from his head into the victim, who rises, bursts three times, falls
        put(anim(33, "soul beam", 1150,
                 {key(0, move_base::stance, {0, 0, 0}), key(30, move_base::stance, {0, 0.05f, 0}, kArmsUp),
                  key(215, move_base::stance, {0, 0.05f, 0.05f}, kReach), key(527, move_base::stance, {0, 0.05f, 0.05f}, kReach),
                  key(644, move_base::crouch, {0, -0.1f, 0}), key(670, move_base::tuck, {0, 0.8f, 0.6f}),
                  key(700, move_base::crouch, {0, 0.1f, 1.2f}), key(800, move_base::stance, {0, 0, 1.2f}, kArmsUp),
                  key(1150, move_base::stance, {0, 0, 1.2f}, kArmsUp)}));
        // Shares frames 215 and 527 with the attacker's beam, the stretch in which his arms stay
        // out. The victim climbs to 0.4, 0.6 and 0.7, then drops from 0.7 to -0.75 by frame 700.
        // He comes down on his own spot at z 0, not 0.6 behind it as in falling.
        put(anim(38, "soul drained", 760,
                 {key(0, move_base::stance, {0, 0, 0}, kReel), key(215, move_base::stance, {0, 0.4f, 0}, kArmsUp),
                  key(348, move_base::stance, {0, 0.6f, 0}, kArmsUp), key(527, move_base::stance, {0, 0.7f, 0}, kArmsUp),
                  key(700, move_base::stance, {0, -0.75f, 0}, kLying), key(760, move_base::stance, {0, -0.75f, 0}, kLying)}));
        break;
    case 18: // the swarm: his arm thrust through the chest, the head bursts
        // The thrust takes 10 frames, from z 0.4 at 170 to 0.8 at 180, and is held to 508.
        put(anim(33, "chest burst", 760,
                 {key(0, move_base::stance, {0, 0, 0}), key(170, move_base::stance, {0, 0, 0.4f}, kArmsUp),
                  key(180, move_base::stance, {0, 0, 0.8f}, kReach), key(508, move_base::stance, {0, 0, 0.8f}, kReach),
                  key(570, move_base::stance, {0, 0, 0.5f}, kArmsUp), key(760, move_base::stance, {0, 0, 0.3f})}));
        // 560 frames end the swaying at 480: the next pair would close on 560 itself, which
        // reeling refuses, so the slump fills the last 80 frames, around the time the arm is drawn
        // back.
        put(reeling(38, "impaled", 560, 0.1f));
        put(falling(39, "burst fall", 260, 60));
        break;
    case 19: // the skeleton: his hand into the back, the bones pulled out whole and let fall
        put(anim(33, "skeleton tear", 760,
                 {key(0, move_base::stance, {0, 0, 0}), key(45, move_base::stance, {0, 0, 0.3f}, kReach),
                  key(152, move_base::stance, {0, 0, 0.45f}, kReach), key(250, move_base::stance, {0, -0.05f, 0.45f}, kReach),
                  key(333, move_base::stance, {0, 0, 0.4f}, kArmsUp), key(449, move_base::stance, {0, 0.05f, 0.3f}, kArmsUp),
                  key(600, move_base::stance, {0, 0.05f, 0.2f}, kArmsUp), key(710, move_base::stance, {0, 0, 0.2f}, kReach),
                  key(760, move_base::stance, {0, 0, 0.2f})}));
        put(reeling(38, "torn open", 720, 0.1f));
        // A fall of 720 out of 760 makes this a very slow sinking; he lies still only for the last
        // 40 frames.
        put(falling(39, "skeleton drop", 760, 720));
        break;
    case 9: // the kiss: the breath, the choke on what she gave him, the stomp on his neck
        // The attacker's clips for this move are 33, 34, 36 and 37, each starting on the key where
        // the one before it ends. There is no 35, so asking for it gives null.
        put(anim(33, "kiss wind-up", 60,
                 {key(0, move_base::stance, {0, 0, 0}), key(60, move_base::stance, {0, 0, 0.2f}, kReach)}));
        put(anim(34, "kiss", 140,
                 {key(0, move_base::stance, {0, 0, 0.2f}, kReach), key(34, move_base::stance, {0, 0.03f, 0.35f}, kReach),
                  key(105, move_base::stance, {0, 0.03f, 0.4f}, kArmsUp), key(140, move_base::stance, {0, 0, 0.3f})}));
        // Ends on its own first key, so it can repeat for as long as the victim chokes, and the
        // stomp then starts from the same spot.
        put(anim(36, "watching", 120,
                 {key(0, move_base::stance, {0, 0, 0.3f}), key(60, move_base::stance, {0, 0.02f, 0.3f}, kArmsUp),
                  key(120, move_base::stance, {0, 0, 0.3f})}));
        // The tuck at 38 is the jump. From 58 to 173 the raised thigh goes from -90 to -60,
        // pressing the foot down while she stays 0.1 up, and she steps off by 200.
        put(anim(37, "stomp", 240,
                 {key(0, move_base::stance, {0, 0, 0.3f}), key(21, move_base::crouch, {0, -0.1f, 0.4f}),
                  key(38, move_base::tuck, {0, 0.6f, 0.8f}), key(58, move_base::stance, {0, 0.1f, 1.1f}, {{R_THIGH, {-90, 0, 0}}}),
                  key(173, move_base::stance, {0, 0.1f, 1.1f}, {{R_THIGH, {-60, 0, 0}}}),
                  key(200, move_base::stance, {0, 0, 1.1f}), key(240, move_base::stance, {0, 0, 1.1f})}));
        put(reeling(38, "choking", 580));
        // Starts on the slump that ends the choking, 0.3 down, and comes back to it, so it can
        // repeat until the stomp.
        put(anim(39, "choked", 60,
                 {key(0, move_base::stance, {0, -0.3f, 0}, kSlump), key(30, move_base::stance, {0.02f, -0.32f, 0}, kSlump),
                  key(60, move_base::stance, {0, -0.3f, 0}, kSlump)}));
        put(falling(40, "stomped", 110, 40));
        // Starts on the lying key that falling leaves, -0.75 down and -0.6 back, so those numbers
        // must match the ones in falling. The body twitches up 0.03 at frame 20 and is still from
        // 40 to 80, which leaves a pause between twitches when it repeats.
        put(anim(41, "twitching", 80,
                 {key(0, move_base::stance, {0, -0.75f, -0.6f}, kLying), key(20, move_base::stance, {0, -0.72f, -0.6f}, kLying),
                  key(40, move_base::stance, {0, -0.75f, -0.6f}, kLying), key(80, move_base::stance, {0, -0.75f, -0.6f}, kLying)}));
        break;
    case 0: // the spear: thrown through the throat, the victim jerked on its rope, the skull away
        // The throw is the step from 80 to 105. The second one, from 548 to 550, goes from arms
        // overhead to arms forward in two frames, so it reads as a snap.
        put(anim(33, "spear throat", 640,
                 {key(0, move_base::stance, {0, 0, 0}), key(80, move_base::stance, {0, 0, 0}, kArmsUp),
                  key(105, move_base::stance, {0, 0, 0.1f}, kReach), key(330, move_base::stance, {0, -0.05f, -0.1f}, kReach),
                  key(430, move_base::stance, {0, -0.05f, -0.15f}, kReach), key(548, move_base::stance, {0, 0, 0}, kArmsUp),
                  key(550, move_base::stance, {0, 0, 0.1f}, kReach), key(640, move_base::stance, {0, 0, 0.1f})}));
        put(reeling(38, "speared", 100));
        put(anim(39, "hanging on", 60,
                 {key(0, move_base::stance, {0, 0, 0}, kReel), key(30, move_base::stance, {0.02f, -0.02f, 0}, kReel),
                  key(60, move_base::stance, {0, 0, 0}, kReel)}));
        // 80 frames are just too few for a sway pair, so he is drawn in one pull to 0.15 nearer
        // the attacker while he sinks.
        put(reeling(40, "jerked", 80, 0.15f));
        put(reeling(41, "beheaded", 100));
        put(falling(42, "headless fall", 110, 60));
        break;
    case 13: // the hooks: both hands hooked in, the leap with both blades, the cuts
        // The clips run 33, 40, 34, 41, 35, 42, 36, 37, 39: each of the first seven ends on the
        // key that opens the next, and 37 ends on the one that opens 39. The indices are out of
        // order, but the map sorts by index, so the order of these calls matters only to the
        // reader.
        put(anim(33, "hooks out", 100,
                 {key(0, move_base::stance, {0, 0, 0}), key(25, move_base::stance, {0, 0, 0}, kReach),
                  key(77, move_base::stance, {0, 0, 0}, kReach), key(100, move_base::stance, {0, 0, -0.1f}, kArmsUp)}));
        put(anim(40, "reel in", 60,
                 {key(0, move_base::stance, {0, 0, -0.1f}, kArmsUp), key(60, move_base::stance, {0, 0, -0.1f}, kReach)}));
        put(anim(34, "pull", 110,
                 {key(0, move_base::stance, {0, 0, -0.1f}, kReach), key(40, move_base::stance, {0, -0.05f, -0.2f}, kArmsUp),
                  key(105, move_base::stance, {0, 0, -0.1f}, kReach), key(110, move_base::stance, {0, 0, -0.1f}, kReach)}));
        put(anim(41, "yank", 60,
                 {key(0, move_base::stance, {0, 0, -0.1f}, kReach), key(30, move_base::crouch, {0, -0.1f, -0.2f}, kArmsUp),
                  key(60, move_base::stance, {0, 0, -0.1f})}));
        put(anim(35, "ready", 50,
                 {key(0, move_base::stance, {0, 0, -0.1f}), key(50, move_base::crouch, {0, -0.1f, -0.1f})}));
        put(anim(42, "blade draw", 40,
                 {key(0, move_base::crouch, {0, -0.1f, -0.1f}), key(20, move_base::crouch, {0, -0.1f, -0.1f}, kArmsUp),
                  key(40, move_base::crouch, {0, -0.12f, -0.1f}, kArmsUp)}));
        put(anim(36, "crouch", 24,
                 {key(0, move_base::crouch, {0, -0.12f, -0.1f}, kArmsUp), key(24, move_base::crouch, {0, -0.2f, -0.1f}, kArmsUp)}));
        put(anim(37, "leap", 40,
                 {key(0, move_base::crouch, {0, -0.2f, 0}, kArmsUp), key(20, move_base::tuck, {0, 0.5f, 0}),
                  key(40, move_base::stance, {0, 0.2f, 0}, kReach)}));
        // The first 9 frames finish the landing, from 0.2 to the ground. Then come two cuts, arms
        // overhead to arms forward, at 244 to 275 and 342 to 370, each followed by a crouch.
        put(anim(39, "cutting", 470,
                 {key(0, move_base::stance, {0, 0.2f, 0}, kReach), key(9, move_base::stance, {0, 0, 0}, kReach),
                  key(244, move_base::stance, {0, 0, 0}, kArmsUp), key(275, move_base::stance, {0, 0, 0}, kReach),
                  key(314, move_base::crouch, {0, -0.1f, 0}), key(342, move_base::stance, {0, 0, 0}, kArmsUp),
                  key(370, move_base::stance, {0, 0, 0}, kReach), key(444, move_base::crouch, {0, -0.1f, 0}),
                  key(470, move_base::stance, {0, 0, 0})}));
        break;
    case 4: // the hand through the chest: the charge, the grip, the heart torn out, the shove
        // The charge is long and the strike short: the arms go up by 178 and are through by 186,
        // with 0.3 of forward movement in those 8 frames. The victim's clip 38 has the same 420
        // frames, so the two end together.
        put(anim(33, "chest grip", 420,
                 {key(0, move_base::stance, {0, 0, 0}), key(48, move_base::crouch, {0, -0.1f, 0}),
                  key(178, move_base::stance, {0, 0, 0}, kArmsUp), key(186, move_base::stance, {0, 0, 0.3f}, kReach),
                  key(245, move_base::stance, {0, 0.05f, 0.3f}, kArmsUp), key(357, move_base::stance, {0, 0.05f, 0.3f}, kReach),
                  key(420, move_base::stance, {0, 0, 0.3f}, kReach)}));
        put(anim(34, "shove", 60,
                 {key(0, move_base::stance, {0, 0, 0.3f}, kReach), key(11, move_base::stance, {0, 0, 0.45f}, kArmsUp),
                  key(60, move_base::stance, {0, 0, 0.3f})}));
        put(reeling(38, "gripped", 420, 0.05f));
        put(falling(39, "shoved down", 100, 50));
        break;
    case 3: // the hat: spun from his head onto the victim's, blood from beneath it, caught again
        // The equal keys at 73 and 330 keep the arms out and the body still for 257 frames;
        // without the second, he would start drifting to the next key at once.
        put(anim(33, "hat dance", 960,
                 {key(0, move_base::stance, {0, 0, 0}), key(30, move_base::stance, {0, 0, 0}, kArmsUp),
                  key(73, move_base::stance, {0, 0, 0.2f}, kReach), key(330, move_base::stance, {0, 0, 0.2f}, kReach),
                  key(543, move_base::stance, {0, 0, 0.1f}), key(589, move_base::stance, {0, 0, 0.1f}, kReach),
                  key(627, move_base::stance, {0, 0, 0.05f}, kArmsUp), key(666, move_base::stance, {0, 0, 0}, kArmsUp),
                  key(719, move_base::crouch, {0, -0.1f, 0}), key(903, move_base::stance, {0, 0, 0}),
                  key(924, move_base::crouch, {0, -0.05f, 0}), key(960, move_base::stance, {0, 0, 0})}));
        put(reeling(38, "hat bleeding", 300));
        put(falling(39, "hat fall", 80, 40));
    case 7: // the laser: he burns the victim through at the waist, the upper half falls away
        put(anim(33, "laser charge", 100,
                 {key(0, move_base::stance, {0, 0, 0}), key(60, move_base::stance, {0, 0.02f, 0}, kArmsUp),
                  key(100, move_base::stance, {0, 0, 0.1f}, kReach)}));
        // Holds exactly the key that ends the charge and opens clip 35, so the sweep can repeat
        // any number of times between them.
        put(holding(34, "laser sweep", 40, 0.1f, kReach));
        put(anim(35, "laser stand", 60,
                 {key(0, move_base::stance, {0, 0, 0.1f}, kReach), key(30, move_base::stance, {0, 0, 0.1f}, kArmsUp),
                  key(60, move_base::stance, {0, 0, 0})}));
        put(reeling(38, "burning", 120));
        put(reeling(39, "burnt through", 60));
        put(falling(40, "upper half falls", 60, 40));
        // A fall of 1 puts him on the ground one frame after the start, so this clip and the next
        // are in effect lying still. A fall of 0 would put two keys on frame 0.
        put(falling(41, "upper half lies", 100, 1));
        put(falling(42, "upper half still", 60, 1));
        break;
    case 5: // telekinesis: the victim lifted and broken limb by limb, his eyes torn out
        put(anim(33, "mind grip", 60,
                 {key(0, move_base::stance, {0, 0, 0}), key(15, move_base::stance, {0, 0, 0}, kReach),
                  key(60, move_base::stance, {0, 0.02f, 0}, kArmsUp)}));
        put(holding(34, "mind hold", 40, 0.0f, kReach));
        // Opens and closes on the pose and place that the hold keeps, so twists can be put between
        // holds in any number.
        put(anim(35, "mind twist", 40,
                 {key(0, move_base::stance, {0, 0, 0}, kReach), key(16, move_base::stance, {0, 0.02f, 0}, kArmsUp),
                  key(26, move_base::stance, {0, 0, 0.05f}, kReach), key(40, move_base::stance, {0, 0, 0}, kReach)}));
        put(holding(36, "mind release", 8, 0.0f, kArmsUp));
        put(anim(37, "mind rest", 40, {key(0, move_base::stance, {0, 0, 0}, kArmsUp), key(40, move_base::stance, {0, 0, 0})}));
        // All the lifted clips use the same 0.3, and the drop starts from it too, so going from
        // one to the next never changes his height. From 42 on they come in pairs, a limb breaking
        // and then a 40-frame hang.
        put(held_up(38, "lifted", 130, 0.3f, kArmsUp));
        put(held_up(39, "lifted hang", 40, 0.3f, kReel));
        put(held_up(40, "eyes torn", 80, 0.3f, {{HEAD, {-35, 0, 0}}, {L_UPPER, {-120, 0, -20}}, {R_UPPER, {-120, 0, 20}}}));
        put(held_up(41, "blind hang", 40, 0.3f, kReel));
        // The positive 60 turns the upper arm backwards, away from the forward -80, and the elbow
        // is bent by 90. From kReel he gets there at frame 15 and stays so to 30.
        put(held_up(42, "right arm breaks", 30, 0.3f, {{R_UPPER, {60, 0, 60}}, {R_FORE, {0, 90, 0}}}));
        put(held_up(43, "right arm hang", 40, 0.3f, {{R_UPPER, {60, 0, 60}}}));
        put(held_up(44, "left arm breaks", 50, 0.3f, {{L_UPPER, {60, 0, -60}}, {L_FORE, {0, -90, 0}}}));
        // Nothing carries over from the clip before, so an earlier break shows only if its bones
        // are listed again; here both upper arms are.
        put(held_up(45, "left arm hang", 40, 0.3f, {{L_UPPER, {60, 0, -60}}, {R_UPPER, {60, 0, 60}}}));
        put(held_up(46, "torso twists", 45, 0.3f, {{SPINE, {0, 70, 0}}, {CHEST, {0, 40, 0}}}));
        put(held_up(47, "torso hang", 40, 0.3f, {{SPINE, {0, 70, 0}}}));
        put(held_up(48, "right leg breaks", 45, 0.3f, {{R_THIGH, {-60, 0, 30}}, {R_SHIN, {-60, 0, 0}}}));
        put(held_up(49, "right leg hang", 40, 0.3f, {{R_THIGH, {-60, 0, 30}}}));
        // He goes limp in the air by frame 17, still at 0.3, and only then drops, reaching the
        // ground at 58. He lands 0.3 behind his spot, half as far as in falling.
        put(anim(50, "broken drop", 80,
                 {key(0, move_base::stance, {0, 0.3f, 0}, kReel), key(17, move_base::stance, {0, 0.3f, 0}, kSlump),
                  key(58, move_base::stance, {0, -0.75f, -0.3f}, kLying), key(80, move_base::stance, {0, -0.75f, -0.3f}, kLying)}));
        break;
    case 21: // the pulls: the hands in, the pieces up, the kick
        put_pulls(put, 1.0f);
        break;
    case 22:
    case 23: // fighter 21's pulls from their own distance
        // Only the stepping distance differs from fighter 21, by 0.55; the timings and the
        // victim's clips 38 to 40 are the same, so a change in put_pulls reaches all three
        // fighters.
        put_pulls(put, 1.55f);
        break;
    case 1: // the head torn off in a hold
        // The one clip of this fighter's move; every other index gives null for him. He stands
        // with his arms up from 342 to 460 before lowering them.
        put(anim(33, "head tear", 500,
                 {key(0, move_base::stance, {0, 0, 0}), key(60, move_base::stance, {0, 0, 0.6f}, kReach),
                  key(108, move_base::stance, {0, 0.05f, 0.7f}, kArmsUp), key(127, move_base::stance, {0, 0.05f, 0.7f}, kReach),
                  key(265, move_base::stance, {0, 0.05f, 0.7f}, kArmsUp), key(323, move_base::stance, {0, 0.1f, 0.6f}, kArmsUp),
                  key(342, move_base::stance, {0, 0, 0.5f}, kArmsUp), key(460, move_base::stance, {0, 0, 0.5f}, kArmsUp),
                  key(500, move_base::stance, {0, 0, 0.4f})}));
        break;
    case 11: // the freeze: the ice figure grows round the victim, the shatter
        put(anim(33, "ice gather", 60,
                 {key(0, move_base::stance, {0, 0, 0}), key(60, move_base::stance, {0, 0.02f, 0}, kArmsUp)}));
        // Keeps the arms overhead at z 0, the key that opens the cast, so the swirl can repeat
        // until the cast begins.
        put(holding(34, "ice swirl", 40, 0.0f, kArmsUp));
        put(anim(35, "ice cast", 230,
                 {key(0, move_base::stance, {0, 0, 0}, kArmsUp), key(20, move_base::stance, {0, 0, 0.1f}, kReach),
                  key(201, move_base::stance, {0, 0, 0.1f}, kReach), key(230, move_base::stance, {0, 0, 0.1f}, kArmsUp)}));
        put(anim(36, "ice shatter", 60,
                 {key(0, move_base::stance, {0, 0, 0.1f}, kArmsUp), key(15, move_base::stance, {0, 0, 0.2f}, kReach),
                  key(60, move_base::stance, {0, 0, 0})}));
        // As long as the ice cast, 230 frames, so the victim's slump ends with it.
        put(reeling(38, "freezing", 230));
        put(falling(39, "thawed fall", 60, 30));
        break;
    case 6: // the arm: grown out, the victim seized and drawn in
        // The three crouching keys at 187, 293 and 401 are equal and keep him low with the arm out
        // for 214 frames; he straightens only after that.
        put(anim(33, "tele arm", 900,
                 {key(0, move_base::stance, {0, 0, 0}), key(50, move_base::stance, {0, 0, 0}, kReach),
                  key(187, move_base::crouch, {0, -0.1f, 0}, kReach), key(293, move_base::crouch, {0, -0.1f, 0}, kReach),
                  key(401, move_base::crouch, {0, -0.1f, 0}, kReach), key(490, move_base::stance, {0, 0, 0}, kArmsUp),
                  key(573, move_base::stance, {0, 0.02f, 0}, kArmsUp), key(781, move_base::crouch, {0, -0.05f, 0}, kReach),
                  key(900, move_base::stance, {0, 0, 0})}));
        put(holding(34, "arm reach", 120, 0.0f, kReach));
        // The pose is kReel, the one held_up opens with, so the limbs don't change at all. He only
        // bobs from 0.2 to 0.23 at frame 310 and back.
        put(held_up(38, "seized", 620, 0.2f, kReel));
        break;
    // Any number without a case, such as the -1 of finishing_fighter_of, gives an empty map, which
    // the lookup turns into null.
    default:
        break;
    }
    return m;
}

} // namespace

// Matches the whole name, case included, once the ending is cut off: "okthor_anims.bin" becomes
// "okthor_anims" and gives 10. The "alt_" names are listed on their own because no prefix is
// stripped, and a name with a folder in front is not found.
int finishing_fighter_of(const std::string& file_name) {
    static const std::map<std::string, int> kFiles = {
        {"yrvankazdel_anims", 2}, {"alt_yrvankazdel_anims", 2}, {"okthor_anims", 10}, {"alt_okthor_anims", 10},
        {"duskelvehra_anims", 12}, {"alt_duskelvehra_anims", 12}, {"ulvent_anims", 14}, {"alt_ulvent_anims", 14},
        {"seluvra_anims", 15}, {"alt_seluvra_anims", 15}, {"zogmar_anims", 16}, {"alt_zogmar_anims", 16},
        {"vampf_anims", 17}, {"alt_vampf_anims", 17}, {"keshult_anims", 18}, {"alt_keshult_anims", 18},
        {"fatman_anims", 20}, {"alt_fatman_anims", 20},
        {"volkrash_anims", 19}, {"alt_volkrash_anims", 19}, {"irbeth_anims", 9}, {"alt_irbeth_anims", 9},
        {"vezhrak_anims", 0}, {"alt_vezhrak_anims", 0}, {"gozram_anims", 13}, {"weskagholan_anims", 4},
        {"zehnupavro_anims", 3},
        {"fatman_anims", 20}, {"alt_fatman_anims", 20}, {"vostik_anims", 7}, {"alt_vostik_anims", 7},
        {"blind_anims", 5}, {"alt_blind_anims", 5}, {"vrego_anims", 21}, {"torch_anims", 22}, {"wedrix_anims", 23},
        {"hexmor_anims", 1}, {"shekrash_anims", 11}, {"alt_shekrash_anims", 11}, {"pelskor_anims", 6},
        {"alt_pelskor_anims", 6},
    };
    std::string base = file_name;
    // Cuts at the first dot, not the last, so a name with several endings loses them all. A name
    // without a dot is looked up as it stands.
    if (const auto dot = base.find('.'); dot != std::string::npos) base.resize(dot);
    const auto it = kFiles.find(base);
    // -1 can be passed on to finishing_move_anim as it is: no case has that number, so the answer
    // there is null.
    return it == kFiles.end() ? -1 : it->second;
}

// Builds a fighter's moves at the first request and answers later ones from the cache. The pointer
// belongs to the cache and stays valid until the program ends, since entries are never erased and
// std::map does not move its nodes when others are added.
const move_anim* finishing_move_anim(int fighter, u32 index) {
    // Filled without a lock, so calls must not overlap between threads.
    static std::map<int, std::map<u32, move_anim>> cache;
    auto it = cache.find(fighter);
    // An unknown fighter is stored as well, with an empty map, so his moves are not built again at
    // every call.
    if (it == cache.end()) it = cache.emplace(fighter, moves_of(fighter)).first;
    const auto a = it->second.find(index);
    return a == it->second.end() ? nullptr : &a->second;
}

} // namespace content

// The reactions script: functions 0 to 112, each a whole reaction of a fighter that has just
// been hit (the dispatch has set the fighter up and put it in the reaction state). A stagger
// faces the attacker, feels the hit (voice, sound, blood by where it landed), plays the shared
// stagger that fits its rows and blends back into the stance. A fall is airborne (state 0x0605,
// so that a further hit juggles) until it lands on its landing frame, feels the floor and hands
// the fighter to the get-up of the way it lies. 33 and 109 are style moves (a show of strength),
// 111 and 112 special moves of two fighters (a strike with a hit window), 48 the bounce off the
// boss.
#include "content/scripts_reactions.h"

#include <cstdio>
#include <set>

namespace content {

namespace {

// Shared animation references of the script (the shared table from 200).
constexpr int kShared = 200;

struct fall {
    int anim;
    int land;
    int getup_exit; // the exit table's get-up
};
constexpr fall kFallBack = {79, 24, 8};     // j_getup_back_6
constexpr fall kFallChin = {81, 25, 8};
constexpr fall kFallAir = {51, 28, 10};     // j_getup_back_12
constexpr fall kFallSeat = {35, 24, 14};    // j_getup_sit_6
constexpr fall kFallSweep[3] = {{73, 20, 9}, {74, 20, 9}, {75, 20, 9}}; // j_getup_back_9

// Functions whose rows launch the fighter (rows with the air set-up).
const std::set<int> kFalls = {103, 81, 80, 41, 42, 63, 102, 64, 105, 106, 54, 62, 61, 65, 98, 95, 47,
                              48,  49, 29, 51, 30, 50, 58,  53, 40, 35,  23,  25, 19, 20, 21, 22, 79,
                              24,  12, 59, 60, 6,  67};
// Low rows (leg sweeps) and seat falls among them.
const std::set<int> kSweeps = {105, 106, 54, 62, 61};
const std::set<int> kSeats = {41, 42, 53};
// Staggers by where the rows strike: gut, chest, light face, heavy face, feet, heavy body.
const std::set<int> kGut = {83, 37, 39, 78, 85, 86, 38, 84, 55, 56, 57, 52, 87, 7, 94};
const std::set<int> kChest = {31, 32, 34, 88, 27, 26, 18, 9, 8, 0, 10};
const std::set<int> kFaceHeavy = {93, 99, 70, 72, 71, 76, 73, 75, 43, 69, 68, 97};
const std::set<int> kFeet = {17, 104, 2, 74};

std::string fx(int impact, int voice, int shake, int blood, float face) {
    char b[96];
    std::snprintf(b, sizeof b, "    _got_hit_fx %d %d %d %d 0 %.3f 0\n", impact, voice, shake, blood, face);
    return b;
}

std::string line(const char* fmt, int a, int b = 0, int c = 0) {
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

std::string falling(const fall& f, int blood) {
    std::string s = "    _face_opponent_now\n";
    s += line("    _set_my_state %d\n", 0x0605);
    s += fx(0, 2, 1, blood, 0.05f);
    s += line("    _blend_to_ani %d 3 0.2\n", kShared + f.anim);
    s += line("    _ani_to_frame_x %d\n", f.land);
    s += "    _init_ground_move\n";
    s += line("    _set_my_state %d\n", 0x0600);
    s += fx(4, 9, 1, 0, 0.0f);
    s += "    _ani_to_end\n";
    s += line("    _cmdscript_exit %d\n", f.getup_exit);
    return s;
}

std::string staggering(int anim, int impact, int voice, int shake, int blood, float face) {
    std::string s = "    _face_opponent_now\n";
    s += fx(impact, voice, shake, blood, face);
    s += line("    _blend_to_ani %d 3 0.33\n", kShared + anim);
    s += "    _ani_to_blend_frame 10\n";
    s += "    _cmdscript_exit 0\n";
    return s;
}

std::string body_of(int f) {
    if (f == 48) return falling(kFallAir, 0); // off the boss's chest, no blood
    if (f == 33 || f == 109) {
        // A style move: the fighter shakes off the last hit and shows it.
        std::string s = line("    _set_ani_speed %d\n", 1);
        s += line("    _blend_to_ani %d 3 0.2\n", 68);
        s += "    _ani_to_end\n";
        s += "    _cmdscript_exit 0\n";
        return s;
    }
    if (f == 111 || f == 112) {
        // A special move's strike: the cross (right arm, region 7) or the front kick (right leg,
        // region 9) with its hit window, a heavy chest stumble on the victim.
        const bool kick = f == 112;
        std::string s = "    _init_ground_move\n";
        s += line("    _set_my_state %d\n", 0x1200);
        s += line("    _blend_to_ani %d 3 0.2\n", kick ? 32 : 31);
        char b[96];
        std::snprintf(b, sizeof b, "    _ani_to_frame_x_col %d %d 0.15 0.3 %d 0.09 %d\n", kick ? 12 : 10,
                      kick ? 9 : 7, kick ? 23 : 21, kick ? 4 : 0);
        s += b;
        s += "    _ani_to_end\n";
        s += "    _cmdscript_exit 0\n";
        return s;
    }
    if (kFalls.count(f)) {
        if (kSweeps.count(f)) return falling(kFallSweep[f % 3], 0);
        if (kSeats.count(f)) return falling(kFallSeat, 0);
        return falling(f % 2 ? kFallChin : kFallBack, 3);
    }
    if (kGut.count(f)) return staggering(f % 2 ? 23 : 37, 2, 4, 0, 0, 0.0f);
    if (kChest.count(f)) return staggering(1, 2, 3, 0, 0, 0.025f);
    if (kFaceHeavy.count(f)) return staggering(f % 2 ? 0 : 87, 0, 1, 1, 2, 0.04f);
    if (kFeet.count(f)) return staggering(70, 2, 4, 0, 0, 0.0f);
    return staggering(f % 2 ? 41 : 42, 0, 0, 0, 4, 0.025f);
}

} // namespace

std::string reactions_script_source() {
    std::string s = "; reactions.cmo: the reactions every fighter shares\n";
    for (unsigned f = 0; f < NUM_REACTION_SCRIPT_FUNCTIONS; ++f)
        s += line(".function reaction_%d r%d\n", int(f), int(f));
    for (unsigned f = 0; f < NUM_REACTION_SCRIPT_FUNCTIONS; ++f) {
        s += line("r%d:\n", int(f));
        s += body_of(int(f));
    }
    return s;
}

} // namespace content

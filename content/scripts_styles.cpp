// Move scripts of the built-in disc.
//
// A style script holds functions 0 to 33; the style's button moves (fight/fight_styles.def) name
// them, and each function is the move its first button slot asks for:
//   button 1: a jab that chains into a cross when it lands (_hit_branch); down a low punch;
//             away a spinning backfist
//   button 2: a cross; up an uppercut launcher; down a low punch; toward a hook
//   button 3: a front kick; up a rising kick launcher; down a low kick; toward and away a side
//             kick
//   button 4: a roundhouse that can branch into the fighter's next style's opening move; up a
//             launcher kick; down a sweep; toward a knee; away a spinning kick
//   button 5: toward a throw (_two_player_animation); otherwise a knock-down palm strike
// Functions no slot names are plain strikes. The boss style's functions 0 to 7 are its hit
// reactions instead (the reaction table sends hits on the boss there).
//
// Every move: set-up (_init_ground_move), state 0x1200, a voice and a swing sound, the hit
// window (_ani_to_frame_x_col: end frame, region, size, reach, reaction, damage, height class),
// a recovery to the animation's end, state 0 and the exit that blends back to the stance. A
// style's rate and damage scale come from its row number, so styles of the same shape differ;
// weapon styles (the third style of some fighter) strike with the weapon (region 0).
//
// A fighter's own script holds functions 0 to 9: special strikes on its own animations 0 to 9,
// which cover every function its special-move sequences and the styles' kind-2 moves name,
// except the one his finishing move runs as its camera shot (finishing/galdreth_table.h).
// Two of them start script effects by number (_pelm_function): fighter 1's ground punch (down,
// toward, button 1) trails his fist and throws a ring of dust from where it lands, and fighter
// 14's glowing hands (away, toward, button 4) light both hands as he strikes. Three start
// projectiles through the fighter callbacks (_vyk_call) and leave the hitting to them: fighter
// 2's far and close fire balls (down, away, button 3 or button 1), held in his hands through his
// own animation 0 until the thrust sends them, and fighter 11's ground ice (down, away, button
// 3), which grows along the floor while her own animation 2 plays. Fighter 6 throws his bomb by
// effect number (_vordask_function) on the jab of his own animation 0: the long throw (away,
// toward, button 1) that flies through fighters, the short one (toward, away, button 1) that
// bounces off them; its fuse and blast do the hitting.
#include "content/scripts_styles.h"

#include "content/scripts_camera.h"
#include "finishing/galdreth_table.h"

#include "fight/fight_styles.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <vector>

namespace content {

namespace {

const char* const kStyleScripts[NUM_FSTYLES] = {
#define FSTYLE_ROW(row, name, script, ...) #script,
#include "fight/fight_styles.def"
#undef FSTYLE_ROW
};

struct style_moves {
    fstyle_move m[NUM_FSTYLE_MOVES];
};
const style_moves kMoves[NUM_FSTYLES] = {
#define FSTYLE_MOVES(row, ...) {{__VA_ARGS__}},
#include "fight/fight_styles.def"
#undef FSTYLE_MOVES
};

const char* const kFighterScripts[24] = {
// Record names cmo_<script>.
#define PLYR_FILES(id, m1, m2, v1, v2, sh, a1, a2, mg, cmo, mv, fin) #cmo + 4,
#include "rig/plyr_table.def"
#undef PLYR_FILES
};
const u32 kFighterStyles[24][3] = {
#define W(n) 0
#define PLYR_RIG(id, name, s1, s2, s3, ...) {s1, s2, s3},
#include "rig/plyr_table.def"
#undef PLYR_RIG
#undef W
};

constexpr u32 kStyleFunctions = 34;
constexpr u32 kOwnFunctions = kOwnMoveFunctions;
constexpr u32 kBossStyle = 49;
constexpr u32 kBossReactions = 8;

enum class shape {
    jab_combo,
    low_punch,
    backfist,
    cross,
    uppercut,
    hook,
    front_kick,
    rising_kick,
    low_kick,
    side_kick,
    roundhouse,
    launcher_kick,
    sweep,
    knee,
    spin_kick,
    throw_,
    palm,
    strike
};

// What a move looks like: its style animation, attack region, reaction, height class, damage,
// the window's end frame and the swing sound's frame.
struct move_shape {
    u32 anim;
    u32 region;
    u32 reaction;
    u32 height;
    f32 damage;
    f32 window_end;
    f32 swing_frame;
    bool kick;
};
move_shape shape_of(shape s) {
    switch (s) {
    case shape::jab_combo:
        return {30, 1, 30, 0, 0.035f, 8, 3, false};
    case shape::low_punch:
        return {36, 2, 70, 1, 0.04f, 9, 4, false};
    case shape::backfist:
        return {39, 2, 41, 0, 0.07f, 14, 8, false};
    case shape::cross:
        return {31, 2, 40, 0, 0.06f, 10, 5, false};
    case shape::uppercut:
        return {35, 2, 100, 0, 0.08f, 13, 7, false};
    case shape::hook:
        return {34, 1, 32, 0, 0.055f, 11, 6, false};
    case shape::front_kick:
        return {32, 4, 20, 4, 0.07f, 12, 6, true};
    case shape::rising_kick:
        return {44, 4, 101, 0, 0.08f, 14, 8, true};
    case shape::low_kick:
        return {33, 4, 70, 1, 0.05f, 11, 5, true};
    case shape::side_kick:
        return {42, 3, 23, 4, 0.08f, 13, 7, true};
    case shape::roundhouse:
        return {38, 4, 43, 0, 0.09f, 14, 8, true};
    case shape::launcher_kick:
        return {44, 4, 100, 0, 0.085f, 14, 8, true};
    case shape::sweep:
        return {37, 4, 80, 1, 0.07f, 15, 9, true};
    case shape::knee:
        return {43, 4, 21, 4, 0.07f, 11, 6, true};
    case shape::spin_kick:
        return {45, 4, 41, 0, 0.1f, 16, 10, true};
    case shape::throw_:
        return {97, 2, 125, 2, 0.12f, 12, 6, false};
    case shape::palm:
        return {40, 2, 50, 4, 0.11f, 16, 10, false};
    case shape::strike:
        return {31, 2, 40, 0, 0.05f, 10, 5, false};
    }
    return {31, 2, 40, 0, 0.05f, 10, 5, false};
}

shape shape_of_slot(u32 index) {
    static const shape kSlots[NUM_FSTYLE_MOVES] = {
        shape::jab_combo,     shape::jab_combo, shape::low_punch,  shape::jab_combo,
        shape::backfist,      shape::cross,     shape::uppercut,   shape::low_punch,
        shape::hook,          shape::cross,     shape::front_kick, shape::rising_kick,
        shape::low_kick,      shape::side_kick, shape::side_kick,  shape::roundhouse,
        shape::launcher_kick, shape::sweep,     shape::knee,       shape::spin_kick,
        shape::palm,          shape::palm,      shape::palm,       shape::throw_,
        shape::palm,
    };
    return kSlots[index];
}

// Styles some fighter holds in its third (weapon) slot.
bool is_weapon_style(u32 style) {
    for (const auto& s : kFighterStyles)
        if (s[2] == style) return true;
    return false;
}

std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* f, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

struct tuning {
    f32 rate;
    f32 damage;
    bool weapon;
    u32 sound_base;
};

// A move's set-up: the state, a voice and its animation at the tuning's rate.
std::string move_start(const std::string& label, u32 voice, u32 anim_ref, const tuning& t) {
    std::string s;
    s += fmt("%s: _init_ground_move\n", label.c_str());
    s += "_set_my_state 0x1200\n";
    s += fmt("_random_voice %u\n", voice);
    s += fmt("_blend_to_ani %u 0 0.2\n", anim_ref);
    s += fmt("_set_ani_speed %.2f\n", double(t.rate));
    return s;
}

// The window and its recovery; shared by every striking template. `opening` runs as the swing
// starts, `impact` at the swing's frame, as the window opens.
std::string strike_body(const std::string& label, const move_shape& m, const tuning& t,
                        u32 anim_ref, const std::string& opening = "",
                        const std::string& impact = "") {
    std::string s = move_start(label, m.kick ? 2u : 1u, anim_ref, t);
    s += opening;
    s += fmt("_ani_to_frame_sound %.1f %.1f %u\n", double(m.swing_frame), double(m.swing_frame),
             t.sound_base + (m.kick ? 4u : 0u));
    s += impact;
    const u32 region = t.weapon && !m.kick ? 0 : m.region;
    s += fmt("_ani_to_frame_x_col %.1f %u 0.15 0.0 %u %.3f %u\n", double(m.window_end), region,
             m.reaction, double(m.damage * t.damage), m.height);
    return s;
}

// A move whose projectile does the hitting: started at the swing's start, sent at `release`
// (with the swing sound), then the animation plays on to its recovery.
std::string projectile_body(const std::string& label, f32 release, const tuning& t, u32 anim_ref,
                            const std::string& opening, const std::string& impact) {
    std::string s = move_start(label, 1, anim_ref, t);
    s += opening;
    s += fmt("_ani_to_frame_sound %.1f %.1f %u\n", double(release), double(release), t.sound_base);
    s += impact;
    return s;
}

std::string recovery(const std::string& label) {
    return fmt("%s_rec: _set_ani_speed 1.0\n_ani_to_blend_frame 4.0\n_set_my_state 0\n"
               "_cmdscript_exit 0\n",
               label.c_str());
}

// The next styles a fighter may change into from this one, with their opening move.
std::string style_branches(u32 style) {
    std::set<u32> next;
    for (const auto& s : kFighterStyles)
        for (u32 i = 0; i < 3; ++i)
            if (s[i] == style) next.insert(s[(i + 1) % 3]);
    std::string out;
    for (u32 n : next) {
        const fstyle_move& opening = kMoves[n].m[0];
        if (n == style || opening.kind != MOVE_STYLE_SCRIPT) continue;
        out += fmt("_if_switching_to %u\n_true_branch_next_style %u\n", n, opening.target);
    }
    return out;
}

std::string move_function(u32 style, u32 f, shape sh, const tuning& t) {
    const std::string label = fmt("f%u", f);
    const move_shape m = shape_of(sh);
    std::string s;
    switch (sh) {
    case shape::throw_:
        s += strike_body(label, m, t, m.anim);
        s += fmt("_hit_branch %s_held\n", label.c_str());
        s += fmt("_branch %s_rec\n", label.c_str());
        s += fmt("%s_held: _two_player_animation 500 1.0\n_ani_to_end\n_shake_camera 6 0.4\n",
                 label.c_str());
        break;
    case shape::jab_combo: {
        s += strike_body(label, m, t, m.anim);
        s += fmt("_hit_branch %s_chain\n_branch %s_rec\n", label.c_str(), label.c_str());
        const move_shape follow = shape_of(shape::cross);
        s += fmt("%s_chain: _ani_to_frame_x 12.0\n_blend_to_ani 41 0 0.25\n_set_ani_speed %.2f\n",
                 label.c_str(), double(t.rate));
        s += fmt("_ani_to_frame_x_col 8.0 %u 0.15 0.0 32 %.3f 0\n", t.weapon ? 0u : 2u,
                 double(follow.damage * t.damage));
        s += "_check_for_combo_message\n";
        break;
    }
    case shape::roundhouse:
        s += strike_body(label, m, t, m.anim);
        s += fmt("_ani_to_frame_x 22.0\n");
        s += style_branches(style);
        break;
    default:
        s += strike_body(label, m, t, m.anim);
        break;
    }
    s += recovery(label);
    return s;
}

// A boss reaction: its own animation (style rows 100 to 107, one per function), a grunt or a cry
// of its own bank, pitched up by the callback, the chains rattling on the heavier ones; the eyes flare red
// when it shrugs off what would throw another fighter down.
std::string boss_reaction(u32 f) {
    static const u32 kCry[kBossReactions] = {340, 340, 341, 341, 340, 341, 340, 341};
    std::string s = fmt("r%u: _init_3d_reaction\n_set_my_state 0x0600\n_blend_to_ani %u 0 0.1\n", f,
                        100 + f);
    s += fmt("_kuv_call 3 %u\n", kCry[f]);
    if (f >= 2) s += "_kuv_call 0 0\n";
    if (f == 7) s += "_kuv_call 1 30\n";
    return s + "_ani_to_end\n_set_my_state 0\n_cmdscript_exit 0\n";
}

std::string style_script(u32 style) {
    // Which template each function follows: the first slot that names it.
    std::vector<shape> shapes(kStyleFunctions, shape::strike);
    std::vector<bool> named(kStyleFunctions, false);
    for (u32 i = 0; i < NUM_FSTYLE_MOVES; ++i) {
        const fstyle_move& m = kMoves[style].m[i];
        if (m.kind != MOVE_STYLE_SCRIPT || m.target >= kStyleFunctions || named[m.target]) continue;
        named[m.target] = true;
        shapes[m.target] = shape_of_slot(i);
    }
    const tuning t = {0.9f + 0.05f * f32(style % 6), 0.85f + 0.05f * f32(style % 7),
                      is_weapon_style(style), is_weapon_style(style) ? 413u : 406u};
    std::string s = fmt("; the %s style's moves\n", kStyleScripts[style]);
    std::string code;
    for (u32 f = 0; f < kStyleFunctions; ++f) {
        if (style == kBossStyle && f < kBossReactions) {
            s += fmt(".function reaction_%u r%u\n", f, f);
            code += boss_reaction(f);
            continue;
        }
        s += fmt(".function move_%u f%u\n", f, f);
        code += move_function(style, f, shapes[f], t);
    }
    return s + code;
}

// The special strikes that start script effects or projectiles: at the swing's start and at
// its frame.
struct own_effects {
    u32 fighter, function;
    const char* opening;
    const char* impact;
    bool ground_punch = false; // the style's low punch driven into the floor, a low hit that floors
    s32 own_anim = -1;         // the own animation it plays (the projectile's); -1: its function's
    f32 release = 0.0f;        // a projectile's: the frame it is sent at, with no strike of its own
};
const own_effects kOwnEffects[] = {
    // The fist's blast trail, then the ring where it strikes the ground.
    {1, 1, "_pelm_function 5\n", "_pelm_function 6\n_shake_camera 5 0.3\n", true},
    {14, 2, "_pelm_function 7\n", ""},
    // Fighter 2's fire balls, held in both hands as he draws back and sent on the thrust (the far
    // pair; the close pair on the other input).
    {2, 0, "_vyk_call 32\n", "_vyk_call 15\n", false, 0, 16.0f},
    {2, 2, "_vyk_call 14\n", "_vyk_call 15\n", false, 0, 16.0f},
    // Fighter 11's ground ice: the rays fall from her wrist as she winds up, then the line grows
    // along the floor while the move plays.
    {11, 0, "_vyk_call 26\n", "", false, 2, 8.0f},
    // Fighter 6's bomb, let go as his arm reaches out: the long throw, then the short one.
    {6, 2, "", "_vordask_function 6\n", false, 0, 8.0f},
    {6, 3, "", "_vordask_function 7\n", false, 0, 8.0f},
};

const own_effects* effects_of(u32 fighter, u32 function) {
    for (const own_effects& e : kOwnEffects)
        if (e.fighter == fighter && e.function == function) return &e;
    return nullptr;
}

// A fighter's special strike on its own animation (references 400 and up).
std::string own_script(u32 fighter) {
    const tuning t = {1.0f, 1.2f, false, 410};
    std::string s = fmt("; %s's special moves\n", kFighterScripts[fighter]);
    std::string code;
    const bool finishes = s32(fighter) != GALDRETH_NO_ROUTINE;
    const u32 shot = galdreth_camera_function(s32(fighter), galdreth_camera_entry[fighter]);
    for (u32 f = 0; f < kOwnFunctions; ++f) {
        if (finishes && f == shot) {
            s += ".function finishing_shot gshot\n";
            code += finishing_camera_shot("gshot");
            continue;
        }
        s += fmt(".function special_%u f%u\n", f, f);
        move_shape m = shape_of(f % 2 ? shape::spin_kick : shape::palm);
        m.window_end = 20.0f;
        m.reaction = f % 3 == 0 ? 50 : f % 3 == 1 ? 43 : 100;
        const std::string label = fmt("f%u", f);
        const own_effects* fx = effects_of(fighter, f);
        u32 anim = 400 + f;
        if (fx && fx->ground_punch) {
            m = shape_of(shape::low_punch);
            m.reaction = shape_of(shape::sweep).reaction;
            m.damage = 0.08f;
            anim = m.anim;
        }
        if (fx && fx->own_anim >= 0) anim = 400 + u32(fx->own_anim);
        if (fx && fx->release > 0.0f)
            code += projectile_body(label, fx->release, t, anim, fx->opening, fx->impact);
        else
            code += strike_body(label, m, t, anim, fx ? fx->opening : "", fx ? fx->impact : "");
        code += recovery(label);
    }
    return s + code;
}

} // namespace

std::string style_script_source(const std::string& name) {
    const std::string base = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
    for (u32 i = 0; i < NUM_FSTYLES; ++i)
        if (base == kStyleScripts[i]) return style_script(i);
    for (u32 i = 0; i < 24; ++i)
        if (base == kFighterScripts[i]) return own_script(i);
    return "";
}

} // namespace content

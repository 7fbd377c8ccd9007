/*
 * Builds the table through which fight scripts call native code, including script_functions.def
 * twice: once for compile-time rows that steer the templates, once for the run-time table. A
 * generated wrapper decodes the argument words, puts them in its primitive's order and calls it;
 * the hand-written rows decode their own words, mostly to branch, exit or touch fighter fields.
 * They share the script's registers: 0 holds the last condition, 1 and 2 hold animations, 3 a text
 * window. bind_scriptable_functions copies the functions into the callable table, so it must run
 * before scripts are dispatched through that table.
 */
#include "fight/script_functions.h"

#include "assets/qx_fileinfo.h"
#include "effects/yzu_moves.h"
#include "effects/zyp.h"
#include "effects/zol.h"
#include "fight/boss.h"
#include "fight/chores.h"
#include "fight/forces.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "fight/moves.h"
#include "fight/move_primitives_hit.h"
#include "fight/reactions.h"
#include "fight/vyk.h"
#include "opponent/ai_hit_fx.h"
#include "opponent/ai.h"
#include "opponent/ai_attack.h"
#include "frontend/attract.h"
#include "frontend/ending.h"
#include "frontend/journey_map.h"
#include "frontend/journey_mode.h"
#include "frontend/textwindow.h"
#include "frontend/movelist.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "persist/zentharo.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/weapon.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

#include <bit>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

namespace {

// ---- the rows, as compile-time data ----

struct slot_row {
    u32 slot;
    const char* name;
    const char* types;
    script_slot_kind kind;
    // 1-based argument numbers, listed in the primitive's parameter order: {2, 1} passes the
    // script's second word first. Empty when both orders agree.
    u8 order[16];
    u8 order_count;
};

constexpr u32 count_args() { return 0; }
template <class... T> constexpr u32 count_args(T...) { return sizeof...(T); }

// First expansion of the rows. The primitive is dropped here, because the templates need only the
// types, kind and order; kInfo picks it up later.
constexpr slot_row kRows[] = {
#define SLOT(n, name, types, kind, primitive, ...)                                                 \
    {n, #name, types, SLOT_##kind, {__VA_ARGS__}, count_args(__VA_ARGS__)},
#include "fight/script_functions.def"
#undef SLOT
};
// A row added or lost in the .def stops the build here.
static_assert(std::size(kRows) == NUM_SCRIPT_CALLABLE);
// Position must equal slot number, since kRows and kInfo are indexed by slot with no search.
constexpr bool rows_in_slot_order() {
    for (u32 i = 0; i < std::size(kRows); ++i)
        if (kRows[i].slot != i) return false;
    return true;
}
static_assert(rows_in_slot_order(), "script_functions.def must list slots 0..227 in order");

// One type letter stands for one argument word, so "iff" gives 3.
constexpr u32 arity(u32 n) {
    return u32(std::char_traits<char>::length(kRows[n].types));
}
constexpr u32 parameter_count(u32 n) {
    return kRows[n].order_count ? kRows[n].order_count : arity(n);
}
// The argument (0-based) feeding primitive parameter p.
constexpr u32 source_of(u32 n, u32 p) {
    // With order {3, 1, 2}, parameter 0 reads argument 2, parameter 1 reads argument 0 and
    // parameter 2 reads argument 1. Without an order the positions match.
    return kRows[n].order_count ? kRows[n].order[p] - 1u : p;
}
constexpr char type_of(u32 n, u32 arg) {
    return kRows[n].types[arg];
}
// Register 1 for the first animation of a call, 2 for the second.
constexpr u32 animation_register(u32 n, u32 arg) {
    // For types "iaa", argument 1 gets register 1 and argument 2 gets register 2, as only the
    // animations before an argument move the register on.
    u32 r = 1;
    for (u32 i = 0; i < arg; ++i)
        if (type_of(n, i) == 'a') ++r;
    return r;
}
constexpr bool orders_valid() {
    for (u32 n = 0; n < std::size(kRows); ++n) {
        // An order list must be as long as the type string, so that the parameter count equals the
        // arity with or without one.
        if (kRows[n].order_count && kRows[n].order_count != arity(n)) return false;
        // The range check keeps order[p] - 1 from wrapping below zero and std::get from reaching
        // past the tuple.
        for (u32 p = 0; p < kRows[n].order_count; ++p)
            if (kRows[n].order[p] < 1 || kRows[n].order[p] > arity(n)) return false;
    }
    return true;
}
static_assert(orders_valid(), "an order must name each argument of its row");

// Has no general definition, so a type letter other than the five below stops the build.
template <char T> struct arg_type;
template <> struct arg_type<'i'> { using type = s32; };
template <> struct arg_type<'f'> { using type = f32; };
template <> struct arg_type<'s'> { using type = const char*; };
template <> struct arg_type<'t'> { using type = u32; };
template <> struct arg_type<'a'> { using type = const qxa_hdr*; };
template <u32 N, u32 A> using arg_t = typename arg_type<type_of(N, A)>::type;

// Reads argument A of slot N. An animation is stored into its register; an unresolved one
// marks the call as one to skip.
template <u32 N, u32 A> arg_t<N, A> read_arg(cmdscript* s, const u32* w, bool* skip) {
    constexpr char t = type_of(N, A);
    const u32 word = cmdscript_word(w, A);
    // A word is raw bits. A float is reinterpreted, not converted, so 0x3F800000 reads as 1.0; a
    // text word is looked up through the script.
    if constexpr (t == 'i') return s32(word);
    else if constexpr (t == 'f') return std::bit_cast<f32>(word);
    else if constexpr (t == 's') return cmdscript_text(s, word);
    else if constexpr (t == 't') return word;
    else {
        const auto* anim = static_cast<const qxa_hdr*>(resolve_animation_reference(s32(word)));
        // Stored before the null test, so an unresolved reference leaves 0 in the register instead
        // of an earlier call's animation.
        s->registers[animation_register(N, A)] = reinterpret_cast<std::uintptr_t>(anim);
        if (!anim) *skip = true;
        return anim;
    }
}

template <u32 N, std::size_t... A>
auto read_args([[maybe_unused]] cmdscript* s, [[maybe_unused]] const u32* w, [[maybe_unused]] bool* skip, std::index_sequence<A...>) {
    // The braces make the reads run left to right in the script's argument order, whatever order
    // the primitive takes them in.
    return std::tuple<arg_t<N, A>...>{read_arg<N, A>(s, w, skip)...};
}

// Calls the primitive with the arguments in its own order; COND rows store the result.
template <u32 N, auto F, std::size_t... P> s32 call_with(cmdscript* s, const u32* w,
                                                          std::index_sequence<P...>) {
    bool skip = false;
    // All arguments are read before skip is tested, so a second animation still reaches register 2
    // when the first is missing.
    auto args = read_args<N>(s, w, &skip, std::make_index_sequence<arity(N)>());
    // A skipped call returns the same 1 as a completed one, and a COND row then leaves the earlier
    // result in register 0.
    if (skip) return 1;
    if constexpr (kRows[N].kind == SLOT_COND)
        s->registers[0] = std::uintptr_t(F(std::get<source_of(N, P)>(args)...) != 0);
    else
        (void)F(std::get<source_of(N, P)>(args)...);
    return 1;
}

// The unnamed last parameter is ignored, because the argument count comes from the row at compile
// time.
template <u32 N, auto F> s32 wrapper(cmdscript* s, const u32* w, u32) {
    return call_with<N, F>(s, w, std::make_index_sequence<parameter_count(N)>());
}

// ---- helpers for the hand-written rows ----

s32 as_i(const u32* w, u32 i) { return s32(cmdscript_word(w, i)); }
u32 as_u(const u32* w, u32 i) { return cmdscript_word(w, i); }
f32 as_f(const u32* w, u32 i) { return std::bit_cast<f32>(cmdscript_word(w, i)); }

// Scales a script's tick count to the game speed and drops the fraction: with inverse_game_speed
// at 1.5, 10 ticks become 15 and 5 become 7.
f32 wait_ticks(s32 n) {
    return std::trunc(f32(n) * inverse_game_speed);
}

// Only stores where to go next; the routine is not called here, and the script ends by the STOP
// return.
s32 exit_to(cmdscript* s, qxproc_code routine) {
    cmdscript_set_jump(s, routine);
    return CMDSCRIPT_STOP;
}

// Advances the style, leaves the function number in the fighter record, then exits to
// j_call_script_function. With no running fighter nothing is stored and the script goes on.
s32 style_branch(cmdscript* s, s32 function) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return CMDSCRIPT_RUNNING;
    advance_my_moveset();
    r->pending_script_function = u32(function);
    return exit_to(s, j_call_script_function);
}

} // namespace

// ---- the hand-written rows ----

#define OWN_SLOT(name) s32 name(cmdscript* s, const u32* w, u32)
namespace {
namespace script_own {
OWN_SLOT(_cmdscript_sleep) {
    (void)s;
    // The sleep happens inside the slot function, so the script's next command waits until the
    // process wakes.
    qxproc_sleep(wait_ticks(as_i(w, 0)));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_true_branch) {
    // Register 0 is whatever the last condition left there. Branching does not clear it, so
    // several branches can test one result.
    if (s->registers[0]) cmdscript_branch(s, as_u(w, 0));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_branch) {
    cmdscript_branch(s, as_u(w, 0));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_print) {
    // The debug print hook prints nothing in this build; the text is still formatted.
    char line[256];
    // Cuts the whole message, prefix included, at 255 characters.
    std::snprintf(line, sizeof line, "Script msg: %s", cmdscript_text(s, as_u(w, 0)));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_set_animation) {
    // Unlike in the generated wrappers, an unresolved reference skips nothing here and just leaves
    // 0 in register 1.
    s->registers[1] = reinterpret_cast<std::uintptr_t>(resolve_animation_reference(as_i(w, 0)));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_cmdscript_exit) {
    return exit_to(s, exit_routine(as_i(w, 0)));
}
OWN_SLOT(_exit_float_int) {
    // The values go into the record before the exit, where the routine can find them. Without a
    // record the exit is still taken.
    if (plyr_pdata) {
        plyr_pdata->exit_float_1 = as_f(w, 1);
        plyr_pdata->exit_param_1 = as_i(w, 2);
    }
    return exit_to(s, exit_routine(as_i(w, 0)));
}
OWN_SLOT(_exit_4) {
    if (qxpdata_plyr* r = plyr_pdata) {
        r->exit_param_1 = as_i(w, 0);
        r->exit_param_2 = as_i(w, 1);
        r->exit_param_3 = as_i(w, 2);
        r->exit_param_4 = as_i(w, 3);
    }
    return exit_to(s, j_exit_4);
}
OWN_SLOT(_exit_6) {
    // The two locks are tick counts here; j_exit_6 turns them into until-ticks.
    if (qxpdata_plyr* r = plyr_pdata) {
        r->exit_param_1 = as_i(w, 0);
        r->exit_param_2 = as_i(w, 1);
        // Words 2 and 3 fill the locks, so exit_param_3 and exit_param_4 come from words 4 and 5.
        r->joy_disabled_until = as_u(w, 2);
        r->block_disabled_until = as_u(w, 3);
        r->exit_param_3 = as_i(w, 4);
        r->exit_param_4 = as_i(w, 5);
    }
    return exit_to(s, j_exit_6);
}
OWN_SLOT(_enable_grounding) {
    (void)s, (void)w;
    if (qxobj* o = plyr_obj) {
        // The flag is set first, so ground_me gets an object with grounding already on.
        o->placement_flags |= QXOBJ_GROUNDING;
        ground_me(o);
    }
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_sweat_from_head) {
    (void)s, (void)w;
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_disable_grounding) {
    (void)s, (void)w;
    if (qxobj* o = plyr_obj) o->placement_flags &= u8(~QXOBJ_GROUNDING);
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_miss_branch) {
    // A contact_result of 0 is a miss; the rows below test 2 for a block and 1 for a hit.
    if (plyr_pdata && plyr_pdata->contact_result == 0) cmdscript_branch(s, as_u(w, 0));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_block_branch) {
    const bool blocked = plyr_pdata && plyr_pdata->contact_result == 2;
    // A second way into the blocked path that ignores the contact result: the opponent is fighter
    // 8 and g_no_throw_f is 1.
    const bool no_throw = his_pdata && his_pdata->fighter_id == 8 && g_no_throw_f == 1;
    if (blocked || no_throw) cmdscript_branch(s, as_u(w, 0));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_hit_branch) {
    if (plyr_pdata && plyr_pdata->contact_result == 1) cmdscript_branch(s, as_u(w, 0));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_true_branch_next_style) {
    return s->registers[0] ? style_branch(s, as_i(w, 0)) : CMDSCRIPT_RUNNING;
}
// Answers in register 0 whether to go on into the style named by word 0. That style must sit in
// the next slot, and then either the computer opponent's combo check or button 2 must ask for it.
OWN_SLOT(_if_switching_to) {
    qxpdata_plyr* r = plyr_pdata;
    // Cleared first, so that each early return below means no.
    s->registers[0] = 0;
    if (!r) return CMDSCRIPT_RUNNING;
    const s32 index = r->active_style_slot < 0 ? 0 : r->active_style_slot;
    // The slots form a ring of three: 0 leads to 1, and 2 wraps to 0. A negative slot counts as 0.
    const s32 next = index + 1 >= 3 ? 0 : index + 1;
    if (s32(r->styles[next].style) != as_i(w, 0)) return CMDSCRIPT_RUNNING;
    if (drone_ai_check_super_combo()) {
        s->registers[0] = 1;
    } else if (was_button_pressed(2)) {
        const bool dual_style = r->fighter_id == 22 || r->fighter_id == 23;
        // Slot 2 is refused when weapon1 yields no item, except for fighters 22 and 23.
        if (!dual_style && next == 2 && !qxitem_get(&r->weapon1)) return CMDSCRIPT_RUNNING;
        // Only a switch by button is counted; the computer opponent's path leaves the count alone.
        ++r->style_switch_count;
        s->registers[0] = 1;
    }
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_branch_next_style) {
    return style_branch(s, as_i(w, 0));
}
OWN_SLOT(_journey_show_text_window) {
    // The script gives the text and its companion word last, as words 4 and 5, but the call takes
    // them first.
    s->registers[3] = std::uintptr_t(journey_show_text_window(
        cmdscript_text(s, as_u(w, 4)), as_u(w, 5), as_u(w, 0), as_f(w, 1), as_f(w, 2), as_f(w, 3)));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_give_dukral_award) {
    (void)s;
    // In quest mode the award goes to the quest's side, whichever fighter runs the script.
    // Otherwise the running fighter gets it, or player 0 if there is none.
    const s32 player = mode_of_play == MODE_QUEST ? journey_data.quest_side
                       : plyr_pdata                ? plyr_pdata->player_number
                                                   : 0;
    give_dukral_award(player, as_u(w, 0), journey_award_kind(as_i(w, 1)), 112);
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_fight_set_num_rounds) {
    (void)s;
    journey_data.rounds_to_win = as_i(w, 0);
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_fight_set_round_timer) {
    (void)s;
    journey_data.round_seconds = as_i(w, 0);
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_add_journey_trial_node) {
    (void)s;
    RwV3d v[4];
    // Words 3 to 14 are four x, y, z triples: i = 0 reads words 3 to 5 and i = 3 reads 12 to 14,
    // which leaves word 15 for the final argument.
    for (u32 i = 0; i < 4; ++i) v[i] = {as_f(w, 3 + 3 * i), as_f(w, 4 + 3 * i), as_f(w, 5 + 3 * i)};
    add_journey_trial_node(as_i(w, 0), as_i(w, 1), as_i(w, 2), &v[0], &v[1], &v[2], &v[3],
                           as_i(w, 15));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_journey_init_region) {
    journey_load_tileset(as_i(w, 0));
    journey_set_weather_effect(as_i(w, 1));
    journey_set_region_name(cmdscript_text(s, as_u(w, 2)));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_journey_start_countdown) {
    (void)s;
    // The script gives the position as fractions of a 640 by 480 screen, so 0.5 and 0.25 become
    // 320 and 120.
    start_countdown(as_i(w, 0), s32(as_f(w, 1) * 640.0f), s32(as_f(w, 2) * 480.0f));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_trial_register_attack) {
    (void)s;
    qxpdata_plyr* r = plyr_pdata;
    s32 first = as_i(w, 0);
    // A first word of 5 stands for the slot in use, or 0 when none is set, and 6 stands for slot
    // 3. Other values pass through, cut to a byte.
    if (first == 5) first = r && r->active_style_slot >= 0 ? r->active_style_slot : 0;
    else if (first == 6) first = 3;
    trial_register_attack(r ? r->player_number : 0, first & 255, as_i(w, 1) & 255);
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_trial_add_required_attack) {
    (void)s;
    // Differs from the nohit row below only in the last argument, 2 here and 0 there.
    trial_add_required_attack(as_i(w, 0), as_i(w, 1), 2);
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_trial_add_required_attack_nohit) {
    (void)s;
    trial_add_required_attack(as_i(w, 0), as_i(w, 1), 0);
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_random_voice) {
    (void)s;
    random_voice(as_i(w, 0));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_drone_combo) {
    // The row carries four branch targets, one for each difficulty level: level 2 jumps to the
    // target in word 2. A level outside 0 to 3 falls through.
    const s32 level = handicap_get_simplified_difficulty_level();
    if (level >= 0 && level <= 3) cmdscript_branch(s, as_u(w, level));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_journey_toggle_controller) {
    (void)s;
    // Any quest_side other than 1 acts on player 0.
    set_player_state(journey_data.quest_side == 1 ? 1 : 0, as_i(w, 0) ? 3u : 4u);
    return CMDSCRIPT_RUNNING;
}
// Fighter 1, fighter 2, the camera's victim or its attacker; other choices change nothing.
bool camera_focus_choice(s32 who, qxobj** out) {
    switch (who) {
    case 0: *out = p1_obj; return true;
    case 1: *out = p2_obj; return true;
    case 2: *out = camera_get_victim(); return true;
    case 3: *out = camera_get_attacker(); return true;
    // Leaves *out unset, so a caller may use it only after a true return.
    default: return false;
    }
}
OWN_SLOT(_camera_set_lookat_focus) {
    (void)s;
    if (qxobj* o; camera_focus_choice(as_i(w, 0), &o)) camera_set_lookat_focus(o);
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_camera_set_movement_focus) {
    (void)s;
    if (qxobj* o; camera_focus_choice(as_i(w, 0), &o)) camera_set_movement_focus(o);
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_camera_set_angle) {
    (void)s;
    const RwV3d angles = {as_f(w, 0), as_f(w, 1), as_f(w, 2)};
    set_camera_angle(&angles);
    return CMDSCRIPT_RUNNING;
}
// A timed caption in font 10 (the attract mode's and the quest flight's subtitles); the script
// waits in it until the window has gone.
OWN_SLOT(_attract_show_text) {
    const u32 flags = as_u(w, 4);
    s32 ticks = as_i(w, 5);
    // Flag bit 0x400 asks for ticks scaled to the game speed; without it they are passed as
    // written.
    if (flags & 0x400) ticks = s32(wait_ticks(ticks));
    show_text_window(cmdscript_text(s, as_u(w, 3)), 10, flags, ticks, 0xFFFFFFFFu, 0, nullptr, 0,
                     as_f(w, 0), as_f(w, 1), as_f(w, 2));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_drone_super_combo) {
    if (drone_ai_check_super_combo()) cmdscript_branch(s, as_u(w, 0));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_jump_to) {
    cmdscript_branch(s, as_u(w, 0));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_check_his_state) {
    // The test is inverted: it jumps when the opponent is not in the given state, or when there is
    // no opponent, and falls through on a match.
    if (!his_pdata || his_pdata->state != as_u(w, 0)) cmdscript_branch(s, as_u(w, 1));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_ending_show_text) {
    ending_show_text(cmdscript_text(s, as_u(w, 0)), as_i(w, 1));
    return CMDSCRIPT_RUNNING;
}
OWN_SLOT(_true_xfer_him) {
    // Relies on register 0 from an earlier condition, as the true branches do.
    if (s->registers[0]) reaction_xfer_him_nohit(as_i(w, 0));
    return CMDSCRIPT_RUNNING;
}
} // namespace script_own
} // namespace
#undef OWN_SLOT

// ---- the table ----

namespace {
// The primitive of each row kind: the named function or the hand-written one.
#define SLOT_FN_CALL(n, primitive) &wrapper<n, &primitive>
// The primitive's address is a template argument, so each CALL or COND row gets a wrapper of its
// own. An OWN row is entered directly and must decode its words itself.
#define SLOT_FN_COND(n, primitive) &wrapper<n, &primitive>
#define SLOT_FN_OWN(n, primitive) &script_own::primitive

// Second expansion of the same rows, now with a function for each slot.
const script_slot_info kInfo[NUM_SCRIPT_CALLABLE] = {
#define SLOT(n, name, types, kind, primitive, ...)                                                 \
    {n, #name, types, SLOT_##kind, SLOT_FN_##kind(n, primitive)},
#include "fight/script_functions.def"
#undef SLOT
};

// Grows with each stored jump target and is never reset, so two readings that differ show that an
// exit was stored between them.
u32 g_exit_count = 0;
} // namespace

const script_slot_info* script_slot(u32 slot) {
    return slot < NUM_SCRIPT_CALLABLE ? &kInfo[slot] : nullptr;
}

// Compares whole names, case and leading underscore included, row by row.
const script_slot_info* script_slot_named(const char* name) {
    for (const script_slot_info& info : kInfo)
        if (std::strcmp(info.name, name) == 0) return &info;
    return nullptr;
}

// Overwrites each slot's entry, so a repeated call gives the same table.
script_callable* bind_scriptable_functions() {
    for (const script_slot_info& info : kInfo)
        script_callable_function_table[info.slot] = info.function;
    return script_callable_function_table;
}

u32 cmdscript_exit_count() {
    return g_exit_count;
}

void cmdscript_set_jump(cmdscript* s, qxproc_code routine) {
    // A later store replaces the target, yet both are counted.
    s->jump_target = routine;
    ++g_exit_count;
}

// The range of r picks the table: 0 to 199 my style, 200 to 399 shared, 400 to 499 my own, 500 to
// 599 his style from entry 95, 600 and up his own from entry 20. So 205 is shared entry 5, 503 is
// his style entry 98 and 601 is his own entry 21.
const void* resolve_animation_reference(s32 r) {
    qxpdata_plyr* me = plyr_pdata;
    qxpdata_plyr* him = his_pdata;
    // Checks against the table's real size, since a reference can lie in its range and still be
    // past the last entry.
    auto entry = [](void* const* table, u32 size, s32 i) -> const void* {
        return i >= 0 && u32(i) < size ? table[i] : nullptr;
    };
    // Before a fighter's first style change it fights in slot 0, as its moves are run from there.
    auto style_table = [](const qxpdata_plyr* p) -> void* const* {
        return active_style_slot_of(p)->anims;
    };
    // Each test relies on the ones before it, so the limits must stay in rising order.
    if (r < 0) return nullptr;
    if (r < 200) return me ? entry(style_table(me), PLYR_STYLE_ANIMS, r) : nullptr;
    if (r < 400) return entry(shared_ani, SHARED_ANI_ENTRIES, r - 200);
    if (r < 500) return me ? entry(me->own_anims, PLYR_OWN_ANIMS, r - 400) : nullptr;
    if (r < 600) return him ? entry(style_table(him), PLYR_STYLE_ANIMS, r - 500 + 95) : nullptr;
    return him ? entry(him->own_anims, PLYR_OWN_ANIMS, r - 600 + 20) : nullptr;
}

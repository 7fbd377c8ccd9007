/*
 * Moves the fighters and answers the questions their moves ask about pads, presses, hits and
 * power-ups. A push sets the velocity at once, then leaves a companion process to wait, damp and
 * stop it; a record keeps one companion, so a new push or stop_me ends the old one. Most functions
 * act on plyr_obj and plyr_pdata, which the running process's hooks must have set. The wall
 * monitor is separate: it looks at both fighters and sends one that is pinned while wall-eligible
 * into r_hit_wall.
 */
#include "fight/forces.h"

#include "fight/fight_banners.h"
#include "fight/move_primitives_hit.h"
#include "fight/moves_victory.h"
#include "fight/reactions.h"
#include "fight/joy_attack.h"
#include "fight/constrain.h"
#include "fight/move_primitives.h"
#include "frontend/journey_mode.h"
#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"

#include <algorithm>
#include <cmath>

plyr_force_data* plyr_force_pdata = nullptr;

namespace {

// Not pi: the backward push as the moves have always turned it.
constexpr f32 kForceAwayAngle = 3.1428f;
constexpr u32 kAngleUnits = 1u << 20;
constexpr f32 kMinDamageMultiplier = 0.01f;
constexpr u32 kSoundChargeRefused = 0x1B3;
constexpr u32 kSoundCharge = 0x1C9;
constexpr u32 kTrialChargeUp = 0x19;
constexpr s32 kChargeRefusalExtra = 600;
constexpr s32 kSupercharge5Lock = 120;
constexpr u32 kQuestScriptedInput = 4;

// Decided by the running process, not by plyr_pdata: anything but player 1's process, or no
// process, yields player 1's record.
qxpdata_plyr* opponent_record() {
    return aproc && aproc->pid == PID_PLYR1 ? p2_pdata : p1_pdata;
}

// Heading 0 points along +z. The vertical velocity is left alone, so a fighter in the air keeps
// rising or falling.
void set_velocity_on_heading(f32 theta, f32 speed_x, f32 speed_z) {
    qxobj* o = plyr_obj;
    if (!o) return;
    const f32 t = reduce_angle_20bit(theta);
    o->vel.x = gxMathSin(t) * speed_x;
    o->vel.z = gxMathCos(t) * speed_z;
}

void start_force(f32 angle, s32 delay, s32 count, f32 speed, f32 decay) {
    myvel_my_angle_y(angle, speed, speed);
    qxpdata_plyr* r = plyr_pdata;
    qxobj* o = plyr_obj;
    if (!r || !o) return;
    // The old companion has to go first, or its damping and final zeroing would act on the
    // velocity just set.
    destroy_companion_proc();
    qxitem_clear(&r->companion_proc);
    qxhdr* data = nullptr;
    const u32 pid = o == p1_obj ? PID_FORCE_P1 : PID_FORCE_P2;
    qxproc* p = create_qxproc_generic_tinystack(pid, PRIORITY_FORCE, p_force_away,
                                                sizeof(plyr_force_data), &data);
    if (!p) return;
    auto* d = reinterpret_cast<plyr_force_data*>(data);
    qxitem_set(&d->obj, &o->header);
    qxitem_set(&d->record, &r->header);
    d->delay = delay;
    d->decay = decay;
    d->count = count;
    // The hooks load the globals before the process runs and clear them after it, so p_force_away
    // finds this fighter and leaves no stale pointers to other processes.
    p->prewake = pw_plyr_force;
    p->postsleep = ps_plyr_force;
    qxitem_set(&r->companion_proc, &p->header);
}

// The floor keeps repeated scaling from wiping out damage: 0.02 times 0.25 would be 0.005 and
// becomes 0.01.
f32 clamp_multiplier(f32 m) {
    return std::max(m, kMinDamageMultiplier);
}

// A missing record counts as the computer, so callers that test this first can pass the record to
// held() without a null check.
bool computer_or_none(const qxpdata_plyr* r) {
    return !r || r->computer_controlled;
}

bool held(const qxpdata_plyr* r, s32 sw) {
    return check_switch(s32(r->pad), sw) != 0;
}

// The switch that points toward the opponent on screen.
s32 toward_switch() {
    return camera_side_of_me() < 0.0f ? SW_LRT : SW_LLT;
}

s32 away_switch() {
    return camera_side_of_me() < 0.0f ? SW_LLT : SW_LRT;
}

} // namespace

f32 reduce_angle_20bit(f32 angle) {
    // The mask wraps any angle into one turn, negative ones included: minus a quarter turn is
    // -262144 units and becomes 786432, three quarters. The product must fit an s32, which allows
    // about 2048 turns either way.
    const u32 k = u32(f32_to_s32(angle * f32(kAngleUnits) / kQxTwoPi)) & (kAngleUnits - 1);
    return f32(k) * kQxTwoPi / f32(kAngleUnits);
}

void myvel_my_angle_y(f32 angle, f32 speed_x, f32 speed_z) {
    if (!plyr_obj) return;
    // Mirroring changes nothing for force_forward's 0 and next to nothing for force_away's near
    // half turn; it matters for sideways angles.
    const f32 a = is_he_flipped() ? -angle : angle;
    set_velocity_on_heading(plyr_obj->ang.y + a, speed_x, speed_z);
}

// Moves the calling fighter, but along the opponent's heading plus the offset.
void myvel_his_angle_y(f32 angle, f32 speed_x, f32 speed_z) {
    if (!his_obj) return;
    const f32 a = is_he_flipped() ? -angle : angle;
    set_velocity_on_heading(his_obj->ang.y + a, speed_x, speed_z);
}

void myvel_his_angle_y_INOUT(f32 angle, f32 speed_x, f32 speed_z) {
    if (!his_obj) return;
    const bool chest = is_his_chest_to_screen() != 0;
    const bool left = am_i_on_the_left() != 0;
    // The offset is negated when both tests hold or neither does, and kept when just one holds.
    const f32 a = chest == left ? -angle : angle;
    set_velocity_on_heading(his_obj->ang.y + a, speed_x, speed_z);
}

void force_forward(s32 delay, s32 count, f32 speed, f32 decay) {
    start_force(0.0f, delay, count, speed, decay);
}

void force_away(s32 delay, s32 count, f32 speed, f32 decay) {
    start_force(kForceAwayAngle, delay, count, speed, decay);
}

// Runs before each wake, which is why p_force_away tests plyr_obj afresh after every sleep: the
// object may be gone by then.
void pw_plyr_force(qxproc* proc) {
    auto* d = reinterpret_cast<plyr_force_data*>(pdata_of_proc(proc));
    plyr_force_pdata = d;
    plyr_obj = d ? reinterpret_cast<qxobj*>(qxitem_get(&d->obj)) : nullptr;
    plyr_pdata = d ? reinterpret_cast<qxpdata_plyr*>(qxitem_get(&d->record)) : nullptr;
}

void ps_plyr_force(qxproc*) {
    plyr_force_pdata = nullptr;
    plyr_obj = nullptr;
    plyr_pdata = nullptr;
}

// Waits out the delay at full speed, then damps once a tick. Speed 0.8 with decay 0.5 and count 3
// goes 0.4, 0.2, 0.1 and then 0.
f32 p_force_away() {
    const plyr_force_data* d = plyr_force_pdata;
    if (!d) qxproc_die();
    const s32 count = d->count;
    const f32 decay = d->decay;
    if (d->delay > 0) qxproc_sleep(f32(d->delay));
    // A count of 0 or less, or of 60 or more, skips the damping, and the fighter stops dead after
    // the delay.
    if (count > 0 && count < 60) {
        for (s32 i = 0; i < count; ++i) {
            if (qxobj* o = plyr_obj) {
                o->vel.x *= decay;
                o->vel.z *= decay;
            }
            qxproc_sleep(1.0f);
        }
    }
    if (qxobj* o = plyr_obj) {
        o->vel.x = 0.0f;
        o->vel.z = 0.0f;
    }
    qxproc_die();
}

// Ends a running push as well, since its companion would otherwise zero the horizontal velocity of
// whatever move follows. Gravity goes too, so a move that needs it must set it again.
void stop_me() {
    destroy_companion_proc();
    if (qxobj* o = plyr_obj) {
        o->vel = {0.0f, 0.0f, 0.0f};
        o->gravity = 0.0f;
    }
}

// Returns the squared distance: 3 apart in x and 4 in z gives 25, so compare it with squared
// ranges. A missing fighter gives 0, the same as standing on one spot.
f32 xz_distance_between_players() {
    if (!p1_obj || !p2_obj) return 0.0f;
    const f32 dx = p1_obj->pos.x - p2_obj->pos.x;
    const f32 dz = p1_obj->pos.z - p2_obj->pos.z;
    return dx * dx + dz * dz;
}

void wall_eligible_on() {
    // Clearing the pin drops any contact from before, so the monitor reacts only to a pin set from
    // now on.
    if (plyr_obj) plyr_obj->placement_flags &= u8(~FOBJ_PINNED);
    if (plyr_pdata) plyr_pdata->state = ST_WALL_ELIGIBLE;
}

void wall_eligible_off() {
    if (plyr_obj) plyr_obj->placement_flags &= u8(~FOBJ_PINNED);
    // The state changes back only if it is still wall-eligible, so a state set in the meantime
    // survives.
    if (plyr_pdata && plyr_pdata->state == ST_WALL_ELIGIBLE) plyr_pdata->state = ST_HIT_REACTION;
}

void create_wall_monitor() {
    qxhdr* data = nullptr;
    create_qxproc_generic_nostack(PID_WALL_MONITOR, PRIORITY_WALL_MONITOR, p_wall_monitor,
                                  sizeof(qxpdata_generic), &data);
}

f32 p_wall_monitor() {
    if (!p1_obj || !p2_obj) return 1.0f;
    for (qxpdata_plyr* r : {p1_pdata, p2_pdata}) {
        if (!r) continue;
        const qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&r->obj));
        auto* main = reinterpret_cast<qxproc*>(qxitem_get(&r->main_proc));
        // Both the pin and the state are needed; a fighter pinned in any other state is left
        // alone.
        if (o && main && (o->placement_flags & FOBJ_PINNED) && r->state == ST_WALL_ELIGIBLE)
            xfer_player_proc(main, r_hit_wall);
    }
    return 1.0f;
}

void play_sound_1(u32 sound) {
    snd_req(s32(sound));
}

void play_sound_2(u32 sound_1, u32 sound_2) {
    snd_req(s32(sound_1));
    snd_req(s32(sound_2));
}

// Counts calls, so it must be called once a tick for n to mean ticks. The counter is the record's
// exit_param_1, and a leftover value outside 0..n restarts it. With n 5 and a stored 0, the first
// call loads 5, the sixth plays, and then every fifth does.
void play_sound_every_x_ticks(u32 sound, s32 n) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    --r->exit_param_1;
    if (r->exit_param_1 < 0 || r->exit_param_1 > n) r->exit_param_1 = n;
    if (r->exit_param_1 == 0) {
        snd_req(s32(sound));
        r->exit_param_1 = n;
    }
}

void adjust_my_damage_multiplier(f32 m) {
    if (qxpdata_plyr* r = plyr_pdata) r->damage_multiplier = clamp_multiplier(r->damage_multiplier * m);
}

// Replaces the multiplier instead of scaling it, and skips the floor that the adjusting functions
// apply.
void set_his_damage_multiplier(f32 m) {
    if (qxpdata_plyr* r = opponent_record()) r->damage_multiplier = m;
}

void adjust_his_damage_multiplier(f32 m) {
    if (qxpdata_plyr* r = opponent_record()) r->damage_multiplier = clamp_multiplier(r->damage_multiplier * m);
}

namespace {

struct power_up_row {
    s32 fighter_id;
    power_up up;
};

constexpr power_up_row kPowerUps[] = {
    {3, {2.4f, 180}},  {5, {1.5f, 360}},  {9, {1.3f, 360}},  {11, {1.6f, 360}}, {12, {1.5f, 300}},
    {17, {2.4f, 300}}, {18, {2.9f, 180}}, {19, {1.4f, 300}}, {21, {2.6f, 180}},
};
constexpr power_up kCommonPowerUp = {1.3f, 60};

constexpr u32 kEaseCos = scale_key_flags(0x84);
constexpr u32 kEaseSin = scale_key_flags(0x44);
constexpr u32 kHold = scale_key_flags(0x24);
constexpr u32 kEnd = scale_key_flags(0x01);

} // namespace

// The growth of the power-up: up in two eased steps, held, and back in two.
const scale_key scale_script_chargeup[] = {
    {kEaseCos, {1.25f, 1.25f, 1.25f}, 5.0f}, {kEaseSin, {1.5f, 1.5f, 1.5f}, 5.0f},
    {kHold, {1.5f, 1.5f, 1.5f}, 12.0f},      {kEaseCos, {1.25f, 1.25f, 1.25f}, 5.0f},
    {kEaseSin, {1.0f, 1.0f, 1.0f}, 5.0f},    {kEnd, {0.0f, 0.0f, 0.0f}, 0.0f},
};

// Fighter 3 gets 2.4 for 180 ticks; fighter 4 has no row and gets the common 1.3 for 60.
power_up power_up_of(s32 fighter_id) {
    for (const power_up_row& row : kPowerUps)
        if (row.fighter_id == fighter_id) return row.up;
    return kCommonPowerUp;
}

// With start_if_none false it only redirects a scaling already under way and does nothing
// otherwise.
void restart_scale_script(const scale_key* script, bool start_if_none) {
    qxpdata_plyr* r = plyr_pdata;
    qxobj* o = plyr_obj;
    if (!r || !o) return;
    // The reference holds the process's data record, which dies with the process.
    if (auto* d = reinterpret_cast<qxpdata_scale*>(qxitem_get(&r->scale_proc))) {
        d->script = d->cursor = script;
        // Starting from the present size lets a script that interrupts another go on without a
        // jump in scale.
        d->start = o->scale;
        d->timer = 0.0f;
        return;
    }
    if (!start_if_none) return;
    if (qxpdata_scale* d = start_scale_proc(o, script)) qxitem_set(&r->scale_proc, &d->header);
}

// Grants the power-up and returns 1, or plays the refusal sound and returns 0 with the record
// unchanged. The refusal time runs from the start of the power-up: fighter 3 is powered for 180
// ticks and refused for 780, so 600 ticks pass between the end of one and the next.
s32 super_charge_me() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return 0;
    if (r->charge_refused_until >= game_tick_ctr) {
        snd_req(s32(kSoundChargeRefused));
        return 0;
    }
    const power_up up = power_up_of(r->fighter_id);
    r->charge_refused_until = ticks_from_now(up.duration + kChargeRefusalExtra);
    r->charge_multiplier = up.multiplier;
    r->charge_until = ticks_from_now(up.duration);
    increment_trial_state_value(kTrialChargeUp, 0);
    restart_scale_script(scale_script_chargeup, true);
    snd_req(s32(kSoundCharge));
    show_powerup();
    return 1;
}

void disable_supercharge() {
    qxpdata_plyr* r = plyr_pdata;
    // Only slots 0 and 1 have a lock time here; the check also guards the array index.
    if (!r || r->active_style_slot < 0 || r->active_style_slot > 1) return;
    r->attack5_disabled_until[r->active_style_slot] = ticks_from_now(kSupercharge5Lock);
}

s32 get_his_attack_counter() {
    const qxpdata_plyr* r = opponent_record();
    return r ? s32(r->attack_counter) : 0;
}

s32 was_i_hit_x_times(s32 n) {
    return plyr_pdata && plyr_pdata->combo_hits >= n ? 1 : 0;
}

f32 which_way_is_towards() {
    return camera_side_of_me();
}

// The first match wins in the order up, down, right, left, so down with a side counts as down.
// Gives 1 up, 2 down, 3 toward the opponent, 4 away and 0 for nothing held or a computer fighter.
s32 my_joypad_state_5() {
    const qxpdata_plyr* r = plyr_pdata;
    if (computer_or_none(r)) return 0;
    const f32 e = camera_side_of_me();
    if (held(r, SW_LUP)) return 1;
    // A crouching fighter is already holding down, so it reads as neutral, and a side held with it
    // is not looked at.
    if (held(r, SW_LDN)) return r->state == ST_CROUCHING ? 0 : 2;
    // A negative e means the opponent lies to the right. At exactly 0 either side reads as 4.
    if (held(r, SW_LRT)) return e < 0.0f ? 3 : 4;
    if (held(r, SW_LLT)) return e > 0.0f ? 3 : 4;
    return 0;
}

// Reports screen directions, regardless of where the opponent stands: 1 left, 2 right, 3 up, 4
// down, 5 down with a side. A side beats up, so up with left gives 1.
s32 my_pad_position() {
    const qxpdata_plyr* r = plyr_pdata;
    if (computer_or_none(r)) return 0;
    const bool down = held(r, SW_LDN);
    if (held(r, SW_LLT)) return down ? 5 : 1;
    if (held(r, SW_LRT)) return down ? 5 : 2;
    if (held(r, SW_LUP)) return 3;
    return down ? 4 : 0;
}

s32 is_pad_towards() {
    const qxpdata_plyr* r = plyr_pdata;
    return !computer_or_none(r) && held(r, toward_switch()) ? 1 : 0;
}

s32 is_pad_away() {
    const qxpdata_plyr* r = plyr_pdata;
    return !computer_or_none(r) && held(r, away_switch()) ? 1 : 0;
}

// Looks at the player's current switch log entry, not at what is held now. The entry is not used
// up, so asking twice about one press answers 1 twice and raises press_count twice.
s32 was_button_pressed(s32 sw) {
    const bool p2 = plyr_obj != p1_obj;
    if ((p2 ? p2_state : p1_state) == kQuestScriptedInput) {
        const u32 bit = u32(sw) & 63;
        // Only bits 0 to 31 are looked up; 32 to 63 answer 0, which also keeps the shift in range.
        return bit < 32 && (journey_data.sim_switches[p2 ? 1 : 0] >> bit) & 1 ? 1 : 0;
    }
    const s32 index = p2 ? p2_log_index : p1_log_index;
    if (index < 0 || index >= SWITCH_LOG_SIZE) return 0;
    const switch_log_entry& e = (p2 ? p2_switch_log : p1_switch_log)[index];
    const s32 start_sw = p2 ? p2_last_switch_bit : p1_last_switch_bit;
    const u32 start_tick = p2 ? p2_last_switch_time : p1_last_switch_time;
    // An entry matching the remembered switch and tick is an old press. The same switch at another
    // tick counts as new.
    if (e.sw == start_sw && e.tick == start_tick) return 0;
    if (e.sw != sw) return 0;
    if (plyr_pdata && !plyr_pdata->computer_controlled) ++plyr_pdata->press_count;
    return 1;
}

s32 was_button_and_direction(s32 sw, s32 direction) {
    // The press is tested first, so press_count goes up even when the direction turns out wrong.
    return was_button_pressed(sw) && my_joypad_state_5() == direction ? 1 : 0;
}

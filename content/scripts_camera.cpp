// Camera shots for the finishing moves. A finishing move sets the camera's attacker and victim
// and runs one of functions 0 to 5 with run_camera_script; function 6 is a special move's swing
// (the camera swings round the fighter and back to the fight camera by itself).
//
//   0 cam_spiral_in      radial sweep (movement 1) narrowing on the victim, looking at it (look 1)
//   1 cam_over_shoulder  behind the attacker (movement 3) on the fight (look 3), then on the
//                        victim with an offset (look 2)
//   2 cam_chase_victim   following the victim (movement 2) as it flies
//   3 cam_crane_overhead rises to a fixed point above the arena (movement 4) along the fight
//                        (look 4)
//   4 cam_freeze_orbit   the game stops on the blow (pause) while the camera circles the
//                        fighters (movement 5, look 5), then runs on (unpause)
//   5 cam_side_on        side view along the fight (movement 3, look 4)
//   6 special_swing      _special_move_cam_setup: 20-tick swing, held 70 ticks
//
// Each camera script starts with special function 0 (the fight's side and bearing, which
// mirror the angles when the victim stands on the attacker's right), ends with special function
// 4 (a cut back to the fight view without a frame in between) and hands the camera back with
// _special_move_cam_end. Focus choices: 0 fighter 1, 1 fighter 2, 2 victim, 3 attacker.
#include "content/scripts_camera.h"

#include "content/manifest.h"

#include <set>
#include <string>

namespace content {

namespace {

constexpr const char* kShotText[] = {
    // 0: a widening then narrowing spiral about the victim.
    "cam_spiral_in:\n"
    "_camera_special_function 0\n"
    "_camera_set_movement_focus 2\n"
    "_camera_set_lookat_focus 2\n"
    "_camera_set_movement_offset 0 1.3 0\n"
    "_camera_set_lookat_offset 0 1.0 0\n"
    "_camera_setup_radial_sweep 0.006 0.03 0.0004 -0.012 2.2 4.2 0.006 4.2 -1\n"
    "_camera_set_movement_rate 0.12\n"
    "_camera_set_rotation_rate 0.18\n"
    "_camera_set_movement_mode 1\n"
    "_camera_set_look_mode 1\n"
    "_cmdscript_sleep 150\n",
    // 1: over the attacker's shoulder, then onto the victim's face.
    "cam_over_shoulder:\n"
    "_camera_special_function 0\n"
    "_camera_set_movement_focus 3\n"
    "_camera_setup_radial_position 1.9 2.75 1.85\n"
    "_camera_set_movement_rate 0.08\n"
    "_camera_set_rotation_rate 0.1\n"
    "_camera_set_lookat_offset 0 1.25 0\n"
    "_camera_set_movement_mode 3\n"
    "_camera_set_look_mode 3\n"
    "_camera_set_glitch_flag\n"
    "_cmdscript_sleep 80\n"
    "_camera_set_lookat_focus 2\n"
    "_camera_set_lookat_offset 0 1.45 0\n"
    "_camera_set_look_mode 2\n"
    "_cmdscript_sleep 60\n",
    // 2: hard on the victim's heels, from above and behind.
    "cam_chase_victim:\n"
    "_camera_special_function 0\n"
    "_camera_set_movement_focus 2\n"
    "_camera_set_lookat_focus 2\n"
    "_camera_set_movement_offset 1.6 2.4 2.4\n"
    "_camera_set_lookat_offset 0 0.9 0\n"
    "_camera_set_movement_rate 0.1\n"
    "_camera_set_rotation_rate 0.16\n"
    "_camera_set_movement_mode 2\n"
    "_camera_set_look_mode 1\n"
    "_cmdscript_sleep 120\n",
    // 3: a crane rising over the arena's centre, the view turned along the fight.
    "cam_crane_overhead:\n"
    "_camera_special_function 0\n"
    "_camera_set_movement_offset 0 6.5 0.5\n"
    "_camera_set_movement_rate 0.03\n"
    "_camera_set_rotation_rate 0.05\n"
    "_camera_setup_tightrope_angle_offset 1.3 0\n"
    "_camera_set_movement_mode 4\n"
    "_camera_set_look_mode 4\n"
    "_cmdscript_sleep 150\n",
    // 4: the blow freezes: the camera orbits the still fighters for a second, then the game
    // runs on. The rotation is set up before the pause (its rate follows the game speed).
    // While the game stands still a sleep counts frozen game ticks, which never pass: a zero
    // sleep yields one display tick instead.
    "cam_freeze_orbit:\n"
    "_camera_special_function 0\n"
    "_camera_set_movement_focus 2\n"
    "_camera_set_lookat_focus 2\n"
    "_camera_setup_radial_position 3.0 1.5708 1.6\n"
    "_camera_set_movement_mode 3\n"
    "_camera_set_lookat_offset 0 1.2 0\n"
    "_camera_set_look_mode 1\n"
    "_camera_set_glitch_flag\n"
    "_cmdscript_sleep 2\n"
    "_camera_setup_simple_rotation 3.1416 60\n"
    "_camera_set_movement_rate 1\n"
    "_camera_set_movement_mode 5\n"
    "_camera_set_look_mode 5\n"
    "_camera_pause_player\n"
    "FROZEN"
    "_camera_unpause_player\n"
    "_cmdscript_sleep 20\n",
    // 5: side on to the fight, the frame sliding in from the attacker's side.
    "cam_side_on:\n"
    "_camera_special_function 0\n"
    "_camera_set_movement_focus 3\n"
    "_camera_setup_radial_position 3.4 1.5708 1.5\n"
    "_camera_setup_tightrope_angle_offset 0.1 -1.15\n"
    "_camera_set_movement_rate 0.07\n"
    "_camera_set_rotation_rate 0.08\n"
    "_camera_set_movement_mode 3\n"
    "_camera_set_look_mode 4\n"
    "_cmdscript_sleep 120\n",
};

// The end of a camera script: a cut back to the fight view, the fight camera back in.
constexpr const char* kShotEnd = "_camera_special_function 4\n_special_move_cam_end\nend\n";

// A special move's swing, run from the move's own script: 2.6 rad round from the fighter's
// facing, 3 away at height 1.6, turned back toward the fighter (yaw 2.6 + pi, less a little
// to take in the opponent).
constexpr const char* kSpecialSwing =
    "special_swing:\n"
    "_special_move_cam_setup 2.6 3.0 1.6 -0.45 0.12 20 70 0\n"
    "end\n";

std::string frozen_hold(int ticks) {
    std::string s;
    for (int i = 0; i < ticks; ++i) s += "_cmdscript_sleep 0\n";
    return s;
}

std::string shots_text(const std::string& name) {
    std::string text = "; " + name + ": the fighter's camera shots\n";
    for (unsigned i = 0; i < kCameraShotCount; ++i)
        text += std::string(".function ") + kCameraShotNames[i] + " " + kCameraShotNames[i] + "\n";
    for (const char* shot : kShotText) {
        std::string body = shot;
        if (const auto at = body.find("FROZEN"); at != std::string::npos)
            body.replace(at, 6, frozen_hold(60));
        text += body + kShotEnd;
    }
    return text + kSpecialSwing;
}

// The first script of each fighter's container: its own script.
const std::set<std::string>& own_script_names() {
    static const std::set<std::string> names = [] {
        std::set<std::string> s;
        for (const manifest_container& c : disc_manifest()) {
            bool fighter = false;
            for (const manifest_member& m : c.members)
                if (m.recipe.kind == recipe_kind::fighter_model) fighter = true;
            if (!fighter) continue;
            for (const manifest_member& m : c.members)
                if (m.recipe.kind == recipe_kind::script) {
                    s.insert(m.name);
                    break;
                }
        }
        return s;
    }();
    return names;
}

} // namespace

std::string finishing_camera_shot(const std::string& label) {
    return label + ":\n"
           "_camera_special_function 0\n"
           "_camera_set_movement_focus 3\n"
           "_camera_set_lookat_focus 2\n"
           "_camera_setup_radial_position 3.6 1.2 1.7\n"
           "_camera_set_lookat_offset 0 1.1 0\n"
           "_camera_set_movement_rate 0.05\n"
           "_camera_set_rotation_rate 0.08\n"
           "_camera_set_movement_mode 3\n"
           "_camera_set_look_mode 2\n"
           "_cmdscript_sleep 120\n"
           "_camera_set_movement_focus 2\n"
           "_camera_set_movement_offset 0 1.4 0\n"
           "_camera_set_lookat_offset 0 1.0 0\n"
           "_camera_setup_radial_sweep 0.004 0.02 0.0003 -0.008 2.6 3.8 0.004 3.8 -1\n"
           "_camera_set_movement_rate 0.06\n"
           "_camera_set_rotation_rate 0.12\n"
           "_camera_set_movement_mode 1\n"
           "_camera_set_look_mode 1\n"
           "_cmdscript_sleep 1200\n"
           "end\n";
}

std::string camera_script_source(const std::string& name) {
    return own_script_names().count(name) ? shots_text(name) : std::string();
}

} // namespace content

#pragma once
// The quest's trial scripts, made from the trial table (content/journey_trials.def): the training
// missions "mission_001.cmo" to "mission_015.cmo" and each quest fighter's trials
// "journey_<fighter>_001.cmo" up, each with "spa_", "ger_", "fre_" and "ita_" variants.
//
// A trial script's functions: 0 the briefing (the fight's set-up, then the text window), 1 the
// set-up of each round (the trial type first), 2 the success, 3 the failure (the retry question),
// 4 the tick function when the trial has one.
#include <string>

namespace content {

// The script text of a trial script's file name; empty for other names.
std::string journey_trial_script_source(const std::string& name);

// The fighter id of a quest container's fighter ("vezhrak" of "journey_vezhrak.ssf"), or -1.
int journey_fighter_id(const std::string& container_fighter);

} // namespace content

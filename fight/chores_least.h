#pragma once
// Forwards to the real chores; fight/game.cpp still includes this name.
#include "fight/chores.h"
#include "fight/forces.h"

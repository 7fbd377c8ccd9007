#pragma once
// The exits now live with the move primitives; this header only forwards for the files that
// still include it.
#include "fight/move_primitives.h"

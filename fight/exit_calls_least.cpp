#include "fight/exit_calls_least.h"

#pragma once
// Least form of the blood system's gore level, until the blood system is built.
#include "platform/os/OSTypes.h"

// The gore level in force; 4 until the settings are first read from a card.
extern s32 blood_type_level;

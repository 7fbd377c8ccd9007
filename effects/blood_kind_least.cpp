/*
 * Ignores both arguments, so a null record or an out-of-range kind also yields 0.
 */
#include "effects/blood_kind_least.h"

u32 get_art_id_by_blood_type(const qxpdata_plyr*, s32) {
    return 0;
}

#include "persist/zentharo_least.h"

#include "persist/memcard.h"
#include "persist/plyrprofile.h"

plyr_profile* scan_storage_for_code(s32* result, s32, s32, const u8* code, s32* card, s32* slot,
                                    s32, s32) {
    *card = *slot = -1;
    *result = 1;
    if (!code || count_all_matching_codes(code) == 0) return nullptr;
    s32 c = NUM_STORAGE_DEVICES - 1, s = PROFILES_PER_CARD - 1;
    plyr_profile* p = find_next_matching_profile(code, &c, &s);
    if (!p) return nullptr;
    *card = c;
    *slot = s;
    *result = 2;
    mark_profile_as_in_use(c, s);
    return p;
}

#include "rig/plyr_shadow.h"

namespace {

struct entry {
    qxpdata_plyr* record;
    plyr_shadow_parts parts;
};
entry g_entries[2] = {};

} // namespace

plyr_shadow_parts* plyr_shadow_parts_of(qxpdata_plyr* record) {
    if (!record) return nullptr;
    for (entry& e : g_entries)
        if (e.record == record) return &e.parts;
    for (entry& e : g_entries)
        if (!e.record) {
            e = {};
            e.record = record;
            return &e.parts;
        }
    return nullptr;
}

void plyr_shadow_parts_release(qxpdata_plyr* record) {
    for (entry& e : g_entries)
        if (e.record == record) e = {};
}

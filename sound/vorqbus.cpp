/*
 * Carries volume, pitch and start changes down a tree of buses to the sounds on them.
 * vorqUpdateBuses enters each bus of a system under g_busDefault; update_bus then merges its
 * master's change flags, works out the effective values, updates its sounds and recurses into its
 * slaves. A bus's flags are cleared only after that, because the slaves read them.
 */
#include "sound/vorqbus.h"

#include <cinttypes>
#include <cstdint>

#include "platform/os/OSReport.h"
#include "sound/listpool.h"
#include "sound/vorqMusyX.h"

vorqBus g_busDefault = {};

namespace {

constexpr u32 kStartFlags = VORQ_BUS_START_A | VORQ_BUS_HOLD | VORQ_BUS_RELEASE | VORQ_BUS_START;

// Takes the master's changes; a changed value that comes out the same drops its flag.
void compound(vorqBus& bus, u32 flag, f32 mine, f32 masters, f32& effective, bool volume) {
    if (!(bus.changeFlags & flag)) return;
    const f32 v = volume ? vorqVolCompound(bus.system, masters, mine) : vorqPitchCompound(masters, mine);
    // Dropping the flag spares the sounds and slaves below an update that would change nothing.
    if (v == effective)
        bus.changeFlags &= ~flag;
    else
        effective = v;
}

void update_sounds(vorqBus& bus) {
    for (ListNode* node = bus.sounds; node;) {
        // Taken first, because the node may be freed or moved to another place below.
        ListNode* next = ListNext(node);
        auto* ms = static_cast<vorqSound*>(ListNodeData(&g_soundListPool, node));
        const bool alive = ms && (ms->inUse & VORQ_POOL_IN_USE) &&
                           (ms->event || (ms->flags & VORQ_SOUND_PREPARED));
        if (!alive) {
            ListNodeFree(&g_soundListPool, node);
            if (ms && (ms->flags & VORQ_SOUND_ACTIVE) && (ms->inUse & VORQ_POOL_IN_USE))
                vorqMsStop(ms);
        } else {
            if (bus.changeFlags & VORQ_BUS_CHANGE_VOL) vorqMsSetVol(ms, bus.effVol);
            if (bus.changeFlags & VORQ_BUS_CHANGE_PITCH) vorqMsSetPitch(ms, bus.effPitch);
            if (bus.changeFlags & kStartFlags) {
                // The node is off the list while the sound starts. It goes back only if its id is
                // still known, since the call may have freed it.
                const u32 id = ListNodeID(&g_soundListPool, node);
                ListNode* cursor = node;
                ListRemove(&cursor);
                vorqMsPlayAfterPrep(ms);
                if (ListNodeFind(&g_soundListPool, id)) ListInsert(&bus.sounds, node);
            }
        }
        node = next;
    }
}

void update_bus(vorqBus& bus, vorqBus& master) {
    if (bus.master != &master)
        OSReport("vorqUpdateBus ERROR: master (%08" PRIxPTR ") != mbus->busMaster (%08" PRIxPTR
                 ")\n",
                 reinterpret_cast<std::uintptr_t>(&master),
                 reinterpret_cast<std::uintptr_t>(bus.master));
    bus.changeFlags |= master.changeFlags;
    compound(bus, VORQ_BUS_CHANGE_VOL, bus.vol, master.effVol, bus.effVol, true);
    compound(bus, VORQ_BUS_CHANGE_PITCH, bus.pitch, master.effPitch, bus.effPitch, false);
    compound(bus, VORQ_BUS_CHANGE_THIRD, bus.third, master.effThird, bus.effThird, false);
    if (bus.changeFlags & VORQ_BUS_HOLD) {
        // A bus already held drops the flag, so its sounds and slaves do not get the hold again
        // from it; a release without a hold is dropped likewise.
        if (bus.flags & VORQ_BUS_HELD) bus.changeFlags &= ~VORQ_BUS_HOLD;
        bus.flags |= VORQ_BUS_HELD;
    }
    if (bus.changeFlags & VORQ_BUS_RELEASE) {
        if (!(bus.flags & VORQ_BUS_HELD)) bus.changeFlags &= ~VORQ_BUS_RELEASE;
        bus.flags &= ~VORQ_BUS_HELD;
    }
    if (bus.changeFlags & VORQ_BUS_START) bus.flags &= ~VORQ_BUS_HELD;
    update_sounds(bus);
    for (ListNode* node = bus.slaves; node; node = ListNext(node)) {
        auto* slave = static_cast<vorqBus*>(ListNodeData(&g_busListPool, node));
        if (!slave) continue;
        update_bus(*slave, bus);
        slave->changeFlags = 0;
    }
    bus.changeFlags = 0;
}

} // namespace

// Gives the root effective values of 1 for the buses below to compound with, so it has to run
// before the first vorqUpdateBuses.
void vorqBusInitDefault() {
    g_busDefault = vorqBus{};
    g_busDefault.effVol = 1.0f;
    g_busDefault.effPitch = 1.0f;
    g_busDefault.effThird = 1.0f;
}

void vorqUpdateBuses(vorqSystem* msi) {
    if (!msi) return;
    for (ListNode* node = msi->buses; node; node = ListNext(node))
        if (auto* bus = static_cast<vorqBus*>(ListNodeData(&g_busListPool, node)))
            update_bus(*bus, g_busDefault);
}

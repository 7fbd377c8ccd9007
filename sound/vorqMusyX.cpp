/*
 * Starts and stops the sound kit, keeps the list of live systems, and plays, changes and stops
 * sounds. vorqInit has to come first: it starts the kit for the first system, and vorqUnInit stops
 * it with the last. A play request takes a record from the system's pool and ties it to a bank and
 * a track; vorqTick then carries sounds on until they end. Callers hold handles, which are looked
 * up again at each use, so an old one finds nothing. The conversions at the end turn volumes, pans
 * and pitch ratios into the kit's integers and combine them.
 */
#include "sound/vorqMusyX.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "assets/filemgr.h"
#include "assets/tazkFile.h"
#include "kernel/jqMemHeap.h"
#include "kernel/qx_mem.h"
#include "platform/audio/AI.h"
#include "platform/audio/AR.h"
#include "platform/audio/ARQ.h"
#include "platform/os/OSReport.h"
#include "platform/os/OSSettings.h"
#include "platform/soundkit/SndFX.h"
#include "sound/listpool.h"
#include "sound/vorqBank.h"
#include "sound/vorqMusyXStream.h"
#include "sound/vorqSequence.h"
#include "sound/vorqbus.h"

// The default flags are not 0, so a system made from them takes linear volumes rather than
// decibels.
const vorqInitRec g_initDefault = {sizeof(vorqInitRec), 1, 3};
const vorqSysInitRec g_sysinitDefault = {sizeof(vorqSysInitRec), 0, 0, 64, 0};

u32 vorqInitialized = 0;
// The first gSoundSystemCount places are the live systems, without gaps; vorqUnInit closes up the
// array to keep it so.
vorqSystem* gSoundSystems[VORQ_MAX_SYSTEMS] = {};
u32 gSoundSystemCount = 0;
u32 vorqErrorFlag = 0;
u32 vorq_all_paused = 0;
// The kit's own handler, called by the wrapper and put back by stop_kit.
void (*MusyXDMACallback)() = nullptr;
u32* MusyXDMAStack = nullptr;
u8* MusyXDMAStackEnd = nullptr;
ListPool g_bankListPool = {};
ListPool g_busListPool = {};
ListPool g_soundListPool = {};

namespace {

constexpr u32 kBankNodes = 10;
constexpr u32 kBusNodes = 64;
constexpr u32 kSoundNodes = 500;

// The audio interface's record of its audio memory blocks.
u32 g_ar_stack[2];
// Set while the kit's handler runs, so that an interrupt arriving inside it does not enter it
// again.
bool g_dma_running = false;
// Every taking of a sound record gets the next serial; 0 is never handed out.
u32 g_serial = 0;

// Gives null when either the block or the attaching fails, with nothing left allocated.
// list_pool_release frees pool->elts, so ListPoolAttach has to leave the start of the block there.
void* list_pool_memory(ListPool* pool, u32 count, u32 eltSize, const char* tag) {
    void* mem = vorqHeapAlloc(VORQTAZK_HEAP, u32(ListPoolBytes(count, eltSize)), tag);
    if (mem && !ListPoolAttach(pool, mem, count, eltSize)) {
        quibHeapFree(mem);
        mem = nullptr;
    }
    return mem;
}

void list_pool_release(ListPool* pool) {
    if (pool->elts) quibHeapFree(pool->elts);
    *pool = ListPool{};
}

// Zeroed records have their in-use bit clear, so all of them start free. The null cursor makes the
// first vorqPoolAlloc scan, which finds record 0.
template <class T> bool pool_make(vorqPool<T>& pool, u32 count, const char* tag) {
    pool.base = static_cast<T*>(vorqHeapAlloc(VORQTAZK_HEAP, u32(count * sizeof(T)), tag));
    if (!pool.base) return false;
    std::memset(static_cast<void*>(pool.base), 0, count * sizeof(T));
    pool.count = count;
    pool.cursor = nullptr;
    return true;
}

template <class T> void pool_release(vorqPool<T>& pool) {
    if (pool.base) quibHeapFree(pool.base);
    pool = vorqPool<T>{};
}

// Also takes a half-made system: vorqInit clears the record first, so blocks that were not reached
// are null and skipped.
void system_release(vorqSystem* msi) {
    pool_release(msi->sounds);
    pool_release(msi->playbacks);
    pool_release(msi->adjusts);
    if (msi->tracks) quibHeapFree(msi->tracks);
    quibHeapFree(msi);
}

// Starts audio memory, the interface and the kit, with the library's interrupt wrapper in front
// of the kit's mixing, its private stack, and the list pools. False leaves the kit stopped.
bool start_kit(const vorqSysInitRec& s) {
    ARInit(g_ar_stack, 2);
    ARQInit();
    AIInit(nullptr);
    const SND_HOOKS hooks = {vorqAlignedAlloc, quibHeapFree};
    // The hooks go in before sndInit, so that the kit's own allocations come from VORQTAZK_HEAP.
    sndSetHooks(&hooks);
    const u8 voices = u8(s.voices + 1);
    if (sndInit(voices, 0, voices, 1, 1, s.sampleMemory) != 0) return false;
    disableIRQ(); // the interrupt sees the handler and its stack together
    MusyXDMACallback = AIRegisterDMACallback(vorqMusyXDMAWrapperCallback);
    auto* stack = static_cast<u8*>(
        vorqHeapAlignedAlloc(VORQTAZK_HEAP, VORQ_DMA_STACK_SIZE, "MusyX DMA Stack"));
    // Without the block both stack pointers stay null, and the wrapper then returns without
    // calling the kit's handler.
    if (stack) {
        MusyXDMAStack = reinterpret_cast<u32*>(stack);
        *MusyXDMAStack = VORQ_DMA_STACK_GUARD;
        // The end points at the last word of the block, not past it; the guard sits in the lowest
        // word, which a stack growing down reaches last.
        MusyXDMAStackEnd = stack + VORQ_DMA_STACK_SIZE - 4;
    }
    enableIRQ();
    sndOutputMode(OSGetSoundMode() == OS_SOUND_MODE_MONO ? SND_OUTPUTMODE_MONO
                                                         : SND_OUTPUTMODE_SURROUND);
    // 127 * 0.95 is 120.65, cut to 120.
    const u8 volume = u8(127 * 0.95f);
    sndVolume(volume, 0, SND_VOLGROUP_STREAMS);
    sndVolume(volume, 0, SND_VOLGROUP_EFFECTS);
    sndMasterVolume(volume, 0, 1, 1);
    vorqStreamInit();
    list_pool_memory(&g_bankListPool, kBankNodes, 0, "Bank List Pool");
    list_pool_memory(&g_busListPool, kBusNodes, sizeof(vorqBus), "Bus List Pool");
    list_pool_memory(&g_soundListPool, kSoundNodes, 0, "Sound List Pool");
    // Set only here, after sndInit has succeeded, so a failed start is tried again by the next
    // vorqInit.
    vorqInitialized = 1;
    return true;
}

// The last system has gone: the kit stops and everything the first start took goes back.
void stop_kit() {
    vorqStreamUnInit();
    disableIRQ();
    AIRegisterDMACallback(MusyXDMACallback); // the wrapper no longer runs
    MusyXDMACallback = nullptr;
    // The globals are cleared with interrupts off before the block is freed, so a wrapper call
    // cannot use a freed stack; the local copy keeps the address for the guard check and the free.
    u32* stack = MusyXDMAStack;
    MusyXDMAStack = nullptr;
    MusyXDMAStackEnd = nullptr;
    enableIRQ();
    sndQuit();
    if (stack) {
        // The host runs the mixing on the audio thread's own stack; the guard still shows
        // whether anything wrote into the lowest word of the private one.
        if (*stack != VORQ_DMA_STACK_GUARD)
            OSReport("vorqUnInit: MusyX DMA Stack guard overwritten (%08x)\n", *stack);
        quibHeapFree(stack);
    }
    list_pool_release(&g_bankListPool);
    list_pool_release(&g_busListPool);
    list_pool_release(&g_soundListPool);
    vorqInitialized = 0;
}

// Compares addresses only and does not read through msi, so a pointer to a system already released
// can be asked about.
bool system_known(const vorqSystem* msi) {
    for (u32 i = 0; i < gSoundSystemCount; ++i)
        if (gSoundSystems[i] == msi) return true;
    return false;
}

// Every sound of every bank of the system, the next one taken before `f` runs; a record
// outside the pool is reported under `operation` and ends the walk (false).
template <class F> bool for_each_sound(vorqSystem* msi, const char* operation, F f) {
    for (vorqBank* b = msi->banks; b; b = b->next)
        for (vorqSound* ms = b->sounds; ms;) {
            if (!vorqPoolHolds(msi->sounds, ms, operation)) return false;
            // f may be vorqMsStop, which takes the record out of the bank's list and gives it back
            // to the pool; its next could not be relied on afterwards.
            vorqSound* next = ms->next;
            f(ms);
            ms = next;
        }
    return true;
}

// Gives each track without a current sound the head of its waiting chain, one sound per update.
// With A and B waiting, A becomes current and B the head; B has to wait until vorqMsStop has
// cleared the track's current again.
void run_track_chains(vorqSystem* msi) {
    for (s32 t = 0; t < VORQ_NUM_TRACKS; ++t) {
        vorqTrack& track = msi->tracks[t];
        if (track.current || !track.firstWaiting) continue;
        vorqSound* ms = track.firstWaiting;
        track.firstWaiting = ms->nextWaiting;
        // An emptied chain must drop its tail as well, or the tail would still point at the sound
        // now playing.
        if (!track.firstWaiting) track.lastWaiting = nullptr;
        ms->nextWaiting = nullptr;
        track.current = ms;
        ms->flags &= u8(~VORQ_SOUND_PREPARED);
        vorqSoundProcess(ms);
    }
}

// The order matters: the sounds are walked before the track chains, so a track whose sound ends in
// this update can start its next one in the same update.
void system_update(vorqSystem* msi) {
    vorqUpdateBuses(msi);
    vorqSystemRampsUpdate(msi);
    const bool whole = for_each_sound(msi, "vorqUpdateThread", [](vorqSound* ms) {
        if (!(ms->flags & (VORQ_SOUND_ENDED | VORQ_SOUND_PROCESSING))) vorqSoundProcess(ms);
        // The flags are read again after processing, so a sound that has just reached its end is
        // stopped now and not one update later.
        if ((ms->flags & VORQ_SOUND_ACTIVE) && (ms->flags & VORQ_SOUND_ENDED)) vorqMsStop(ms);
    });
    // A broken sound list ends the update here; no waiting sound is started on top of it.
    if (whole) run_track_chains(msi);
}

f32 clamp01(f32 v) {
    if (!(v >= 0.0f)) return 0.0f; // NaN too
    return v > 1.0f ? 1.0f : v;
}

vorqSystem* system_of(const vorqSound* ms) {
    return ms->bank ? ms->bank->system : nullptr;
}

// Marks one change, applies it to every playback of the sound at once, and clears the mark.
void apply_change(vorqSound* ms, u32 change) {
    // Clears all three change bits before setting the one wanted, so the playbacks are adjusted
    // for this change alone; the other bits of param are kept.
    ms->param = (ms->param & ~(VORQ_CHANGE_VOL | VORQ_CHANGE_PAN | VORQ_CHANGE_PITCH)) | change;
    for (vorqPlayback* mp = ms->playbacks; mp; mp = mp->next)
        vorqPlaybackAdjust(mp);
    ms->param &= ~change;
}

// The chain is singly linked, so the walk carries the sound before. Removing the head moves
// firstWaiting, removing the tail moves lastWaiting back, and removing the only sound leaves both
// null. A sound that is not in the chain changes nothing.
void waiting_chain_remove(vorqTrack& track, vorqSound* ms) {
    vorqSound* before = nullptr;
    for (vorqSound* w = track.firstWaiting; w; before = w, w = w->nextWaiting) {
        if (w != ms) continue;
        (before ? before->nextWaiting : track.firstWaiting) = w->nextWaiting;
        if (track.lastWaiting == w) track.lastWaiting = before;
        w->nextWaiting = nullptr;
        return;
    }
}

vorqSound* find_sound_in(vorqSystem* msi, u32 index, u32 serial) {
    if (index >= msi->sounds.count) return nullptr;
    vorqSound* ms = &msi->sounds.base[index];
    // The serial tells a record's present use from an earlier one: once the record is taken again,
    // handles to the old sound no longer match.
    return (ms->inUse & VORQ_POOL_IN_USE) && ms->serial == serial ? ms : nullptr;
}

} // namespace

// ---- the library ----

vorqSystem* vorqInit(const vorqInitRec* lib, const vorqSysInitRec* sys) {
    // Null for either record takes its defaults. The voice count and sample memory are used only
    // when the kit starts, so for a second system they have no effect. Returns null when the kit,
    // the memory or a place in gSoundSystems cannot be had.
    if (!lib) {
        OSReport("DEFAULT ");
        lib = &g_initDefault;
    }
    OSReport("Init: FLAGS=%d, Tracks=%d\n", lib->flags, lib->reservedTracks);
    vorqSysInitRec s = g_sysinitDefault;
    if (!sys) {
        OSReport("DEFAULT ");
    } else {
        // Works on a copy, so the caller's record stays as it was; a zero in these two fields
        // means the default.
        s = *sys;
        if (s.voices == 0) s.voices = g_sysinitDefault.voices;
        if (s.sampleMemory == 0) s.sampleMemory = g_sysinitDefault.sampleMemory;
    }
    OSReport("SysInit: FLAGS=%d, Voices %d-%d\n", s.flags, s.reservedVoices, s.voices);
    if (s.reservedVoices != 0) {
        const u16 reserved = s.reservedVoices;
        // With 64 voices and 8 reserved, 56 remain; reserving more than there are leaves 0 instead
        // of wrapping round.
        s.voices = u16(s.voices > reserved ? s.voices - reserved : 0);
        s.reservedVoices = 0;
        OSReport("SysInit: UNSUPPORTED 'reserved' voices, using %d=%d\n", reserved, s.voices);
    }
    // The kit counts voices in a byte: one more than the voices must still fit.
    if (s.voices > 254) s.voices = 254;
    // The file library is started with the kit, so a restarted game reads the disc again.
    if (!vorqInitialized) {
        tazkFileSystemInit();
        filemgr_init();
    }
    if (!vorqInitialized && !start_kit(s)) return nullptr;

    auto* msi = static_cast<vorqSystem*>(vorqHeapAlloc(VORQTAZK_HEAP, sizeof(vorqSystem), "vorqSystem"));
    if (!msi) return nullptr;
    *msi = vorqSystem{};
    if (gSoundSystemCount >= VORQ_MAX_SYSTEMS) {
        quibHeapFree(msi);
        return nullptr;
    }
    msi->tracks = static_cast<vorqTrack*>(
        vorqHeapAlloc(VORQTAZK_HEAP, VORQ_NUM_TRACKS * sizeof(vorqTrack), "Tracks"));
    // If one of the four blocks is missing, the whole system is given up.
    if (!msi->tracks || !pool_make(msi->sounds, VORQ_NUM_SOUNDS, "Sound Pool") ||
        !pool_make(msi->playbacks, VORQ_NUM_PLAYBACKS, "Playback Pool") ||
        !pool_make(msi->adjusts, VORQ_NUM_ADJUSTS, "Adjust Pool")) {
        system_release(msi);
        return nullptr;
    }
    std::memset(static_cast<void*>(msi->tracks), 0, VORQ_NUM_TRACKS * sizeof(vorqTrack));
    // Listed only once its pools exist, since vorqTick and the handle lookup go through everything
    // in the list.
    gSoundSystems[gSoundSystemCount++] = msi;
    vorqBusInitDefault();
    // The search for a free track starts here. With 3 reserved, tracks 0 to 2 are reached only by
    // number; reserving VORQ_NUM_TRACKS or more leaves none to the search.
    msi->firstFreeTrack = s32(lib->reservedTracks < u32(VORQ_NUM_TRACKS) ? lib->reservedTracks
                                                                         : VORQ_NUM_TRACKS);
    msi->masterVol = 1.0f;
    msi->masterPan = 0.0f;
    msi->masterPitch = 1.0f;
    msi->duckVol = 1.0f;
    msi->duckPan = 0.0f;
    msi->duckPitch = 1.0f;
    // Flags of 0 choose decibel volumes, which vorqBankPlayVolPanPitch and vorqMsSetVol then
    // convert.
    if (lib->flags == 0) msi->flags |= VORQ_SYSTEM_DB;
    return msi;
}

s32 vorqUnInit(vorqSystem* msi) {
    if (!msi || !system_known(msi)) return 0;
    // The sounds are stopped while the system is still listed: vorqMsStop checks each record
    // through gSoundSystems, and would report and skip them all once the system was gone from it.
    vorqStopAll(msi);
    u32 i = 0;
    while (gSoundSystems[i] != msi)
        ++i;
    for (; i + 1 < gSoundSystemCount; ++i)
        gSoundSystems[i] = gSoundSystems[i + 1];
    gSoundSystems[--gSoundSystemCount] = nullptr;
    if (gSoundSystemCount == 0 && vorqInitialized) stop_kit();
    system_release(msi);
    return 0;
}

// Returns 10 while the disc reports an error and 0 otherwise. During an error the systems are not
// updated at all.
s32 vorqTick() {
    tazkTick();
    if (tazkGetDiscErrorStatus() != 0) {
        // vorqErrorFlag remembers the error between ticks, so the pause comes on its first tick
        // and the unpause on the first tick after it.
        if (!vorqErrorFlag) vorqPauseAll();
        vorqErrorFlag = 1;
        return 10;
    }
    if (vorqErrorFlag) {
        vorqErrorFlag = 0;
        vorqUnPauseAll();
        // The sounds' clocks stood still while the disc failed: the wait does not count.
        const OSTime now = OSGetTime();
        for (u32 i = 0; i < gSoundSystemCount; ++i)
            for_each_sound(gSoundSystems[i], "vorqTick", [now](vorqSound* ms) { ms->lastTime = now; });
    }
    if (vorqInitialized)
        for (u32 i = 0; i < gSoundSystemCount; ++i)
            system_update(gSoundSystems[i]);
    return 0;
}

f32 vorqGetVol(vorqSystem* msi) {
    return msi ? msi->masterVol : 0.0f;
}

// Takes a linear volume in every system: unlike vorqMsSetVol, this does no decibel conversion.
void vorqSetVol(vorqSystem* msi, f32 volume) {
    if (msi) msi->masterVol = clamp01(volume);
}

void vorqSetDuckVol(vorqSystem* msi, f32 volume) {
    if (msi) msi->duckVol = clamp01(volume);
}

void vorqStopAll(vorqSystem* msi) {
    if (!msi) return;
    for_each_sound(msi, "vorqEndAll", vorqMsStop);
}

void vorqPauseAll() {
    // A second pause would save the volume already set to 0 over the one kept in savedVol.
    if (vorq_all_paused) return;
    vorq_all_paused = 1;
    for (u32 i = 0; i < gSoundSystemCount; ++i)
        for_each_sound(gSoundSystems[i], "vorqPauseAll", vorqMsPause);
}

void vorqUnPauseAll() {
    if (!vorq_all_paused) return;
    vorq_all_paused = 0;
    for (u32 i = 0; i < gSoundSystemCount; ++i)
        for_each_sound(gSoundSystems[i], "vorqUnPauseAll", vorqMsUnPause);
}

// The console runs the kit's mixing on the private stack; the host's audio thread is the
// interrupt and has a stack of its own, so the handler is called directly.
void vorqMusyXDMAWrapperCallback() {
    if (!MusyXDMACallback || !MusyXDMAStack || g_dma_running) return;
    g_dma_running = true;
    MusyXDMACallback();
    g_dma_running = false;
}

// ---- sounds ----

vorqSound* vorqSoundFromHandle(vorqSoundHandle h) {
    const auto v = reinterpret_cast<std::uintptr_t>(h);
    if (!v) return nullptr;
    const u32 index = u32(v & 63) - 1;
    const auto serial = u32(v >> 6);
    // Serials are counted across all systems, so the handle does not need to name its system.
    for (u32 i = 0; i < gSoundSystemCount; ++i)
        if (vorqSound* ms = find_sound_in(gSoundSystems[i], index, serial)) return ms;
    return nullptr;
}

vorqSoundHandle vorqSoundHandleOf(const vorqSound* ms) {
    const vorqSystem* msi = ms ? system_of(ms) : nullptr;
    if (!msi) return nullptr;
    const auto index = std::uintptr_t(ms - msi->sounds.base);
    // The record at index 2 with serial 5 gives 5 * 64 + 3 = 323. The added one keeps a handle
    // from being null even for index 0.
    return reinterpret_cast<vorqSoundHandle>(std::uintptr_t(ms->serial) << 6 | (index + 1));
}
static_assert(VORQ_NUM_SOUNDS < 64, "a handle keeps the record's index in six bits");
static_assert(sizeof(std::uintptr_t) >= 8, "a handle keeps the whole serial");

vorqSound* vorqSoundAlloc(vorqSystem* msi) {
    vorqSound* ms = vorqPoolAlloc(msi->sounds);
    if (!ms) return nullptr;
    if (++g_serial == 0) g_serial = 1;
    // Set after the allocation, because vorqPoolAlloc clears the whole record.
    ms->serial = g_serial;
    return ms;
}

// Looks quietly through every system's pool first. Only a record found in none goes to
// vorqPoolHolds, which reports it against the first system's range, or against an empty pool when
// there is no system.
s32 vorqMsInPool(const vorqSound* ms, const char* operation) {
    for (u32 i = 0; i < gSoundSystemCount; ++i) {
        const vorqPool<vorqSound>& pool = gSoundSystems[i]->sounds;
        if (ms >= pool.base && ms < pool.base + pool.count) return 1;
    }
    static const vorqPool<vorqSound> none = {};
    return vorqPoolHolds(gSoundSystemCount ? gSoundSystems[0]->sounds : none, ms, operation);
}

vorqSoundHandle vorqBankPlayVolPanPitch(vorqBank* bank, s32 sound, s32 track, s32 priority,
                                        u32 flags, f32 volume, f32 pan, f32 pitch) {
    if (!bank || !vorqHeapHolds(bank) || sound < 0 || u32(sound) >= bank->numberCount ||
        !bank->entryMap)
        return nullptr;
    // The map gives -1 for a number without a sound, and the test below turns that away together
    // with values past the entries.
    const s32 entry = bank->entryMap[sound];
    if (entry < 0 || u32(entry) >= bank->entryCount || !bank->entries) return nullptr;
    if (tazkGetDiscErrorStatus() != 0) return nullptr;
    vorqSystem* msi = bank->system;
    if (!msi || !system_known(msi)) return nullptr;

    if (track == -1) {
        // Takes the first track from firstFreeTrack on that has no current sound. When all are
        // busy, track ends at VORQ_NUM_TRACKS and the range test refuses the request.
        track = msi->firstFreeTrack;
        while (track < VORQ_NUM_TRACKS && msi->tracks[track].current)
            ++track;
    }
    if (track < 0 || track >= VORQ_NUM_TRACKS) return nullptr;
    vorqTrack& t = msi->tracks[track];
    if (!(flags & VORQ_PLAY_PREPARE) && t.current) {
        // Only a strictly higher priority keeps the track: against a current sound of 5, a request
        // of 5 replaces it and one of 4 gets null.
        if (t.current->priority > priority) return nullptr;
        vorqMsStop(t.current);
    }
    vorqSound* ms = vorqSoundAlloc(msi);
    if (!ms) return nullptr;
    ms->flags = VORQ_SOUND_ACTIVE;
    // Converted before it is stored, so vol and requestedVol are both linear in either kind of
    // system.
    if (msi->flags & VORQ_SYSTEM_DB) volume = dBToLinear(volume);

    ms->entry = entry;
    ms->soundEntry = &bank->entries[entry];
    ms->track = &t;
    ms->priority = priority;
    ms->vol = qxMusyXVolume(volume);
    ms->pan = qxMusyXPan(pan);
    ms->pitch = qxMusyXPitch(pitch);
    ms->requestedVol = volume;
    if (flags & VORQ_PLAY_PREPARE) ms->flags |= VORQ_SOUND_PREPARED;
    if (pan <= -1.0f || pan >= 1.0f) ms->param |= VORQ_PAN_EXTREME;

    if (!vorqBankAddSound(bank, ms)) return nullptr;
    t.current = ms;

    // A prepared sound does not run its program here; vorqMsPlayAfterPrep or run_track_chains
    // later clears the flag and calls vorqSoundProcess.
    if (ms->flags & VORQ_SOUND_PREPARED)
        vorqSoundPreload(ms);
    else
        vorqSoundProcess(ms);
    return vorqSoundHandleOf(ms);
}

vorqSoundHandle vorqBankPlayVol(vorqBank* bank, s32 sound, s32 track, s32 priority, u32 flags,
                                f32 volume) {
    return vorqBankPlayVolPanPitch(bank, sound, track, priority, flags, volume, 0.0f, 1.0f);
}

s32 vorqSoundIsValid(vorqSoundHandle h) {
    const vorqSound* ms = vorqSoundFromHandle(h);
    if (!ms || !vorqMsInPool(ms, "vorqSoundIsValid")) return 0;
    // A prepared sound counts as valid even without a current event, while vorqSoundIsPlaying
    // insists on the event.
    return ms->event || (ms->flags & VORQ_SOUND_PREPARED) ? 1 : 0;
}

s32 vorqSoundIsPlaying(vorqSoundHandle h) {
    return vorqMsIsPlaying(vorqSoundFromHandle(h));
}

void vorqSoundSetVol(vorqSoundHandle h, f32 volume) {
    // A handle whose sound has gone gives null here, so the call does nothing; the other handle
    // calls below work the same way.
    if (vorqSound* ms = vorqSoundFromHandle(h)) vorqMsSetVol(ms, volume);
}

void vorqSoundSetPitch(vorqSoundHandle h, f32 pitch) {
    if (vorqSound* ms = vorqSoundFromHandle(h)) vorqMsSetPitch(ms, pitch);
}

void vorqSoundPause(vorqSoundHandle h) {
    if (vorqSound* ms = vorqSoundFromHandle(h)) vorqMsPause(ms);
}

void vorqSoundStop(vorqSoundHandle h) {
    if (vorqSound* ms = vorqSoundFromHandle(h)) vorqMsStop(ms);
}

void vorqSoundPlayAfterPrep(vorqSoundHandle h) {
    if (vorqSound* ms = vorqSoundFromHandle(h)) vorqMsPlayAfterPrep(ms);
}

s32 vorqMsIsPlaying(const vorqSound* ms) {
    return ms && (ms->inUse & VORQ_POOL_IN_USE) && ms->event ? 1 : 0;
}

void vorqMsSetVol(vorqSound* ms, f32 volume) {
    if (!ms || !vorqMsInPool(ms, "vorqSoundSetVol")) return;
    const vorqSystem* msi = system_of(ms);
    if (msi && (msi->flags & VORQ_SYSTEM_DB)) volume = dBToLinear(volume);
    ms->vol = qxMusyXVolume(volume);
    apply_change(ms, VORQ_CHANGE_VOL);
}

void vorqMsSetPitch(vorqSound* ms, f32 pitch) {
    if (!ms || !vorqMsInPool(ms, "vorqSoundSetPitch")) return;
    ms->pitch = qxMusyXPitch(pitch);
    apply_change(ms, VORQ_CHANGE_PITCH);
}

// Pausing is done by volume: the present one is saved as a fraction, then 0 is set on all the
// sound's playbacks.
void vorqMsPause(vorqSound* ms) {
    if (!ms || !vorqMsInPool(ms, "vorqSoundPause")) return;
    ms->savedVol = qxFpVolume(ms->vol);
    vorqMsSetVol(ms, 0.0f);
}

void vorqMsUnPause(vorqSound* ms) {
    if (!ms || !vorqMsInPool(ms, "vorqSoundUnPause")) return;
    vorqMsSetVol(ms, ms->savedVol);
}

// Takes the sound out of everything that points at it before the record goes back: playbacks,
// ramps, track, then bank. Handles to it stop resolving once the in-use bit is cleared.
void vorqMsStop(vorqSound* ms) {
    if (!ms || !vorqMsInPool(ms, "vorqSoundStop")) return;
    // next is read after vorqPlaybackEnd, so that call must leave the playback linked;
    // vorqSoundFreeFinished comes only after the walk.
    for (vorqPlayback* mp = ms->playbacks; mp; mp = mp->next)
        vorqPlaybackEnd(mp);
    if (ms->preloaded) vorqPlaybackEnd(ms->preloaded);
    vorqSoundFreeFinished(ms);
    for (vorqAdjust* ma = ms->ramps; ma;) {
        // Read before the free, since a freed ramp may be taken again.
        vorqAdjust* next = ma->next;
        vorqPoolFree(ma);
        ma = next;
    }
    ms->ramps = nullptr;
    if (ms->track) {
        // A sound that is not its track's current one may be in the waiting chain, and must not
        // stay there for run_track_chains to start.
        if (ms->track->current == ms)
            ms->track->current = nullptr;
        else
            waiting_chain_remove(*ms->track, ms);
    }
    ms->event = nullptr;
    // If the bank does not release the sound, the record stays marked as taken, so it is not
    // handed out while a list may still lead to it.
    if (ms->bank && !vorqBankRemoveSound(ms->bank, ms)) return;
    vorqPoolFree(ms);
}

void vorqMsPlayAfterPrep(vorqSound* ms) {
    if (!ms) return;
    ms->flags &= u8(~VORQ_SOUND_PREPARED);
    vorqSoundProcess(ms);
}

// ---- conversions ----

u8 qxMusyXVolume(f32 v) {
    // Clamped before the cast, because converting a float outside the byte's range is undefined.
    // The fraction is cut: 0.5 gives 63 and 1.0 gives 127.
    return u8(127.0f * clamp01(v));
}

u8 qxMusyXPan(f32 a) {
    // Written as a negated test so that NaN also becomes -1. The results run from 0 for -1 through
    // 63 for the centre to 127 for 1.
    if (!(a >= -1.0f)) a = -1.0f;
    if (a > 1.0f) a = 1.0f;
    return u8(127.0f * 0.5f * (1.0f + a));
}

u16 qxMusyXPitch(f32 ratio) {
    // Keep the logarithm finite: no ratio (0, negative or NaN) is the lowest one.
    if (!(ratio >= std::numeric_limits<f32>::min())) ratio = std::numeric_limits<f32>::min();
    if (ratio > std::numeric_limits<f32>::max()) ratio = std::numeric_limits<f32>::max();
    // The kit's pitch is logarithmic: 128 steps a semitone, 1536 an octave, around 8192 for no
    // change. A ratio of 2 gives 9728 and 0.5 gives 6656.
    const auto bend = s32(12.0f * 128.0f * std::log(ratio) / std::log(2.0f));
    return u16(u32(8192 + bend) & 0xFFFF);
}

f32 qxFpVolume(u8 v) {
    return f32(v) / 127.0f;
}

f32 qxFpPan(u8 a) {
    // 0 gives -1 and 127 gives 1, but the centre byte 63 comes back as about -0.008, not exactly
    // 0.
    return 2.0f * f32(a) / 127.0f - 1.0f;
}

f32 qxFpPitch(u16 p) {
    return f32(p) / 8192.0f;
}

f32 dBToLinear(f32 d) {
    // d is an attenuation: 10 gives 0.1 and 20 gives 0.01. 0 means silence, not full volume, and
    // vorqMsPause relies on that when it sets 0 in a decibel system.
    return d == 0.0f ? 0.0f : std::pow(10.0f, -d / 10.0f);
}

u8 vorqMusyXScale(u8 a, u8 b) {
    // Adding one makes 127 the neutral factor: 100 with 127 is 101 * 128 / 128 - 1 = 100. Two
    // zeros come to -1, which the next line raises to 0.
    const s32 v = (s32(a) + 1) * (s32(b) + 1) / 128 - 1;
    return u8(v > 0 ? v : 0);
}

u8 vorqMusyXScalePan(u8 a, u8 b) {
    // 63 is the centre, so the offsets from it add up: 100 with 63 stays 100, and 100 with 100
    // gives 137, held at 127.
    const s32 v = s32(a) + s32(b) - 63;
    return u8(v < 0 ? 0 : v > 127 ? 127 : v);
}

u16 vorqMusyXScalePitch(u16 a, u16 b) {
    if (a == 0 || b == 0) return 0;
    // Offsets from 8192 add because the values are logarithmic: two octaves up, 9728 with 9728,
    // give 11264.
    return u16(u32(a + b - 8192) & 0xFFFF);
}

f32 vorqVolCompound(const vorqSystem* msi, f32 a, f32 b) {
    if (msi && (msi->flags & VORQ_SYSTEM_DB)) {
        // In a decibel system the distances below 1.0 add: 0.8 with 0.5 gives 0.3, where the
        // linear product is 0.4. The floor at 0 catches sums that fall below it.
        const f32 v = a + b - 1.0f;
        return v > 0.0f ? v : 0.0f;
    }
    return a * b;
}

f32 vorqPitchCompound(f32 a, f32 b) {
    // These are plain ratios, so they multiply, where vorqMusyXScalePitch adds the kit's
    // logarithmic steps.
    return a * b;
}

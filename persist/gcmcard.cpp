/*
 * Loads, saves, deletes and formats through one pattern: probe the slot, mount the card, do the
 * file work, unmount, and turn the library's answer into a result code. The first failure is the
 * one reported, so clean-up after it ignores its own results. Reads and writes share one staging
 * buffer, so two operations must not overlap. Separately, the slot watch keeps a bit per card in
 * last_card_state and force_removals: the quick scan notes a vanished card, and
 * update_storage_status acts on it.
 */
#include "persist/gcmcard.h"

#include "persist/gcmcardmsg.h"
#include "persist/memcard.h"
#include "persist/mcardmsg.h"
#include "platform/os/ByteCursor.h"

#include <atomic>
#include <cstring>

u8 gc_memcard_io_buffer[MC_IO_BUFFER_SIZE];
// Each slot has an area of its own, because the library goes on using it for as long as the card
// is mounted.
alignas(32) u8 gc_memcard_work_area[2][CARD_WORKAREA_SIZE];
u32 last_card_state = 0;
u32 force_removals = 0;

// Mounting wants a detach callback, but these do nothing: a removed card is noticed by polling, in
// gc_quick_card_scan and update_storage_status.
void detached_slot_a(s32, s32) {}
void detached_slot_b(s32, s32) {}

namespace {

s32 g_init_result = 1;

// Zero like the ok result, so a caller can write "if (r = mount_step(card)) return r".
constexpr s32 MOUNTED = 0;

// The call again while it answers busy, a bounded number of times.
template <class Call> s32 card_call(Call call) {
    s32 r = call();
    for (s32 n = 0; r == CARD_RESULT_BUSY && n < CARD_BUSY_RETRIES; ++n)
        r = call();
    // After the first call and 100 retries, 101 calls in all, a card still busy is turned into an
    // I/O error, so the callers need no busy case of their own.
    return r == CARD_RESULT_BUSY ? CARD_RESULT_IOERROR : r;
}

bool valid_card(s32 card) {
    return card == 0 || card == 1;
}

// The outcome is dropped on purpose: this follows a failure whose code must survive. Where the
// unmount itself decides success, unmount_result is used.
void unmount(s32 card) {
    card_call([&] { return CARDUnmount(card); });
}

void close_file(CARDFileInfo* file) {
    card_call([&] { return CARDClose(file); });
}

// MOUNTED, or the result code of a mount that failed (the card unmounted where it attached).
s32 mount_step(s32 card) {
    CARDCallback detach = card == 0 ? detached_slot_a : detached_slot_b;
    s32 r = card_call([&] { return CARDMount(card, gc_memcard_work_area[card], detach); });
    // A card that mounts as broken is still attached, so the check can run and try to repair it.
    // The check's answer then replaces the mount's, and only a card still broken after it gives
    // 11.
    if (r == CARD_RESULT_READY || r == CARD_RESULT_BROKEN) r = card_call([&] { return CARDCheck(card); });
    switch (r) {
    case CARD_RESULT_READY:
        return MOUNTED;
    case CARD_RESULT_NOCARD:
        return 1;
    case CARD_RESULT_WRONGDEVICE:
        return 10;
    case CARD_RESULT_BROKEN:
        unmount(card);
        return 11;
    case CARD_RESULT_ENCODING:
        unmount(card);
        return 9;
    default:
        return 4;
    }
}

// 0, or the result code of a card that cannot be used.
s32 probe_step(s32 card) {
    s32 mem = 0, sector = 0;
    const s32 r = card_call([&] { return CARDProbeEx(card, &mem, &sector); });
    if (r == CARD_RESULT_NOCARD) return 1;
    if (r == CARD_RESULT_WRONGDEVICE) return 10;
    if (r != CARD_RESULT_READY) return 4;
    // The staging buffer is exactly one 8192-byte sector, so a card with another sector size is
    // refused before it is mounted.
    return sector == s32(MC_IO_BUFFER_SIZE) ? 0 : 8;
}

// The usual mapping of a failed file call.
s32 file_result(s32 r) {
    if (r == CARD_RESULT_NOCARD) return 1;
    if (r == CARD_RESULT_NOFILE) return 2;
    return 4;
}

// Free bytes are rounded up to units of MC_FILE_SIZE, so one byte over a full unit counts as
// another block. On failure the block count becomes 0 and the file count is left alone. The flag
// chooses the code for a broken card: 11 while saving, 4 while loading.
s32 free_counts(s32 card, u32* free_blocks, u32* free_files, bool broken_is_corrupt) {
    s32 bytes = 0, files = 0;
    const s32 r = card_call([&] { return CARDFreeBlocks(card, &bytes, &files); });
    if (r != CARD_RESULT_READY) {
        *free_blocks = 0;
        if (r == CARD_RESULT_NOCARD) return 1;
        return broken_is_corrupt && r == CARD_RESULT_BROKEN ? 11 : 4;
    }
    *free_blocks = (u32(bytes) + MC_FILE_SIZE - 1) / MC_FILE_SIZE;
    *free_files = u32(files);
    return 0;
}

s32 unmount_result(s32 card) {
    const s32 r = card_call([&] { return CARDUnmount(card); });
    if (r == CARD_RESULT_READY) return 0;
    return r == CARD_RESULT_NOCARD ? 1 : 4;
}

// Reads the open file into dest; 0 or the result code.
s32 read_file(s32 card, CARDFileInfo* file, u8* dest, u32 size) {
    CARDStat stat;
    const s32 g = card_call([&] { return CARDGetStatus(card, file->fileNo, &stat); });
    if (g != CARD_RESULT_READY) return file_result(g);
    // The icon and comment offsets serve as a signature: a file laid out differently is reported
    // as damaged, not read.
    if (stat.icon_addr != MC_ICON_OFFSET || stat.comment_addr != 0) return 6;
    if (stat.length > MC_IO_BUFFER_SIZE) return 4;
    const s32 r = card_call([&] { return CARDRead(file, gc_memcard_io_buffer, s32(stat.length), 0); });
    if (r != CARD_RESULT_READY) return file_result(r);
    // The data must lie inside what was read, whatever the status says.
    if (stat.offset_data > stat.length || stat.length - stat.offset_data < size) return 6;
    // The offset was compared with the length before the subtraction, so that could not wrap. With
    // a length of 8192 and an offset of 1000, up to 7192 bytes may be copied.
    std::memcpy(dest, gc_memcard_io_buffer + stat.offset_data, size);
    return 0;
}

// The save past the mount; the file is closed where one is open. 0 or the result code.
s32 write_file(s32 card, s32 create, const char* name, u32* free_blocks, u32* free_files) {
    CARDFileInfo file;
    if (create) {
        const s32 r = card_call([&] { return CARDCreate(card, name, MC_FILE_SIZE, &file); });
        if (r == CARD_RESULT_WRONGDEVICE) return 7;
        if (r == CARD_RESULT_NOENT || r == CARD_RESULT_INSSPACE) return 5;
        if (r != CARD_RESULT_READY) return r == CARD_RESULT_NOCARD ? 1 : 4;
        const s32 a = card_call([&] { return CARDSetAttributes(card, file.fileNo, 0x0C); });
        // A successful create leaves the file open, so from here on each failure has to close it;
        // a failed create or open leaves nothing to close.
        if (a != CARD_RESULT_READY) {
            close_file(&file);
            return file_result(a);
        }
    } else {
        const s32 r = card_call([&] { return CARDOpen(card, name, &file); });
        if (r != CARD_RESULT_READY) return file_result(r);
    }
    s32 result = 0;
    const u32 block = (mc_data_buffer_size + MC_FILE_SIZE - 1) / MC_FILE_SIZE * MC_FILE_SIZE;
    // The first test keeps the block inside the staging buffer. The second catches a size so large
    // that rounding it up wrapped round to a smaller number.
    if (block > MC_IO_BUFFER_SIZE || mc_data_buffer_size > block) {
        result = 4;
    } else {
        // The buffer may still hold an earlier read, so it is cleared first and the padding behind
        // the image is written as zeros.
        std::memset(gc_memcard_io_buffer, 0, block);
        std::memcpy(gc_memcard_io_buffer, mc_data_buffer, mc_data_buffer_size);
        const s32 w = card_call([&] { return CARDWrite(&file, gc_memcard_io_buffer, s32(block), 0); });
        // The free counts are taken again after the write, so the caller gets what is left with
        // the save in place.
        if (w != CARD_RESULT_READY) result = file_result(w);
        else if (!update_memory_card_status(&file)) result = 4;
        else result = free_counts(card, free_blocks, free_files, true);
    }
    if (result) {
        close_file(&file);
        return result;
    }
    const s32 c = card_call([&] { return CARDClose(&file); });
    return c == CARD_RESULT_READY ? 0 : file_result(c);
}

} // namespace

s32 init_gc_memcard() {
    CARDInit();
    // With no card remembered, one already in a slot counts as newly inserted at the next
    // update_storage_status.
    last_card_state = 0;
    force_removals = 0;
    return g_init_result;
}

s32 load_from_memcard2(s32 card, s32 mode, const char* name, u8* dest, u32 size, u32* free_blocks,
                       u32* free_files) {
    if (!valid_card(card) || mode != 0 || !name || !dest || size < 4 || size > MC_IO_BUFFER_SIZE ||
        !free_blocks || !free_files)
        return 4;
    *free_blocks = *free_files = 0;
    if (s32 r = probe_step(card)) return r;
    if (s32 r = mount_step(card)) return r;
    // Counted before the open, so a missing file (result 2) still comes with the card's free
    // space.
    s32 result = free_counts(card, free_blocks, free_files, false);
    if (result == 0) {
        CARDFileInfo file;
        const s32 o = card_call([&] { return CARDOpen(card, name, &file); });
        if (o != CARD_RESULT_READY) {
            result = file_result(o);
        } else if ((result = read_file(card, &file, dest, size)) != 0) {
            close_file(&file);
        } else {
            const s32 c = card_call([&] { return CARDClose(&file); });
            if (c != CARD_RESULT_READY) result = c == CARD_RESULT_NOCARD ? 1 : 4;
        }
    }
    if (result == 0) {
        u8 sum[4];
        // The stored checksum is big-endian and covers everything but its own four bytes. By now
        // dest has been overwritten, so on result 6 the caller must not use its contents.
        os::ByteWriter(sum, 4).be32(mc_checksum(dest, size - 4));
        if (!compare_checksums(sum, dest + size - 4)) result = 6;
    }
    if (result) {
        unmount(card);
        return result;
    }
    return unmount_result(card);
}

s32 save_to_memcard2(s32 card, s32 mode, s32 create, const char* name, u8* image, u32 size,
                     u32* free_blocks, u32* free_files) {
    if (!valid_card(card) || mode != 0 || !name || !image || size < 4 || !free_blocks || !free_files)
        return 4;
    *free_files = 0;
    os::ByteWriter(image + size - 4, 4).be32(mc_checksum(image, size - 4));
    if (s32 r = probe_step(card)) return r;
    if (s32 r = mount_step(card)) return r;
    s32 result = free_counts(card, free_blocks, free_files, true);
    if (result == 0 && !create_memorycard_write_buffer(image, size)) result = 4;
    if (result == 0) result = write_file(card, create, name, free_blocks, free_files);
    // Runs after failures as well, and only once write_file is done, because that copies from
    // mc_data_buffer.
    unload_memorycard_write_buffer();
    if (result) {
        unmount(card);
        return result;
    }
    return unmount_result(card);
}

s32 gc_format_procedure(s32 card) {
    if (!valid_card(card)) return 0;
    mcard_msg_format_confirmation(card);
    if (msg_format_confirmation_answer != 1) return 0;
    // Each round probes and mounts afresh, so a card changed while the failure message was up is
    // examined again.
    for (;;) {
        set_writing_to_memcard(1);
        mcard_msg_formating(card);
        s32 mem = 0, sector = 0;
        if (card_call([&] { return CARDProbeEx(card, &mem, &sector); }) != CARD_RESULT_READY ||
            sector != s32(MC_IO_BUFFER_SIZE)) {
            set_writing_to_memcard(0);
            return 0;
        }
        const s32 m = mount_step(card);
        if (m != MOUNTED && m != 11 && m != 9) {
            set_writing_to_memcard(0);
            return 0;
        }
        if (card_call([&] { return CARDFormat(card); }) == CARD_RESULT_READY) break;
        unmount(card);
        mcard_msg_format_failed(card);
        if (msg_format_failed_answer != 1) return 0;
    }
    if (card_call([&] { return CARDUnmount(card); }) != CARD_RESULT_READY) {
        set_writing_to_memcard(0);
        return 0;
    }
    mcard_msg_format_successful(card);
    return 1;
}

s32 format_card_and_create_zrvx_file(s32 card) {
    s32 created = 0;
    if (gc_format_procedure(card)) {
        reset_storage_device_status_structure(card);
        storage_status[card].state = 2;
        created = create_new_velk_profile_file(card);
    }
    // Runs whether or not the format went through, since a refused or failed format has raised
    // messages too.
    mcard_msg_end();
    return created;
}

s32 gc_delete_file(s32 card, const char* name) {
    if (!valid_card(card) || !name) return 0;
    // The answer is 1 only if mount, delete and the final unmount all succeed.
    if (mount_step(card) == MOUNTED &&
        card_call([&] { return CARDDelete(card, name); }) == CARD_RESULT_READY)
        return card_call([&] { return CARDUnmount(card); }) == CARD_RESULT_READY ? 1 : 0;
    unmount(card);
    return 0;
}

void gc_quick_card_scan() {
    for (s32 card = 0; card < 2; ++card) {
        const u32 bit = 1u << card;
        // Clearing the seen bit here makes a quick swap visible. With cards in both slots (state
        // 3) and B pulled, state becomes 1 and force_removals 2; if a new card is in B by the next
        // update, it counts as inserted, and the old one is still removed.
        if ((last_card_state & bit) && !CARDProbe(card)) {
            force_removals |= bit;
            last_card_state &= ~bit;
        }
    }
}

s32 update_storage_status() {
    bool inserted[2] = {}, removed[2] = {};
    for (s32 card = 0; card < 2; ++card) {
        const u32 bit = 1u << card;
        s32 mem = 0, sector = 0;
        const s32 r = card_call([&] { return CARDProbeEx(card, &mem, &sector); });
        // A wrong device or a fatal error still means something is in the slot. Answers not named
        // here, such as a lasting busy, leave the seen bit as it was.
        if (r == CARD_RESULT_READY || r == CARD_RESULT_WRONGDEVICE || r == CARD_RESULT_FATAL_ERROR) {
            if (!(last_card_state & bit)) {
                last_card_state |= bit;
                inserted[card] = true;
            }
        } else if (r == CARD_RESULT_NOCARD && (last_card_state & bit)) {
            last_card_state &= ~bit;
            removed[card] = true;
        }
    }
    s32 handled = 0;
    bool timeout_restarted = false;
    for (s32 card = 0; card < 2; ++card) {
        const u32 bit = 1u << card;
        // Removal comes before insertion, so a swapped card's old state is gone before the new one
        // is taken in.
        if (removed[card] || (force_removals & bit)) {
            reset_ppwls_timeout();
            remove_mu(card);
            force_removals &= ~bit;
            handled = 1;
        }
        if (inserted[card]) {
            if (!timeout_restarted) reset_ppwls_timeout();
            timeout_restarted = true;
            insert_mu(card);
            handled = 1;
        }
    }
    return handled;
}

void gcmcard_test_set_init_result(s32 result) {
    g_init_result = result;
}

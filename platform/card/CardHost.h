#pragma once
// The memory cards on the PC: where they live, what the host may ask of them, and the test
// seams. The slots are the folders "card-a" and "card-b" under the cards folder (--cards DIR);
// a card's files are laid out in CardFormat.h. A folder appearing or going away is a card put
// in or taken out, seen by the next call that looks at the slot.
#include "platform/card/CARD.h"
#include "platform/card/CardFolder.h"

#include <string>

namespace card {

// One line for a log: what the slot holds ("no card", "a card of 4 Mbit, 8192-byte sectors,
// 59 of 59 blocks free", "an unformatted card", ...). Mounts nothing.
std::string describe_slot(s32 chan);

// A fresh formatted card in the folder (made if missing), as CARDFormat leaves one; false on a
// host error. For tests and for preparing cards by hand (a size or sector size no card has
// gives a header that reads as damaged). An empty folder is an unformatted card, which the
// game offers to format.
bool format_folder(const std::string& dir, u32 size_mbits = kDefaultSizeMbits,
                   u32 sector_size = kDefaultSectorSize, u32 encoding = kConsoleEncoding);

// Test seams. An injected result is answered by the call in place of its work (nothing else
// happens: no card is looked at, no output is written), for the next `times` calls of that
// kind on that slot, or for every one until cleared when times is 0. Injections queue up in
// the order given. CARDProbe answers an injected no card as 0 and anything else as 1.
enum class Call : u8 {
    probe,
    probe_ex,
    mount,
    check,
    unmount,
    format,
    free_blocks,
    open,
    create,
    close,
    read,
    write,
    erase,
    get_status,
    set_status,
    set_attributes,
    count_
};
void test_inject(s32 chan, Call call, s32 result, u32 times = 1);
// The sector size CARDProbeEx reports for the slot from now on (0: the card's own).
void test_set_sector_size(s32 chan, s32 bytes);
// Forgets the injections, the sector sizes and the before-rename hook, and unmounts both slots
// (without running detach callbacks).
void test_reset();

} // namespace card

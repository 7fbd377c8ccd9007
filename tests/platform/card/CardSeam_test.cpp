// Injected results reach the caller, per call and per slot.
#include "tests/platform/card/TempCards.h"

namespace {

using CardSeam = TempCards;
using card::Call;

// Makes one call of the kind on the slot (the card mounted with a file open) and gives its result.
s32 make_call(Call call, s32 chan, CARDFileInfo* info) {
    // Static because a mounted card keeps its work area until it is unmounted, which is long after
    // this function has returned.
    static u8 work[CARD_WORKAREA_SIZE];
    u8 buffer[512] = {};
    CARDStat stat{};
    s32 a = 0, b = 0;
    CARDFileInfo other;
    switch (call) {
    case Call::probe:
        // The quick probe answers only yes or no, so it is mapped to two results; an injected BUSY
        // therefore comes out as READY.
        return CARDProbe(chan) ? CARD_RESULT_READY : CARD_RESULT_NOCARD;
    case Call::probe_ex:
        return CARDProbeEx(chan, &a, &b);
    case Call::mount:
        return CARDMount(chan, work, nullptr);
    case Call::check:
        return CARDCheck(chan);
    case Call::unmount:
        return CARDUnmount(chan);
    case Call::format:
        return CARDFormat(chan);
    case Call::free_blocks:
        return CARDFreeBlocks(chan, &a, &b);
    case Call::open:
        return CARDOpen(chan, "ZRVX", &other);
    case Call::create:
        return CARDCreate(chan, "NEW", 8192, &other);
    case Call::close:
        return CARDClose(info);
    case Call::read:
        return CARDRead(info, buffer, 512, 0);
    case Call::write:
        return CARDWrite(info, buffer, 512, 0);
    case Call::erase:
        return CARDDelete(chan, "ZRVX");
    case Call::get_status:
        return CARDGetStatus(chan, info->fileNo, &stat);
    case Call::set_status:
        // Reads the present status first so that the set writes back what the file already has.
        // The result of this read is dropped, and only the set decides the answer.
        CARDGetStatus(chan, info->fileNo, &stat);
        return CARDSetStatus(chan, info->fileNo, &stat);
    case Call::set_attributes:
        return CARDSetAttributes(chan, info->fileNo, 0x0C);
    case Call::count_:
        // The end marker of the enum is no call; it drops out of the switch to the fatal error
        // below.
        break;
    }
    return CARD_RESULT_FATAL_ERROR;
}

// Goes through each slot, each kind of call and each of the 15 results: inject one result, see
// that the other slot does not get it, then take it from the slot it was meant for. Both cards are
// mounted with an open file before the first injection, because make_call needs them.
TEST_F(CardSeam, EveryInjectedResultReachesTheCaller) {
    const s32 results[] = {CARD_RESULT_BUSY,     CARD_RESULT_WRONGDEVICE, CARD_RESULT_NOCARD,
                           CARD_RESULT_NOFILE,   CARD_RESULT_IOERROR,     CARD_RESULT_BROKEN,
                           CARD_RESULT_EXIST,    CARD_RESULT_NOENT,       CARD_RESULT_INSSPACE,
                           CARD_RESULT_NOPERM,   CARD_RESULT_LIMIT,       CARD_RESULT_NAMETOOLONG,
                           CARD_RESULT_ENCODING, CARD_RESULT_CANCELED,    CARD_RESULT_FATAL_ERROR};
    // Indexed by slot number, so slots A and B have to be 0 and 1; 1 - chan below relies on the
    // same.
    CARDFileInfo infos[2];
    for (s32 chan : {CARD_SLOT_A, CARD_SLOT_B}) {
        insert_and_mount(chan);
        infos[chan] = make_file(chan, "ZRVX");
    }
    // Calls that can be repeated on a mounted card with an open file and answer READY each time,
    // because they change nothing on the card.
    const auto harmless = [](Call call) {
        return call == Call::probe || call == Call::probe_ex || call == Call::check ||
               call == Call::free_blocks || call == Call::open || call == Call::read ||
               call == Call::get_status;
    };
    for (s32 chan : {CARD_SLOT_A, CARD_SLOT_B}) {
        for (u8 k = 0; k < u8(Call::count_); ++k) {
            const Call call = Call(k);
            SCOPED_TRACE(testing::Message() << "slot " << chan << ", call " << int(k));
            for (const s32 result : results) {
                card::test_inject(chan, call, result);
                if (harmless(call)) {
                    // Asked while the injection is still pending: a result kept per call but not
                    // per slot would turn up here and be used up too early.
                    EXPECT_EQ(make_call(call, 1 - chan, &infos[1 - chan]), CARD_RESULT_READY)
                        << "the other slot is not touched";
                }
                // The quick probe only tells a card from none.
                const s32 want = call == Call::probe && result != CARD_RESULT_NOCARD
                                     ? CARD_RESULT_READY
                                     : result;
                EXPECT_EQ(make_call(call, chan, &infos[chan]), want) << result;
            }
            // Used up, and nothing happened: the call does its work again.
            if (harmless(call) || call == Call::mount || call == Call::write ||
                call == Call::set_status || call == Call::set_attributes) {
                // Unmount, format, create, close and erase are left out, since really carrying
                // them out would take away the mount or the file, or add a file, and so spoil the
                // later rounds.
                EXPECT_EQ(make_call(call, chan, &infos[chan]), CARD_RESULT_READY);
            }
        }
    }
}

TEST_F(CardSeam, BusyNTimesThenTheRealAnswerAndStandingResults) {
    insert_and_mount(CARD_SLOT_A);
    card::test_inject(CARD_SLOT_A, Call::probe_ex, CARD_RESULT_BUSY, 3);
    // Queued behind the three BUSY answers instead of replacing them, so probes one to three give
    // BUSY, the fourth WRONGDEVICE and the fifth the real answer.
    card::test_inject(CARD_SLOT_A, Call::probe_ex, CARD_RESULT_WRONGDEVICE, 1);
    s32 mem = 0, sector = 0;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, &mem, &sector), CARD_RESULT_BUSY);
    EXPECT_EQ(mem, 0) << "an injected answer writes nothing";
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, &mem, &sector), CARD_RESULT_WRONGDEVICE);
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, &mem, &sector), CARD_RESULT_READY);
    EXPECT_EQ(sector, 8192);

    // Another sector size, reported from now on.
    card::test_set_sector_size(CARD_SLOT_A, 16384);
    for (int i = 0; i < 2; ++i) {
        // Unlike an injected result, the sector size is not used up by a call, hence the second
        // round.
        EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, &mem, &sector), CARD_RESULT_READY);
        EXPECT_EQ(sector, 16384);
    }
    // Zero takes the override away, and the card's own 8192 bytes are reported again.
    card::test_set_sector_size(CARD_SLOT_A, 0);
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, &mem, &sector), CARD_RESULT_READY);
    EXPECT_EQ(sector, 8192);

    // times 0: every call until the seam is reset; the card stays as it was.
    card::test_inject(CARD_SLOT_A, Call::free_blocks, CARD_RESULT_IOERROR, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CARDFreeBlocks(CARD_SLOT_A, &mem, &sector), CARD_RESULT_IOERROR);
    // Without a count the result is given for one call.
    card::test_inject(CARD_SLOT_A, Call::create, CARD_RESULT_INSSPACE);
    CARDFileInfo info;
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, "ZRVX", 8192, &info), CARD_RESULT_INSSPACE);
    // No result is queued for open, so this asks the real card.
    EXPECT_EQ(CARDOpen(CARD_SLOT_A, "ZRVX", &info), CARD_RESULT_NOFILE) << "nothing was created";
    // Ends the standing IOERROR but keeps the cards folder: the same slot mounts again without a
    // new set_root.
    card::test_reset();
    EXPECT_EQ(CARDMount(CARD_SLOT_A, work_, nullptr), CARD_RESULT_READY);
    EXPECT_EQ(CARDFreeBlocks(CARD_SLOT_A, &mem, &sector), CARD_RESULT_READY);
}

} // namespace

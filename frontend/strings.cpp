#include "frontend/strings.h"

namespace {

constexpr s32 kRows = 181;

// Only the controller-removed message is filled in so far, in English; the other rows read
// as row 0 until the front end's table is complete.
const char* const kRemovedMessage[] = {
    "CONTROLLER REMOVED", "PLEASE RECONNECT", "THE CONTROLLER", "IN CONTROLLER",
    "SOCKET %d AND",      "PRESS START TO",   "CONTINUE"};
constexpr s32 kRemovedFirst = 36;

} // namespace

const char* get_string(s32 id) {
    if (id < 0 || id >= kRows) id = 0;
    if (id >= kRemovedFirst && id < kRemovedFirst + 7) return kRemovedMessage[id - kRemovedFirst];
    return " ";
}

/*
 * Forwards drive start-up, disc presence and drive state to the dvd layer.
 */
#include "platform/dvd/DVD.h"

#include "platform/dvd/DvdDrive.h"

void DVDInit() { dvd::drive_init(); }
BOOL DVDCheckDisk() { return dvd::drive_has_disc() ? TRUE : FALSE; }
s32 DVDGetDriveStatus() { return dvd::drive_status(); }

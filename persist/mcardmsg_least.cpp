/*
 * Lets callers close a message although none is ever open.
 */
#include "persist/mcardmsg_least.h"

void mcard_msg_end() {}

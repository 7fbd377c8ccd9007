#pragma once
// Least form of closing the active memory-card message, until the message window is built: no
// message is ever open here.
void mcard_msg_end();

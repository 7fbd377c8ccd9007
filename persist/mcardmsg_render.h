#pragma once
// Least form of the memory-card message list's drawing, until the message windows bring theirs.

// When the list is not empty: z test and write off, its screen objects in one 2D batch, then its
// text objects.
void render_msg_objs();

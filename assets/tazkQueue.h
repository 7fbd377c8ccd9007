#pragma once
// The priority queue of file commands: larger priority first, first come first served among
// equals, the head never overtaken.
#include "assets/tazkFile.h"

tazkQueue* tazkQueueNew();
tazkQueue* tazkQueueGetCurrent();
void tazkQueueSetCurrent(tazkQueue* queue);
s32 tazkQueueAdd(tazkFileCommand* command, s32 priority);
tazkFileCommand* tazkQueueRemoveFirst();
// Unlinks the command wherever it stands; 0 when it is not in the current queue.
s32 tazkQueueRemove(tazkFileCommand* command);

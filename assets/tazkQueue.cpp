/*
 * Keeps pending file commands in a doubly linked list ordered by priority. Adding and removing
 * work on one shared current queue, which must be set beforehand, and the links change only with
 * interrupts off, since the disc completion callback removes commands as well.
 */
#include "assets/tazkQueue.h"

#include "kernel/gcutils.h"
#include "platform/dvd/DVD.h"
#include "assets/tazkPools.h"

namespace {
tazkQueue* current_queue = nullptr;

// The caller must have interrupts off and know that c is in q.
void unlink(tazkQueue* q, tazkFileCommand* c) {
  if (c->prev) c->prev->next = c->next;
  else q->head = c->next;
  if (c->next) c->next->prev = c->prev;
  else q->tail = c->prev;
  c->prev = c->next = nullptr;
  if (q->count) --q->count;
}
}  // namespace

tazkQueue* tazkQueueNew() { return tazkQueueAlloc(); }

tazkQueue* tazkQueueGetCurrent() { return current_queue; }

void tazkQueueSetCurrent(tazkQueue* queue) { current_queue = queue; }

s32 tazkQueueAdd(tazkFileCommand* command, s32 priority) {
  tazkQueue* q = current_queue;
  if (!q || !command) return -1;
  disableIRQ();
  ++q->count;
  command->priority = priority;
  command->prev = command->next = nullptr;
  if (!q->head) {
    q->head = q->tail = command;
  } else {
    // The search starts behind the head. With priorities 1, 5, 3 queued, a new 5 passes the first
    // 5 and stops at 3, giving 1, 5, 5, 3.
    tazkFileCommand* at = q->head->next;
    while (at && at->priority >= priority) at = at->next;
    if (at) {
      command->prev = at->prev;
      command->next = at;
      at->prev->next = command;
      at->prev = command;
    } else {
      command->prev = q->tail;
      q->tail->next = command;
      q->tail = command;
    }
  }
  enableIRQ();
  return 0;
}

tazkFileCommand* tazkQueueRemoveFirst() {
  tazkQueue* q = current_queue;
  if (!q || !q->head) return nullptr;
  disableIRQ();
  tazkFileCommand* c = q->head;
  unlink(q, c);
  enableIRQ();
  return c;
}

s32 tazkQueueRemove(tazkFileCommand* command) {
  tazkQueue* q = current_queue;
  if (!q || !command) return 0;
  disableIRQ();
  // unlink does not check its argument, so membership is established first.
  tazkFileCommand* at = q->head;
  while (at && at != command) at = at->next;
  if (at) unlink(q, at);
  enableIRQ();
  return at ? 1 : 0;
}

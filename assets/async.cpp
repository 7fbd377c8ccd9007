/*
 * Serves queued file reads one at a time, moving forward when async_run or
 * async_wait_for_completion is called. async_open only records a name and mode; the file itself is
 * opened when a read for that handle reaches the head of the ring. restart_queue issues the head
 * request's first command, keep_async_running collects a finished command and issues the next, and
 * complete_request reports the result, removes the request and starts its successor. async_init
 * must come first, since it resets the pools, the ring and the error handler these steps share. A
 * nonzero value from the error handler is kept in async_paused_due_to_error and stops async_run.
 */
#include "assets/async.h"

#include "kernel/gcutils.h"

#include "assets/tazkPlatform.h"

#include <cstring>

// Row order matters: message_row returns indexes into this table. A row holds one message in
// English, Spanish, German, French, Italian and English again. Some literals are split after a hex
// escape because the next letter is itself a hex digit: "\xF1ado" would swallow the "ad" into the
// escape.
const lang_string_row disc_error_string_table[9] = {
    // row 0
    {{
        "There's a problem with the disc you're using.\n\n       It may be dirty or damaged.",
        "Hay un problema con el disco en uso.\n\n        Puede estar sucio o da\xF1" "ado.",
        "Es gibt ein Problem mit der von Ihnen verwendeten Disc.\n\n       Sie ist m\xF6glicherweise schmutzig oder besch\xE4" "digt.",
        "Le disque utilis\xE9 pr\xE9sente une anomalie.\n\n       Il est peut-\xEAtre sale ou endommag\xE9.",
        "Il disco in uso ha qualche problema.\n\n       Potrebbe essere sporco o danneggiato.",
        "There's a problem with the disc you're using.\n\n       It may be dirty or damaged.",
    }},
    // row 1
    {{
        "The Disc Cover is open. If you want\nto continue the game, please close the\nDisc Cover.",
        "La tapa est\xE1 abierta. Si quieres\ncontinuar jugando, cierra la\ntapa.",
        "Der Disc-Deckel ist geoeffnet. Wenn Sie mit\ndem Spiel fortfahren wollen, schliessen Sie\nden Disc-Deckel.",
        "Le couvercle est ouvert. Si vous souhaitez\ncontinuer la partie, veuillez fermer le\ncouvercle.",
        "Il Coperchio disco \xE8 aperto. Se vuoi\ncontinuare il gioco, chiudi il\nCoperchio disco.",
        "The Disc Cover is open. If you want\nto continue the game, please close the\nDisc Cover.",
    }},
    // row 2
    {{
        "The Game Disc could not be read. Please\nread the Nintendo GameCubeTM Instruction\nBooklet for more information.",
        "No puede leerse el disco.\nLee el manual de instrucciones de\nNintendo GameCubeTM para m\xE1s informaci\xF3n.",
        "Die Game-Disc konnte nicht gelesen werden.\nBitte lesen Sie die Nintendo GamecubeTM-\nBedienungsanleitung f\xFCr weitere Informationen.",
        "Imposs. de lire le disque de jeu. Veuillez lire\nle manuel d'instructions Nintendo GameCubeTM\npour plus de renseignements.",
        "Disco di gioco non leggibile.Consulta il\nlibretto di istruzioni del Nintendo GameCubeTM\nper ulteriori informazioni.",
        "The Game Disc could not be read. Please\nread the Nintendo GameCubeTM Instruction\nBooklet for more information.",
    }},
    // row 3
    {{
        "Please insert the Draventh\nVellmire Game Disc.",
        "Inserta el Draventh\nVellmire disco del juego.",
        "Bitte legen Sie die Draventh\nVellmire Game-Disc ein.",
        "Veuillez ins\xE9rer le Draventh\nVellmire disque de jeu.",
        "Inserisci il Draventh\nVellmire Disco di gioco.",
        "Please insert the Draventh\nVellmire Game Disc.",
    }},
    // row 4
    {{
        "This is not the Draventh Vellmire\nGame Disc. Please insert the Draventh\nVellmire Game Disc.",
        "\xC9ste no es el Draventh Vellmire\ndisco del juego. Inserta el Draventh\nVellmire disco del juego.",
        "Das ist nicht die Draventh Vellmire\nGame-Disc. Bitte legen Sie die Draventh\nVellmire Game-Disc ein.",
        "Ceci n'est pas le Draventh Vellmire\ndisque du jeu. Veuillez ins\xE9rer le Draventh\nVellmire disque du jeu.",
        "Questo non \xE8 il Draventh Vellmire\nDisco di gioco. Inserisci il Draventh\nVellmire Disco di gioco.",
        "This is not the Draventh Vellmire\nGame Disc. Please insert the Draventh\nVellmire Game Disc.",
    }},
    // row 5
    {{
        "An error has occurred. Turn the power off\nand refer to the Nintendo GameCubeTM\nInstruction Booklet for more information.",
        "Se ha producido un error. Apaga la consola\ny consulta el manual de instrucciones de\nNintendo GameCubeTM para m\xE1s informaci\xF3n.",
        "Ein Fehler ist aufgetreten. Schalten Sie\nden Strom aus und lesen Sie die\nNintendo GamecubeTM-Bedienungsanleitung\nf\xFCr weitere Informationen.",
        "Une erreur est survenue. Veuillez \xE9teindre\nla console et vous r\xE9" "f\xE9rer au manuel\nd'instructions Nintendo GameCubeTM pour plus\nde renseignements.",
        "Si \xE8 verificato un errore. Spegni la console\ne consulta il libretto di istruzioni del\nNintendo GameCubeTM per ulteriori informazioni.",
        "An error has occurred. Turn the power off\nand refer to the Nintendo GameCubeTM\nInstruction Booklet for more information.",
    }},
    // row 6
    {{
        "An error has occurred. Please turn the power\noff and refer to the Nintendo GameCubeTM\nInstruction Booklet for more information.",
        "Se ha producido un error. Apaga la consola\ny consulta el manual de instrucciones de\nNintendo GameCubeTM para m\xE1s informaci\xF3n.",
        "Ein Fehler ist aufgetreten. Schalten Sie\nden Strom aus und lesen Sie die\nNintendo GamecubeTM-Bedienungsanleitung\nf\xFCr weitere Informationen.",
        "Une erreur est survenue. Veuillez \xE9teindre\nla console et vous r\xE9" "f\xE9rer au manuel\nd'instructions Nintendo GameCubeTM pour plus\nde renseignements.",
        "Si \xE8 verificato un errore. Spegni la console\ne consulta il libretto di istruzioni del\nNintendo GameCubeTM per ulteriori informazioni.",
        "An error has occurred. Please turn the power\noff and refer to the Nintendo GameCubeTM\nInstruction Booklet for more information.",
    }},
    // row 7
    {{
        "An error has occurred.Turn the power off\nand refer to the Nintendo GameCubeTM\nInstruction Booklet for more information.",
        "Se ha producido un error.Apaga la consola\ny consulta el manual de instrucciones de\nNintendo GameCubeTM para m\xE1s informaci\xF3n.",
        "Ein Fehler ist aufgetreten.Schalten Sie den Strom aus\nund lesen Sie die Nintendo GamecubeTM-\nBedienungsanleitung f\xFCr weitere Informationen.",
        "Une erreur est survenue.\xC9teignez la console\net r\xE9" "f\xE9rez-vous au manuel d'instructions\nNintendo GameCubeTM pour plus de renseignements.",
        "Si \xE8 verificato un errore.Spegni la console\ne consulta il libretto di istruzioni del\nNintendo GameCubeTM per ulteriori informazioni.",
        "An error has occurred.Turn the power off\nand refer to the Nintendo GameCubeTM\nInstruction Booklet for more information.",
    }},
    // row 8
    {{
        "Unidentifiable Disk Error.",
        "Error de disco no identificado.",
        "Nichtidentifizierbarer CD-Fehler.",
        "Erreur de disque non identifiable.",
        "Errore Disco non identificabile.",
        "Unidentifiable Disk Error.",
    }},
};

// Set at the end of async_init; it stops a second call from wiping pools and a ring that are in
// use.
u32 async_loader_initialized = 0;
// The last value the error handler returned. While it is nonzero async_run returns before it ticks
// the file library.
s32 async_paused_due_to_error = 0;

namespace {

// A fixed set of slots handed out by address, so a pointer stays good until its slot is released
// and nothing is allocated while the game runs.
template <class T>
struct async_pool {
  u32 count = ASYNC_POOL_SIZE;
  u32 free_count = ASYNC_POOL_SIZE;
  T elements[ASYNC_POOL_SIZE];
  u32 element_size = sizeof(T);
  u8 used[ASYNC_POOL_SIZE];

  // Resets only the bookkeeping. Old element contents stay, because take clears a slot as it hands
  // it out.
  void init() {
    free_count = count;
    std::memset(used, 0, sizeof used);
  }

  // Takes the lowest free slot, or returns null once all 40 are in use.
  T* take() {
    for (u32 i = 0; i < count; ++i)
      if (!used[i]) {
        used[i] = 1;
        --free_count;
        // Callers rely on the zeros: a new request is in ASYNC_STATE_NEW with no command and no
        // flags, and a new handle has no file and an unknown size.
        std::memset(static_cast<void*>(&elements[i]), 0, sizeof(T));
        return &elements[i];
      }
    return nullptr;
  }

  // Turns the address back into a slot index, ignoring a pointer that is not the start of a used
  // slot. An offset of 2 * element_size gives slot 2; an offset of element_size + 4 leaves a
  // remainder and is ignored.
  void release(T* p) {
    const u8* base = reinterpret_cast<const u8*>(elements);
    const u8* at = reinterpret_cast<const u8*>(p);
    if (at < base || at >= base + count * element_size) return;
    std::size_t off = static_cast<std::size_t>(at - base);
    if (off % element_size) return;
    u32 i = static_cast<u32>(off / element_size);
    // A repeated release would otherwise raise free_count twice for one slot.
    if (!used[i]) return;
    used[i] = 0;
    ++free_count;
  }
};

// count tells a full ring from an empty one, since read_index equals write_index in both cases.
struct async_ring {
  async_request* slots[ASYNC_POOL_SIZE];
  u32 count;
  u32 write_index;
  u32 read_index;
};

async_pool<async_request> async_request_pool;
async_pool<async_handle> async_handle_pool;
async_ring async_request_queue;
u32 async_chunksize = 32768;

// Returning 0 means a disc error does not pause the queue while no real handler is installed.
s32 dummy_error_handler(s32, const char*) { return 0; }
// Kept non-null by async_set_error_handler, so handle_potential_error calls it without a test.
async_error_handler_fn async_error_handler = dummy_error_handler;

struct error_map_entry {
  s32 status;
  s32 code;
};
// Pairs of drive status and error code. A status not listed here is reported as code 1.
constexpr error_map_entry error_map[5] = {{-1, 2}, {4, 4}, {5, 6}, {6, 5}, {11, 3}};

// Picks the table row for a code. The numbering differs from the codes: code 6, for example,
// selects row 1, the open cover message.
s32 message_row(s32 code) {
  switch (code) {
    case 1: return 6;
    case 2: return 5;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 1;
    default: return 7;
  }
}

// Appends at the write end, which wraps from slot 39 to slot 0. A full ring is left unchanged and
// gives false.
bool ring_add(async_request* r) {
  async_ring& q = async_request_queue;
  if (q.count == ASYNC_POOL_SIZE) return false;
  q.slots[q.write_index] = r;
  q.write_index = (q.write_index + 1) % ASYNC_POOL_SIZE;
  ++q.count;
  return true;
}

// Leaves the old pointer in its slot; only count and read_index say which entries are live.
void ring_remove_oldest() {
  async_ring& q = async_request_queue;
  if (!q.count) return;
  q.read_index = (q.read_index + 1) % ASYNC_POOL_SIZE;
  --q.count;
}

async_request* current() {
  const async_ring& q = async_request_queue;
  return q.count ? q.slots[q.read_index] : nullptr;
}

// Fits handle_potential_error to the callback's signature. The return value can be dropped because
// the pause value is also stored globally.
void tick_callback() { handle_potential_error(); }

// A handle whose file was not opened has nothing to close but still gives back its slot. The
// handle must not be used afterwards.
void close_file(async_handle* h) {
  if (h->file) tazkClose(h->file);
  h->file = nullptr;
  async_handle_pool.release(h);
}

// Reads the next piece behind what has already arrived. A request of 70000 bytes is read as 32768,
// 32768 and 4464. bytes_done must not be negative here.
void queue_chunk(async_request* r) {
  const u32 left = r->length - static_cast<u32>(r->bytes_done);
  r->chunk = left < async_chunksize ? left : async_chunksize;
  r->command = tazkReadAsync(r->dest + r->bytes_done, r->chunk, 1, r->handle->file,
                             TAZK_PRIORITY_GAME, nullptr, 0);
  r->state = ASYNC_STATE_READING;
}

// Does something only for a head request still in ASYNC_STATE_NEW, so it can be called at any time
// without issuing a command twice. A handle opened by an earlier read skips straight to the seek.
void restart_queue() {
  async_request* r = current();
  if (!r || r->state != ASYNC_STATE_NEW) return;
  if (r->handle->file) {
    r->state = ASYNC_STATE_SEEKING;
    r->command = tazkSeekAsync(r->handle->file, static_cast<s32>(r->offset), 0,
                               TAZK_PRIORITY_GAME, nullptr, 0);
  } else {
    r->state = ASYNC_STATE_OPENING;
    r->command = tazkOpenAsync(r->handle->name, r->handle->mode, nullptr, 0);
  }
}

// The order counts. State and result are set first so the callback sees a finished request, and
// the handle is closed after the callback so the callback can still use it.
void complete_request(async_request* r, s32 result) {
  r->state = ASYNC_STATE_DONE;
  r->result = result;
  if (r->callback) r->callback(r, result);
  if (r->flags & ASYNC_CLOSE_WHEN_DONE) close_file(r->handle);
  // The finished request has to leave the ring before restart_queue looks at the head, or the next
  // request would not start.
  if (current() == r) ring_remove_oldest();
  restart_queue();
}

// Decides what follows a read. For a length of 40000, a first delivery of 32768 queues 7232 more,
// and when those arrive bytes_done equals length and the request succeeds. Fewer bytes than the
// chunk asked for end it as a short read, with bytes_done telling how far it got.
void complete_partial_read(async_request* r, s32 delivered) {
  if (delivered == -1) {
    r->bytes_done = -1;
    complete_request(r, ASYNC_READ_FAILED);
    return;
  }
  r->bytes_done += delivered;
  if (static_cast<u32>(delivered) != r->chunk) complete_request(r, ASYNC_SHORT_READ);
  else if (static_cast<u32>(r->bytes_done) == r->length) complete_request(r, ASYNC_OK);
  else queue_chunk(r);
}

// Takes at most one finished command per call, then either issues the next command for the request
// or completes it.
void keep_async_running() {
  async_request* r = current();
  if (!r) return;
  restart_queue();
  // The file library returned no command when the last step was issued. Ending the request keeps
  // it from blocking those behind it.
  if (!r->command) {
    complete_request(r, ASYNC_NO_COMMAND);
    return;
  }
  if (!tazkCheckQ(r->command)) return;
  // Copied because the command goes back to the library on the next line, while its file and
  // operand1 are still needed below.
  const tazkFileCommand done = *r->command;
  tazkFreeQ(r->command);
  r->command = nullptr;
  bool failed = false;
  // Failure shows in a different place for each kind of command: no file after an open, a nonzero
  // operand1 after a seek, a lastResult of -1 after a read.
  switch (r->state) {
    case ASYNC_STATE_OPENING: failed = done.file == nullptr; break;
    case ASYNC_STATE_SEEKING: failed = done.operand1 != 0; break;
    case ASYNC_STATE_READING: failed = !done.file || done.file->lastResult == -1; break;
    default: break;
  }
  // The disc status is looked at only after a failure. If the handler asks for a pause, the step
  // ends with the request still at the head and no result reported.
  if (failed && handle_potential_error()) return;
  // Stored before the cancel test, so a file opened for a cancelled request still belongs to its
  // handle and gets closed with it.
  if (r->state == ASYNC_STATE_OPENING) r->handle->file = done.file;
  // A cancel takes effect here, once the command in flight has finished, so no read is still
  // writing to dest when the callback runs.
  if (r->flags & ASYNC_CANCEL_REQUESTED) {
    complete_request(r, ASYNC_CANCELLED);
    return;
  }
  switch (r->state) {
    case ASYNC_STATE_OPENING:
      if (failed) {
        complete_request(r, ASYNC_OPEN_FAILED);
      } else {
        r->state = ASYNC_STATE_SEEKING;
        r->command = tazkSeekAsync(r->handle->file, static_cast<s32>(r->offset), 0,
                                   TAZK_PRIORITY_GAME, nullptr, 0);
      }
      break;
    case ASYNC_STATE_SEEKING:
      if (failed) complete_request(r, ASYNC_SEEK_FAILED);
      else queue_chunk(r);
      break;
    case ASYNC_STATE_READING:
      complete_partial_read(r, done.file ? done.file->lastResult : -1);
      break;
    default: break;
  }
}

// Searches from the newest entry back. Adding ASYNC_POOL_SIZE keeps the unsigned index from
// wrapping below zero: with write_index 0 and k 0 it gives slot 39.
async_request* find_last_request_for_file(const async_handle* h) {
  const async_ring& q = async_request_queue;
  for (u32 k = 0; k < q.count; ++k) {
    u32 i = (q.write_index + ASYNC_POOL_SIZE - 1 - k) % ASYNC_POOL_SIZE;
    if (q.slots[i]->handle == h) return q.slots[i];
  }
  return nullptr;
}

// Copies text that fits; one that does not is stored empty and so names no file.
void copy_text(char* out, const char* text, std::size_t size) {
  out[0] = 0;
  if (!text) return;
  std::size_t n = std::strlen(text);
  // The test leaves room for the terminator copied with the text: a two-character mode fits the
  // 3-byte field, a three-character one is stored empty.
  if (n < size) std::memcpy(out, text, n + 1);
}

}  // namespace

// Installs the dummy handler, so a real one must be set after this call to last.
void async_init() {
  if (async_loader_initialized) return;
  async_request_pool.init();
  async_handle_pool.init();
  async_request_queue = {};
  async_chunksize = 32768;
  async_error_handler = dummy_error_handler;
  async_paused_due_to_error = 0;
  tazkSetTickErrorCallback(tick_callback);
  async_loader_initialized = 1;
}

void async_set_error_handler(async_error_handler_fn handler) {
  async_error_handler = handler ? handler : dummy_error_handler;
}

// Does not touch the disc, so a non-null handle says nothing about whether the file exists. Null
// means the handle pool is used up.
async_handle* async_open(const char* name, const char* mode) {
  async_handle* h = async_handle_pool.take();
  if (!h) return nullptr;
  copy_text(h->name, name, ASYNC_NAME_SIZE);
  copy_text(h->mode, mode, ASYNC_MODE_SIZE);
  return h;
}

// The caller keeps the request and gives it back with async_free_request. dest must stay valid
// until the request is done. Null means no handle or no free slot; the callback is not called
// then.
async_request* async_read(async_handle* handle, u32 offset, void* dest, u32 length,
                          async_callback callback) {
  if (!handle) return nullptr;
  async_request* r = async_request_pool.take();
  if (!r) return nullptr;
  r->handle = handle;
  r->offset = offset;
  r->dest = static_cast<u8*>(dest);
  r->length = length;
  r->callback = callback;
  if (length == 0) {
    // Completed here, never in the ring: the ring's oldest entry is the request being served.
    r->state = ASYNC_STATE_DONE;
    r->result = ASYNC_OK;
    // Runs before async_read returns, so the callback cannot count on the caller having stored the
    // request pointer.
    if (callback) callback(r, ASYNC_OK);
    return r;
  }
  if (!ring_add(r)) {
    async_request_pool.release(r);
    return nullptr;
  }
  // Starts the request at once if it is alone in the ring; otherwise the head is already under way
  // and this does nothing.
  restart_queue();
  return r;
}

s32 async_request_is_finished(const async_request* r) {
  return r && r->state == ASYNC_STATE_DONE ? 1 : 0;
}

// Drives the whole queue, so requests ahead of this one finish first and their callbacks run
// inside this call.
void async_wait_for_completion(async_request* r) {
  if (!r) return;
  while (r->state != ASYNC_STATE_DONE) {
    handle_reset_switch();
    tazkTick();
    keep_async_running();
  }
}

// An unfinished request is left alone, because the ring still points at its slot and a new request
// could be placed there.
void async_free_request(async_request* r) {
  if (r && r->state == ASYNC_STATE_DONE) async_request_pool.release(r);
}

// Only sets a flag. A request waiting behind others keeps its place until its turn comes and its
// first command ends, then finishes with ASYNC_CANCELLED.
void async_cancel(async_request* r) {
  if (r) r->flags |= ASYNC_CANCEL_REQUESTED;
}

// With reads still queued, the newest one is told to close the file, so all of them are served
// first. The caller gives up the handle either way.
void async_close(async_handle* h) {
  if (!h) return;
  if (async_request* r = find_last_request_for_file(h)) r->flags |= ASYNC_CLOSE_WHEN_DONE;
  else close_file(h);
}

async_request* async_get_current_request() { return current(); }

// Finds the size by seeking to the end and asking for the position, then keeps it in the handle. A
// size of 0 is not remembered, because 0 there means unknown. Returns -1 without a handle or when
// the file cannot be opened.
s32 async_get_size_blocking(async_handle* h) {
  if (!h) return -1;
  if (h->size) return static_cast<s32>(h->size);
  tazkFile* file = h->file;
  const bool opened_here = !file;
  if (opened_here) {
    file = tazk_open_blocking(h->name, h->mode);
    if (!file) return -1;
  }
  s32 position = tazkTell(file);
  tazkSeek(file, 0, 2);
  s32 size = tazkTell(file);
  // Puts back the position of a file the handle already had open.
  tazkSeek(file, position, 0);
  if (opened_here) tazkClose(file);
  if (size > 0) h->size = static_cast<u32>(size);
  return size;
}

// The pause flag is tested again after the tick, since the error handling in between may have set
// it.
void async_run() {
  if (async_paused_due_to_error) return;
  if (tazkTick()) handle_potential_error();
  if (!async_paused_due_to_error) keep_async_running();
}

// Goes from drive status to code to message: status 11 gives code 3, which selects row 2. A status
// of 0 returns 0 and leaves the stored pause value as it was.
s32 handle_potential_error() {
  const s32 status = tazkGetDiscErrorStatus();
  if (status == 0) return 0;
  s32 code = 1;
  for (const error_map_entry& e : error_map)
    if (e.status == status) code = e.code;
  const char* text = get_string_ext(disc_error_string_table, 9, message_row(code));
  async_paused_due_to_error = async_error_handler(code, text);
  return async_paused_due_to_error;
}

tazkFile* tazk_open_blocking(const char* name, const char* mode) {
  tazkFileCommand* c = tazkOpenAsync(name, mode, nullptr, 0);
  if (!c) return nullptr;
  while (!tazkCheckQ(c)) {
    if (async_paused_due_to_error) continue;
    if (tazkTick()) handle_potential_error();
  }
  // Read before the command is freed. The caller owns the file and closes it.
  tazkFile* file = c->file;
  tazkFreeQ(c);
  return file;
}

/*
 * Keeps trees of frames, each with a matrix relative to its parent (modelling) and a world matrix
 * (ltm) that is worked out lazily. A change flags the frame's subtree and puts its root on the
 * g_dirty list; RwFrameGetLTM then syncs one hierarchy on demand, and _rwFrameSyncDirty syncs all
 * that are listed. Each frame stores its root, so relinking a subtree has to rewrite that pointer
 * throughout. Frame lists flatten a hierarchy, parents before children, for reading and writing
 * streams. Code that writes a modelling matrix directly must call RwFrameUpdateObjects afterwards.
 */
#include "platform/kit3d/RwFrame.h"

#include "platform/kit3d/RwStream.h"
#include "platform/kit3d/StreamFormat.h"
#include "platform/os/ByteCursor.h"

#include <cstring>
#include <vector>

namespace kit {
// The extern gives this const external linkage, which it would otherwise lack.
extern const RwInt32 kFrameSize = sizeof(RwFrame);
}

namespace {

// A circular list whose head points to itself is empty. It links roots only, through their
// inDirtyListLink.
RwLinkList g_dirty = {{&g_dirty.link, &g_dirty.link}};

void mark_root_dirty(RwFrame* root) {
    // The flag doubles as the mark of being on the list, so a root is linked once however many of
    // its frames change.
    if (!(root->object.privateFlags & rwFRAMEPRIVATEHIERARCHYSYNCLTM)) {
        root->object.privateFlags |= rwFRAMEPRIVATEHIERARCHYSYNCLTM | rwFRAMEPRIVATEHIERARCHYSYNCOBJ;
        rwLinkListAddLLLink(&g_dirty, &root->inDirtyListLink);
    }
}

// Undoes mark_root_dirty: list link and flags go together, or a later change would find the flag
// set and never list the root again. It is also called for frames that aren't listed.
void unmark_root(RwFrame* frame) {
    rwLinkListRemoveLLLink(&frame->inDirtyListLink);
    frame->object.privateFlags &= ~(rwFRAMEPRIVATEHIERARCHYSYNCLTM | rwFRAMEPRIVATEHIERARCHYSYNCOBJ);
}

// Sets the root of the subtree at frame.
void set_root(RwFrame* frame, RwFrame* root) {
    // An explicit stack instead of recursion, so a deep hierarchy can't exhaust the call stack.
    std::vector<RwFrame*> todo{frame};
    while (!todo.empty()) {
        RwFrame* f = todo.back();
        todo.pop_back();
        f->root = root;
        for (RwFrame* c = f->child; c; c = c->next) todo.push_back(c);
    }
}

// Recomputes the stale world matrices of one hierarchy. A frame is popped before its children are
// pushed, so the parent's ltm is final when a child multiplies by it.
void sync_hierarchy(RwFrame* root) {
    struct Item {
        RwFrame* frame;
        bool forced;
    };
    std::vector<Item> todo{{root, false}};
    while (!todo.empty()) {
        Item it = todo.back();
        todo.pop_back();
        RwFrame* f = it.frame;
        // Stale if flagged itself or below a frame that was. With only a grandchild flagged, the
        // root and child keep their ltm, and the grandchild and all below it are redone.
        bool stale = it.forced || (f->object.privateFlags & rwFRAMEPRIVATESUBTREESYNCLTM);
        if (stale) {
            RwFrame* parent = rwObjectGetParent(f);
            if (parent)
                RwMatrixMultiply(&f->ltm, &f->modelling, &parent->ltm);
            else
                f->ltm = f->modelling;
        }
        f->object.privateFlags &= ~(rwFRAMEPRIVATESUBTREESYNCLTM | rwFRAMEPRIVATESUBTREESYNCOBJ);
        for (RwFrame* c = f->child; c; c = c->next) todo.push_back({c, stale});
    }
    // Takes the root off the dirty list, which is what lets the loop in _rwFrameSyncDirty end.
    unmark_root(root);
}

// Unlinks the frame from its parent's singly linked child list. The root pointers of its subtree
// still name the old root, so callers that keep the subtree have to follow with set_root.
void detach_from_parent(RwFrame* child) {
    RwFrame* parent = rwObjectGetParent(child);
    if (!parent) return;
    RwFrame** link = &parent->child;
    while (*link && *link != child) link = &(*link)->next;
    // Works for the first child too, since link then points at parent->child itself.
    if (*link) *link = child->next;
    child->next = nullptr;
    child->object.parent = nullptr;
}

// Frees one frame without looking at its children or parent; callers deal with those first.
void destroy_one(RwFrame* frame) {
    // Objects placed by the frame lose it.
    RwLLLink* term = rwLinkListGetTerminator(&frame->objectList);
    // The next link is saved because the current one is nulled. The objects themselves live on,
    // without a parent frame.
    for (RwLLLink* l = rwLinkListGetFirstLLLink(&frame->objectList); l != term;) {
        RwLLLink* next = l->next;
        RwObjectHasFrame* o = rwLLLinkGetData(l, RwObjectHasFrame, lFrame);
        o->object.parent = nullptr;
        l->next = l->prev = nullptr;
        l = next;
    }
    // A frame freed while still on the dirty list would leave a dangling link for the next sync.
    unmark_root(frame);
    kit::plugin_destruct(kit::g_frameRegistry, frame);
    RwFree(frame);
}

} // namespace

// A new frame is its own root with identity matrices. It isn't marked dirty, as its ltm already
// matches its modelling matrix. If a plug-in constructor fails, it is freed and null returned.
RwFrame* RwFrameCreate() {
    auto* f = static_cast<RwFrame*>(kit::plugin_alloc(kit::g_frameRegistry));
    if (!f) return nullptr;
    f->object.type = rwFRAMETYPE;
    rwLLLinkInitialize(&f->inDirtyListLink);
    RwMatrixSetIdentity(&f->modelling);
    RwMatrixSetIdentity(&f->ltm);
    rwLinkListInitialize(&f->objectList);
    f->root = f;
    if (!kit::plugin_construct(kit::g_frameRegistry, f)) {
        RwFree(f);
        return nullptr;
    }
    return f;
}

// Destroys only this frame. Its children survive as roots of their own hierarchies, and null gives
// FALSE.
RwBool RwFrameDestroy(RwFrame* frame) {
    if (!frame) return FALSE;
    detach_from_parent(frame);
    for (RwFrame* c = frame->child; c;) {
        RwFrame* next = c->next;
        c->next = nullptr;
        c->object.parent = nullptr;
        set_root(c, c);
        // The child's ltm still includes the destroyed parent; flagging it makes the next sync set
        // it to its modelling matrix.
        c->object.privateFlags |= rwFRAMEPRIVATESUBTREESYNCLTM | rwFRAMEPRIVATESUBTREESYNCOBJ;
        mark_root_dirty(c);
        c = next;
    }
    frame->child = nullptr;
    destroy_one(frame);
    return TRUE;
}

// Destroys the frame and everything below it.
RwBool RwFrameDestroyHierarchy(RwFrame* frame) {
    if (!frame) return FALSE;
    detach_from_parent(frame);
    std::vector<RwFrame*> todo{frame};
    while (!todo.empty()) {
        RwFrame* f = todo.back();
        todo.pop_back();
        // Children go on the stack before the frame is freed, while its child and next links can
        // still be read.
        for (RwFrame* c = f->child; c; c = c->next) todo.push_back(c);
        destroy_one(f);
    }
    return TRUE;
}

// Moves the child, with its subtree, to the end of the parent's child list, leaving any former
// parent. Its modelling matrix isn't adjusted, so its world placement changes with the new parent.
// Null frames, a frame added to itself and an ancestor added below its descendant return null with
// nothing changed.
RwFrame* RwFrameAddChild(RwFrame* parent, RwFrame* child) {
    if (!parent || !child || parent == child) return nullptr;
    for (RwFrame* p = parent; p; p = rwObjectGetParent(p))
        if (p == child) return nullptr; // would make a cycle
    detach_from_parent(child);
    // The child may have been a dirty root. Below a parent it must not stay on the list, which is
    // for roots; the update at the end flags the subtree and lists the new root instead.
    unmark_root(child);
    RwFrame** link = &parent->child;
    while (*link) link = &(*link)->next;
    *link = child;
    child->next = nullptr;
    child->object.parent = parent;
    set_root(child, parent->root);
    RwFrameUpdateObjects(child);
    return parent;
}

// Makes the frame the root of its own hierarchy; a frame without a parent returns null.
RwFrame* RwFrameRemoveChild(RwFrame* child) {
    if (!child || !rwObjectGetParent(child)) return nullptr;
    detach_from_parent(child);
    set_root(child, child);
    RwFrameUpdateObjects(child);
    return child;
}

RwFrame* RwFrameGetParent(const RwFrame* frame) { return rwObjectGetParent(frame); }
RwFrame* RwFrameGetRoot(const RwFrame* frame) { return frame->root; }
// Gives direct write access; changes don't show in the ltm until RwFrameUpdateObjects is called.
RwMatrix* RwFrameGetMatrix(RwFrame* frame) { return &frame->modelling; }

// The dirty flag is kept on the root, so one test covers the hierarchy. The returned pointer
// refers to the frame's own storage, which a later sync overwrites.
RwMatrix* RwFrameGetLTM(RwFrame* frame) {
    if (frame->root->object.privateFlags & rwFRAMEPRIVATEHIERARCHYSYNCLTM) sync_hierarchy(frame->root);
    return &frame->ltm;
}

RwFrame* RwFrameUpdateObjects(RwFrame* frame) {
    if (!frame) return nullptr;
    frame->object.privateFlags |= rwFRAMEPRIVATESUBTREESYNCLTM | rwFRAMEPRIVATESUBTREESYNCOBJ;
    mark_root_dirty(frame->root);
    return frame;
}

void _rwFrameSyncDirty() {
    // Takes the first root again each time, because sync_hierarchy removes the one it has
    // finished.
    while (!rwLinkListEmpty(&g_dirty)) {
        RwFrame* root = rwLLLinkGetData(rwLinkListGetFirstLLLink(&g_dirty), RwFrame, inDirtyListLink);
        sync_hierarchy(root);
    }
}

// The ltm is modelling times the parent's ltm, so the left factor acts first: preconcat applies m
// before the frame's present transform, postconcat after it. Both rely on RwMatrixMultiply
// accepting its destination as an operand. An unknown combine returns null without a change.
RwFrame* RwFrameTransform(RwFrame* frame, const RwMatrix* m, RwOpCombineType combine) {
    switch (combine) {
    case rwCOMBINEREPLACE:
        if (m != &frame->modelling) frame->modelling = *m;
        break;
    case rwCOMBINEPRECONCAT:
        RwMatrixMultiply(&frame->modelling, m, &frame->modelling);
        break;
    case rwCOMBINEPOSTCONCAT:
        RwMatrixMultiply(&frame->modelling, &frame->modelling, m);
        break;
    default:
        return nullptr;
    }
    return RwFrameUpdateObjects(frame);
}

RwFrame* RwFrameRotate(RwFrame* frame, const RwV3d* axis, RwReal angle, RwOpCombineType combine) {
    RwMatrixRotate(&frame->modelling, axis, angle, combine);
    return RwFrameUpdateObjects(frame);
}

RwFrame* RwFrameTranslate(RwFrame* frame, const RwV3d* v, RwOpCombineType combine) {
    RwMatrixTranslate(&frame->modelling, v, combine);
    return RwFrameUpdateObjects(frame);
}

RwFrame* RwFrameScale(RwFrame* frame, const RwV3d* v, RwOpCombineType combine) {
    RwMatrixScale(&frame->modelling, v, combine);
    return RwFrameUpdateObjects(frame);
}

RwFrame* RwFrameSetIdentity(RwFrame* frame) {
    RwMatrixSetIdentity(&frame->modelling);
    return RwFrameUpdateObjects(frame);
}

// The sibling is read before the callback, so the callback may detach or destroy the child it is
// given, but not the next one. A null return stops the walk; the frame is returned either way.
RwFrame* RwFrameForAllChildren(RwFrame* frame, RwFrameCallBack callBack, void* data) {
    for (RwFrame* c = frame->child; c;) {
        RwFrame* next = c->next;
        if (!callBack(c, data)) break;
        c = next;
    }
    return frame;
}

// The callback may move its object to another frame, because the next link is saved first.
RwFrame* RwFrameForAllObjects(RwFrame* frame, RwObjectCallBack callBack, void* data) {
    RwLLLink* term = rwLinkListGetTerminator(&frame->objectList);
    for (RwLLLink* l = rwLinkListGetFirstLLLink(&frame->objectList); l != term;) {
        RwLLLink* next = l->next;
        if (!callBack(&rwLLLinkGetData(l, RwObjectHasFrame, lFrame)->object, data)) break;
        l = next;
    }
    return frame;
}

// Counts the frame itself too, so a frame without children gives 1.
RwInt32 RwFrameCount(RwFrame* frame) {
    RwInt32 n = 0;
    std::vector<RwFrame*> todo{frame};
    while (!todo.empty()) {
        RwFrame* f = todo.back();
        todo.pop_back();
        ++n;
        for (RwFrame* c = f->child; c; c = c->next) todo.push_back(c);
    }
    return n;
}

RwInt32 RwFrameRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB) {
    return kit::plugin_register(kit::g_frameRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RwFrameRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                    RwPluginDataChunkWriteCallBack writeCB,
                                    RwPluginDataChunkGetSizeCallBack getSizeCB) {
    return kit::plugin_register_stream(kit::g_frameRegistry, pluginID, readCB, writeCB, getSizeCB);
}

RwInt32 RwFrameGetPluginOffset(RwUInt32 pluginID) { return kit::plugin_offset(kit::g_frameRegistry, pluginID); }

// The object must begin with an RwObjectHasFrame whose link has been initialised. It leaves its
// old frame's object list before joining the new one, since the single link can be on one list
// only; a null frame just detaches it.
void* _rwObjectHasFrameSetFrame(void* object, RwFrame* frame) {
    auto* o = static_cast<RwObjectHasFrame*>(object);
    rwLinkListRemoveLLLink(&o->lFrame);
    o->object.parent = frame;
    if (frame) {
        rwLinkListAddLLLink(&frame->objectList, &o->lFrame);
        RwFrameUpdateObjects(frame);
    }
    return object;
}

// --- Frame lists ---

rwFrameList* _rwFrameListInitialize(rwFrameList* list, RwFrame* frame) {
    const RwInt32 n = RwFrameCount(frame);
    // The list owns this array but not the frames in it.
    list->frames = static_cast<RwFrame**>(RwMalloc(sizeof(RwFrame*) * size_t(n)));
    if (!list->frames) {
        list->numFrames = 0;
        return nullptr;
    }
    // Depth first, children in order.
    RwInt32 i = 0;
    std::vector<RwFrame*> todo{frame};
    while (!todo.empty()) {
        RwFrame* f = todo.back();
        todo.pop_back();
        list->frames[i++] = f;
        std::vector<RwFrame*> kids;
        for (RwFrame* c = f->child; c; c = c->next) kids.push_back(c);
        // Pushed in reverse so the first child is popped first: a root with children A and B,
        // where A has child A1, is listed as root, A, A1, B. The stream format needs this, as a
        // row may name only an earlier row as parent.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) todo.push_back(*it);
    }
    list->numFrames = n;
    return list;
}

void _rwFrameListDeinitialize(rwFrameList* list) {
    RwFree(list->frames);
    list->frames = nullptr;
    list->numFrames = 0;
}

// Returns -1 for a frame not in the list, null included; the writer depends on that to store -1 as
// the root's parent.
RwInt32 _rwFrameListFindFrame(const rwFrameList* list, const RwFrame* frame) {
    for (RwInt32 i = 0; i < list->numFrames; ++i)
        if (list->frames[i] == frame) return i;
    return -1;
}

namespace {
// Twelve f32 of matrix rows, a parent index and the flags: 48 + 4 + 4 bytes.
constexpr RwUInt32 kFrameRow = 56;
constexpr RwUInt32 kFrameFlagMask = rwMATRIXTYPEMASK | rwMATRIXINTERNALIDENTITY;
} // namespace

// Reads the rows, then one extension per frame in the same order. On failure the frames made so
// far are destroyed, and the list is left empty.
rwFrameList* _rwFrameListStreamRead(RwStream* stream, rwFrameList* list) {
    list->frames = nullptr;
    list->numFrames = 0;
    const RwInt32 len = kit::find_struct(stream);
    if (len < 4) {
        if (len >= 0) _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    RwUInt8* owned = nullptr;
    const RwUInt8* body = kit::view_body(stream, RwUInt32(len), &owned);
    if (!body) return nullptr;
    os::ByteReader r(body, size_t(len));
    const RwInt32 n = r.les32();
    // The size must match the count exactly, which keeps the loop's reads inside the body: two
    // frames need 4 + 2 * 56 = 116 bytes.
    if (n < 1 || n > 65535 || r.remaining() != size_t(n) * kFrameRow) {
        RwFree(owned);
        _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    list->frames = static_cast<RwFrame**>(RwCalloc(size_t(n), sizeof(RwFrame*)));
    if (!list->frames) {
        RwFree(owned);
        _rwErrorSet(E_RW_NOMEM);
        return nullptr;
    }
    bool ok = true;
    for (RwInt32 i = 0; i < n && ok; ++i) {
        RwFrame* f = RwFrameCreate();
        if (!f) {
            ok = false;
            break;
        }
        list->frames[i] = f;
        // Counts just the frames made so far, so the clean-up below knows how far to go.
        list->numFrames = i + 1;
        RwV3d* rows[4] = {&f->modelling.right, &f->modelling.up, &f->modelling.at, &f->modelling.pos};
        for (RwV3d* v : rows) {
            v->x = r.lef32();
            v->y = r.lef32();
            v->z = r.lef32();
        }
        const RwInt32 parent = r.les32();
        f->modelling.flags = r.le32() & kFrameFlagMask;
        if (parent >= i || (i > 0 && parent < 0) || (i == 0 && parent != -1)) {
            ok = false; // one hierarchy: row 0 its root, every parent before its children
        } else if (parent >= 0) {
            RwFrameAddChild(list->frames[parent], f);
        }
    }
    // The rows are used up, so the body can go before the extensions are read from the stream.
    RwFree(owned);
    for (RwInt32 i = 0; i < n && ok; ++i)
        if (!kit::plugin_read_extension(kit::g_frameRegistry, stream, list->frames[i])) ok = false;
    if (!ok) {
        // Destroys frames singly: taking row 0 first turns its children into roots, and each of
        // those is still in the list to be destroyed in its turn.
        for (RwInt32 i = 0; i < list->numFrames; ++i)
            if (list->frames[i]) RwFrameDestroy(list->frames[i]);
        _rwFrameListDeinitialize(list);
        _rwErrorSet(E_RW_READ);
        return nullptr;
    }
    // RwFrameAddChild has flagged the other frames, but nothing has marked row 0, whose ltm would
    // otherwise stay identity.
    for (RwInt32 i = 0; i < n; ++i) RwFrameUpdateObjects(list->frames[i]);
    return list;
}

// Has to agree with what _rwFrameListStreamWrite emits. The total includes the list's own chunk
// header, which the writer subtracts again because a header states only the size after it.
RwUInt32 _rwFrameListStreamGetSize(const rwFrameList* list) {
    RwUInt32 size = rwCHUNKHEADERSIZE + 4 + kFrameRow * RwUInt32(list->numFrames);
    for (RwInt32 i = 0; i < list->numFrames; ++i)
        size += rwCHUNKHEADERSIZE + RwUInt32(kit::plugin_extension_size(kit::g_frameRegistry, list->frames[i]));
    return rwCHUNKHEADERSIZE + size;
}

bool _rwFrameListStreamWrite(const rwFrameList* list, RwStream* stream) {
    const RwUInt32 structSize = 4 + kFrameRow * RwUInt32(list->numFrames);
    if (!RwStreamWriteChunkHeader(stream, rwID_FRAMELIST, _rwFrameListStreamGetSize(list) - rwCHUNKHEADERSIZE) ||
        !RwStreamWriteChunkHeader(stream, rwID_STRUCT, structSize))
        return false;
    const RwInt32 n = list->numFrames;
    if (!RwStreamWriteInt32(stream, &n, 4)) return false;
    for (RwInt32 i = 0; i < n; ++i) {
        const RwFrame* f = list->frames[i];
        const RwMatrix& m = f->modelling;
        const RwReal v[12] = {m.right.x, m.right.y, m.right.z, m.up.x, m.up.y, m.up.z,
                              m.at.x,    m.at.y,    m.at.z,    m.pos.x, m.pos.y, m.pos.z};
        // A list that starts at a frame inside a larger hierarchy also stores -1 for it, because
        // its parent isn't in the list.
        const RwInt32 w[2] = {_rwFrameListFindFrame(list, rwObjectGetParent(f)), RwInt32(m.flags & kFrameFlagMask)};
        if (!RwStreamWriteReal(stream, v, sizeof(v)) || !RwStreamWriteInt32(stream, w, sizeof(w))) return false;
    }
    // The extensions follow all the rows, in list order, as the reader expects them.
    for (RwInt32 i = 0; i < n; ++i)
        if (!kit::plugin_write_extension(kit::g_frameRegistry, stream, list->frames[i])) return false;
    return true;
}

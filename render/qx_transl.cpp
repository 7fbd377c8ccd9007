/*
 * Collects translucent atomics, particle effects and effect clones during a frame and draws them
 * sorted by depth. The insert functions compute a depth key, take a node from the fixed pool and
 * hand it to BTreeInsert, which keeps the tree balanced; render_transl_atomics walks it and resets
 * it. The pool count, the root and the batch flag are globals shared by these steps. Nodes hold
 * bare object pointers, so a queued object has to stay alive until the walk is over.
 */
#include "render/qx_transl.h"

#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "pfx/qx_particle.h"
#include "render/qx_plugins.h"
#include "stage/cam.h"

transl_sort_node transl_sort_nodes[TRANSL_SORT_NODE_COUNT];
s32 num_transl_sort_nodes = 0;
transl_sort_node* BTREE_ROOT = nullptr;
s32 in_batch = 0;

transl_render_ops transl_ops = {pfx_start_batch, pfx_end_batch, render_qxatomic, render_pfx,
                                render_pfx_clone};

namespace {

// A null child counts as black, which the insertion repair relies on when there is no uncle.
bool is_red(const transl_sort_node* n) {
    return n && !(n->flags & TRANSL_NODE_BLACK);
}
void set_black(transl_sort_node* n) {
    n->flags |= TRANSL_NODE_BLACK;
}
void set_red(transl_sort_node* n) {
    n->flags &= ~TRANSL_NODE_BLACK;
}

// Puts child in place of n under n's parent (or as the root).
void replace_child(transl_sort_node* n, transl_sort_node* child) {
    transl_sort_node* p = n->parent;
    child->parent = p;
    if (!p)
        BTREE_ROOT = child;
    else if (p->nearer == n)
        p->nearer = child;
    else
        p->farther = child;
}

// n's farther child takes its place; n becomes that child's nearer child.
void rotate_nearer(transl_sort_node* n) {
    // c must exist. Its nearer subtree holds depths between n and c, so it can become n's farther
    // subtree without disturbing the order.
    transl_sort_node* c = n->farther;
    n->farther = c->nearer;
    if (c->nearer) c->nearer->parent = n;
    replace_child(n, c);
    c->nearer = n;
    n->parent = c;
}

void rotate_farther(transl_sort_node* n) {
    transl_sort_node* c = n->nearer;
    n->nearer = c->farther;
    if (c->farther) c->farther->parent = n;
    replace_child(n, c);
    c->farther = n;
    n->parent = c;
}

transl_sort_node* take_node(u32 flags, void* object, f32 depth) {
    // There is no bound check here: callers compare the count with TRANSL_SORT_NODE_COUNT first.
    // Nodes are not given back singly; the count is reset as a whole.
    transl_sort_node* n = &transl_sort_nodes[num_transl_sort_nodes++];
    n->flags = flags;
    n->object = object;
    n->depth = depth;
    return n;
}

bool has_live_particles(const pfx* effect) {
    return effect->instance.live_count > 0;
}

RwV3d frame_position(pfx* effect) {
    const f32* t = pfx_current_frame(effect)->matrix[3];
    return {t[0], t[1], t[2]};
}

void draw_node(transl_sort_node* n) {
    if (n->flags & (TRANSL_NODE_PFX | TRANSL_NODE_PFX_CLONE)) {
        // Consecutive particle nodes share one batch, closed when an atomic comes up: the order
        // effect, clone, atomic, effect opens two batches.
        if (!in_batch) {
            in_batch = 1;
            transl_ops.start_batch();
        }
        if (n->flags & TRANSL_NODE_PFX)
            transl_ops.effect(static_cast<pfx*>(n->object));
        else
            transl_ops.clone(static_cast<pfx_clone*>(n->object));
        return;
    }
    if (in_batch) {
        in_batch = 0;
        transl_ops.end_batch();
    }
    RpAtomic* a = static_cast<RpAtomic*>(n->object);
    RpClump* c = RpAtomicGetClump(a);
    obj_set_rw_lights(c ? QXOBJDATA(c)->obj : nullptr);
    transl_ops.atomic(a);
}

} // namespace

f32 transl_depth(const RwV3d& p) {
    if (!camera_obj || !camera_obj->frame) return 0.0f;
    const RwV3d& at = RwFrameGetLTM(camera_obj->frame)->at;
    return p.x * at.x + p.y * at.y + p.z * at.z;
}

void init_transl_system() {
    num_transl_sort_nodes = 0;
    BTREE_ROOT = nullptr;
}

RpAtomic* set_transl_callback(RpAtomic* atomic) {
    QXSOBJDATA(atomic)->word |= QX_ATOMIC_TRANSLUCENT;
    return atomic;
}

void InsertTranslAtomic(RpAtomic* atomic) {
    if (num_transl_sort_nodes >= TRANSL_SORT_NODE_COUNT) return;
    RwFrame* f = RpAtomicGetFrame(atomic);
    f32 depth = f ? transl_depth(RwFrameGetLTM(f)->pos) : 0.0f;
    if (qxsobj* s = QXSOBJDATA(atomic)->sobj) depth += s->sort_bias;
    BTreeInsert(take_node(0, atomic, depth));
}

void InsertPFXInTranslTree(pfx* effect) {
    if (!effect || !has_live_particles(effect) || num_transl_sort_nodes >= TRANSL_SORT_NODE_COUNT)
        return;
    RwV3d p;
    qxhdr* emitter = qxitem_get(&effect->emitter_obj);
    qxobj* bound = emitter && emitter->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(emitter)
                                                           : nullptr;
    // An effect tied to a game object sorts by that object's position, otherwise by its own frame.
    // The vtbl test above guards the cast, as the reference may lead to another kind of item.
    if (bound && bound->frame)
        p = RwFrameGetLTM(bound->frame)->pos;
    else
        p = frame_position(effect);
    BTreeInsert(take_node(TRANSL_NODE_PFX, effect, effect->sort_bias + transl_depth(p)));
}

void InsertPFXCloneInTranslTree(pfx_clone* clone) {
    if (!clone) return;
    // The weak reference, not the record's table: a new effect may reuse a freed source's address.
    qxhdr* h = qxitem_get(&clone->source);
    pfx* source = h && h->vtbl == &vtbl_pfx ? reinterpret_cast<pfx*>(h) : nullptr;
    // A clone whose source is gone is destroyed here, ahead of the pool check, so this happens
    // even when the queue is full.
    if (!source) {
        if (clone->header.instance) qxhdr_destroy(&clone->header);
        return;
    }
    if (!has_live_particles(source) || num_transl_sort_nodes >= TRANSL_SORT_NODE_COUNT) return;
    const f32 depth = clone->sort_bias + transl_depth(frame_position(source));
    BTreeInsert(take_node(TRANSL_NODE_PFX_CLONE, clone, depth));
}

s32 BTreeInsert(transl_sort_node* node) {
    transl_sort_node* parent = nullptr;
    for (transl_sort_node* at = BTREE_ROOT; at;) {
        parent = at;
        at = at->depth > node->depth ? at->nearer : at->farther;
    }
    node->parent = parent;
    node->nearer = node->farther = nullptr;
    if (!parent)
        BTREE_ROOT = node;
    else if (node->depth < parent->depth)
        parent->nearer = node;
    else
        parent->farther = node;

    set_red(node);
    transl_sort_node* n = node;
    while (n != BTREE_ROOT && is_red(n->parent)) {
        transl_sort_node* p = n->parent;
        transl_sort_node* g = p->parent; // exists: a red parent is never the root
        const bool p_nearer = g->nearer == p;
        transl_sort_node* uncle = p_nearer ? g->farther : g->nearer;
        // With a red uncle, recolouring is enough; it may leave g red under a red parent, so the
        // loop goes on from g.
        if (is_red(uncle)) {
            set_black(p);
            set_black(uncle);
            set_red(g);
            n = g;
            continue;
        }
        // An inner child is first rotated to the outside, so that the rotation of g below can
        // restore the balance. Depths 10, 30, 20 in that order: 20 is rotated above 30, then above
        // 10, and ends as the black root with both others red.
        if (p_nearer && n == p->farther) {
            n = p;
            rotate_nearer(n);
        } else if (!p_nearer && n == p->nearer) {
            n = p;
            rotate_farther(n);
        }
        // The inner rotation has changed n's parent, so p is fetched again.
        p = n->parent;
        set_black(p);
        set_red(g);
        if (p_nearer)
            rotate_farther(g);
        else
            rotate_nearer(g);
    }
    set_black(BTREE_ROOT);
    return 1;
}

void btree_render(transl_sort_node* node) {
    while (node) {
        // The farther side is recursed into and the nearer side looped over, which gives
        // descending depth with a stack no deeper than the tree.
        btree_render(node->farther);
        draw_node(node);
        node = node->nearer;
    }
}

void render_transl_atomics() {
    in_batch = 0;
    btree_render(BTREE_ROOT);
    obj_set_rw_lights(nullptr);
    if (in_batch) {
        in_batch = 0;
        transl_ops.end_batch();
    }
    num_transl_sort_nodes = 0;
    BTREE_ROOT = nullptr;
}

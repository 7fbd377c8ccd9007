/*
 * Decides which blood may be shown, maps fighters to their blood art, and loads the blood and
 * sweat surfaces into a fighter's record. plyr_obj_load_bld_data frees what the record held, takes
 * a parsed block from a small shared cache or falls back to the built-in set, then builds the
 * polygons and only after them the path edges. A block is checked as it is parsed and copied into
 * one allocation, so the section's bytes are only read. The record's surface and paths keep
 * pointing into that block, so the record holds a use count on it until free_plyr_bld_data.
 */
#include "effects/blood.h"

#include "assets/section.h"
#include "effects/blood_drops.h"
#include "kernel/jqMem.h"
#include "kernel/qx_math.h"
#include "kernel/qx_mem.h"
#include "kernel/qx_obj.h"
#include "platform/os/ByteCursor.h"
#include "platform/os/OSReport.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// ---- the gore gate ----

s32 blood_type_level = 4;
// Level 0 opens no gate, level 1 opens gates 0 and 9, level 2 adds 1, 2, 7 and 10, and level 3
// opens the rest, so the default of 4 leaves none closed.
const s32 blood_type_list[NUM_BLOOD_GATES] = {1, 2, 2, 3, 3, 3, 3, 2, 3, 1, 2, 3};

bool blood_gate_open(s32 gate) {
    return gate >= 0 && gate < NUM_BLOOD_GATES && blood_type_level >= blood_type_list[gate];
}

// ---- blood art kinds ----

namespace {

// Top bit set, section in the middle, entry in the low 16 bits: art(0x82, 0x08) is 0x80820008.
// bld_block_acquire takes the section id as art_id >> 16, so it looks up 0x8082, top bit included.
constexpr u32 art(u32 section, u32 entry) {
    return 0x80000000u | section << 16 | entry;
}

} // namespace

// Kind i is entry first + i of the fighter's shared art section.
#define BLOOD_KINDS(ss, e)                                                                         \
    {art(ss, e), art(ss, e + 1), art(ss, e + 2), art(ss, e + 3), art(ss, e + 4), art(ss, e + 5),   \
     art(ss, e + 6), art(ss, e + 7), art(ss, e + 8), art(ss, e + 9), art(ss, e + 10)}

const u32 blood_type_VEZHR[NUM_BLOOD_KINDS] = BLOOD_KINDS(0x82, 0x08);
const u32 blood_type_HX[NUM_BLOOD_KINDS] = BLOOD_KINDS(0x87, 0x0c);
const u32 blood_type_YRVAN[NUM_BLOOD_KINDS] = BLOOD_KINDS(0x8c, 0x07);
const u32 blood_type_ZP[NUM_BLOOD_KINDS] = BLOOD_KINDS(0x91, 0x06);
const u32 blood_type_WG[NUM_BLOOD_KINDS] = BLOOD_KINDS(0x96, 0x06);
const u32 blood_type_BLIND[NUM_BLOOD_KINDS] = BLOOD_KINDS(0x9b, 0x07);
// Kind 5 shares kind 4's entry; kinds 6 to 10 skip one.
const u32 blood_type_PELSKOR[NUM_BLOOD_KINDS] = {
    art(0xa0, 0x09), art(0xa0, 0x0a), art(0xa0, 0x0b), art(0xa0, 0x0c),
    art(0xa0, 0x0d), art(0xa0, 0x0d), art(0xa0, 0x0f), art(0xa0, 0x10),
    art(0xa0, 0x11), art(0xa0, 0x12), art(0xa0, 0x13)};
const u32 blood_type_VOSTIK[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xa5, 0x0a);
const u32 blood_type_UZGRATH[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xa7, 0x01);
const u32 blood_type_IRBETH[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xac, 0x07);
const u32 blood_type_OKTHOR[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xb1, 0x09);
const u32 blood_type_ZIRVELA[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xcf, 0x06);
const u32 blood_type_DUSKEL[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xb6, 0x08);
const u32 blood_type_GV[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xbb, 0x08);
const u32 blood_type_FZ[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xc0, 0x08);
const u32 blood_type_SELUVRA[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xc5, 0x04);
const u32 blood_type_ZOGMAR[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xe3, 0x07);
const u32 blood_type_VAMP[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xd9, 0x06);
const u32 blood_type_KESHULT[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xca, 0x02);
const u32 blood_type_VK[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xde, 0x07);
const u32 blood_type_DRUNKEN[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xd4, 0x05);
const u32 blood_type_VREGO[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xe8, 0x06);
const u32 blood_type_TORCH[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xea, 0x01);
const u32 blood_type_WEDRIX[NUM_BLOOD_KINDS] = BLOOD_KINDS(0xed, 0x01);
#undef BLOOD_KINDS

const u32* blood_type_of_fighter(s32 id) {
    // The position is the fighter id and does not follow the section numbers: id 11 uses section
    // 0xcf and id 12 section 0xb6.
    static const u32* const tables[24] = {
        blood_type_VEZHR,   blood_type_HX,      blood_type_YRVAN,  blood_type_ZP,
        blood_type_WG,      blood_type_BLIND,   blood_type_PELSKOR, blood_type_VOSTIK,
        blood_type_UZGRATH, blood_type_IRBETH,  blood_type_OKTHOR, blood_type_ZIRVELA,
        blood_type_DUSKEL,  blood_type_GV,      blood_type_FZ,     blood_type_SELUVRA,
        blood_type_ZOGMAR,  blood_type_VAMP,    blood_type_KESHULT, blood_type_VK,
        blood_type_DRUNKEN, blood_type_VREGO,   blood_type_TORCH,  blood_type_WEDRIX};
    return id >= 0 && id < 24 ? tables[id] : nullptr;
}

u32 get_art_id_by_blood_type(const qxpdata_plyr* r, s32 kind) {
    if (!r || kind < 0 || kind >= NUM_BLOOD_KINDS) return 0;
    const plyr_table_row* row = plyr_table_row_of(r->fighter_id);
    return row && row->blood_type ? row->blood_type[kind] : 0;
}

// ---- parsed art blocks ----

struct bld_block {
    // The vertices, triangles and path integers follow this struct in the same allocation, so one
    // game_free releases them all. The paths point back at surface, so a block must not be moved
    // or copied by value.
    bld_surface surface;
    bloodpath paths[NUM_BLOOD_REGIONS];
};

namespace {

// Six words of counts, offsets and the mark take 24 bytes, and ten path record offsets take the
// other 40.
constexpr u32 kHeaderSize = 64;
constexpr u32 kPathRecordSize = 28;
// Far above any body's mesh; keeps the sizes below within 32 bits.
constexpr s32 kMaxCount = 1 << 20;

// The sum is made in 64 bits, because in 32 bits an offset of 0xFFFFFFF0 plus 32 bytes would wrap
// to 0x10 and pass.
bool fits(u32 offset, u64 count, u32 record, u32 size) {
    return u64(offset) + count * record <= size;
}

bool refuse(char* error, u32 error_size, const char* why) {
    if (error && error_size) std::snprintf(error, error_size, "%s", why);
    return false;
}

struct path_header {
    s32 count;
    u32 targets;
    u32 edges;
};

// Checks the header, the ranges it names and each path record before bld_parse_block allocates or
// reads the arrays. The arrays' contents are checked later, while they are copied.
bool check_block(os::ByteReader& r, u32 size, s32* nv, s32* nt, path_header* paths, char* error,
                 u32 error_size) {
    if (size < kHeaderSize) return refuse(error, error_size, "shorter than its header");
    *nv = r.bes32();
    const u32 voff = r.be32();
    *nt = r.bes32();
    const u32 toff = r.be32();
    r.be32(); // the polys word
    const s32 mark = r.bes32();
    if (mark < 0) return refuse(error, error_size, "marked as relocated");
    // This must come before fits: a count of -1 cast to u64 and multiplied by 16 is 2^64 - 16, and
    // adding an offset of 16 wraps to 0, which would pass.
    if (*nv < 0 || *nv > kMaxCount || *nt < 0 || *nt > kMaxCount)
        return refuse(error, error_size, "a vertex or triangle count out of range");
    if (!fits(voff, u64(*nv), 16, size) || !fits(toff, u64(*nt), 12, size))
        return refuse(error, error_size, "vertices or triangles past its end");
    for (s32 p = 0; p < NUM_BLOOD_REGIONS; ++p) {
        const u32 at = r.be32();
        if (!fits(at, 1, kPathRecordSize, size))
            return refuse(error, error_size, "a path record past its end");
        os::ByteReader pr(r.data() + at, kPathRecordSize);
        pr.be32();
        paths[p].count = pr.bes32();
        paths[p].targets = pr.be32();
        paths[p].edges = pr.be32();
        if (paths[p].count < 0 || paths[p].count > kMaxCount ||
            !fits(paths[p].targets, u64(paths[p].count), 4, size) ||
            !fits(paths[p].edges, u64(paths[p].count), 4, size))
            return refuse(error, error_size, "a path's targets or edges past its end");
    }
    return r.ok() || refuse(error, error_size, "shorter than its header");
}

} // namespace

// Turns the big-endian block into native records in one allocation, or returns null. Null data
// gives null without a message; the caller owns the result until bld_free_block.
bld_block* bld_parse_block(const u8* data, u32 size, char* error, u32 error_size) {
    if (!data) return nullptr;
    os::ByteReader r(data, size);
    s32 nv = 0, nt = 0;
    path_header ph[NUM_BLOOD_REGIONS] = {};
    if (!check_block(r, size, &nv, &nt, ph, error, error_size)) return nullptr;
    u64 targets = 0;
    for (const path_header& p : ph)
        targets += u64(p.count);
    const u64 bytes = sizeof(bld_block) + u64(nv) * sizeof(bld_vertex) + u64(nt) * sizeof(bld_tri) +
                      2 * targets * sizeof(s32);
    if (bytes > 0x7FFFFFFFu) {
        refuse(error, error_size, "too large");
        return nullptr;
    }
    bld_block* b = static_cast<bld_block*>(game_malloc(static_cast<u32>(bytes)));
    if (!b) {
        refuse(error, error_size, "no memory for it");
        return nullptr;
    }
    std::memset(b, 0, bytes);
    bld_vertex* verts = reinterpret_cast<bld_vertex*>(b + 1);
    bld_tri* tris = reinterpret_cast<bld_tri*>(verts + nv);
    s32* ints = reinterpret_cast<s32*>(tris + nt);
    const u32 voff = os::ByteReader(data + 4, 4).be32();
    const u32 toff = os::ByteReader(data + 12, 4).be32();
    bool ok = true;
    os::ByteReader vr(data + voff, u32(nv) * 16u);
    for (s32 i = 0; i < nv; ++i) {
        verts[i].tag = vr.bes32();
        verts[i].pos = {vr.bef32(), vr.bef32(), vr.bef32()};
        ok = ok && std::isfinite(verts[i].pos.x) && std::isfinite(verts[i].pos.y) &&
             std::isfinite(verts[i].pos.z);
    }
    if (!ok) refuse(error, error_size, "a vertex that is not a number");
    os::ByteReader tr(data + toff, u32(nt) * 12u);
    for (s32 i = 0; ok && i < nt; ++i)
        for (s32& v : tris[i].v) {
            v = tr.bes32();
            if (v < 0 || v >= nv) ok = refuse(error, error_size, "a triangle's vertex out of range");
        }
    for (s32 p = 0; ok && p < NUM_BLOOD_REGIONS; ++p) {
        bloodpath& path = b->paths[p];
        path.surface = &b->surface;
        path.num_targets = ph[p].count;
        s32* t = ints;
        s32* e = ints + ph[p].count;
        ints += 2 * ph[p].count;
        os::ByteReader ar(data + ph[p].targets, u32(ph[p].count) * 4u);
        os::ByteReader er(data + ph[p].edges, u32(ph[p].count) * 4u);
        for (s32 i = 0; i < ph[p].count; ++i) {
            t[i] = ar.bes32();
            e[i] = er.bes32();
            // p_bleed indexes the polygons by target without a check of its own, so the range is
            // enforced here.
            if (t[i] < 0 || t[i] >= nt) ok = refuse(error, error_size, "a path's target out of range");
        }
        path.targets = t;
        path.edges = e;
    }
    if (!ok) {
        game_free(b);
        return nullptr;
    }
    b->surface = {nv, verts, nt, tris, nullptr};
    return b;
}

void bld_free_block(bld_block* b) {
    if (b) game_free(b);
}

bld_source_set bld_block_set(const bld_block* b) {
    return {&b->surface, NUM_BLOOD_REGIONS, b->paths};
}

namespace {

// One parsed (slot, art id), stamped with the section it came from.
struct bld_cache_entry {
    s32 users; // 0: a free entry
    s32 slot;
    u32 art_id;
    const u8* buffer;
    u32 length;
    bld_block* block;
};
constexpr s32 kCacheSize = 8;
bld_cache_entry bld_cache[kCacheSize];

// A section loaded again at another address or length fails this test, so its blocks are parsed
// afresh while earlier holders keep the old block until they release it.
bool section_still_there(const bld_cache_entry& c) {
    const section_table_entry* ste = get_ste_at_slot_with_id(c.slot, c.art_id >> 16);
    return ste && ste->processed && ste->buffer == c.buffer && ste->length == c.length;
}

} // namespace

s32 bld_cached_block_count() {
    s32 n = 0;
    for (const bld_cache_entry& c : bld_cache)
        n += c.users > 0;
    return n;
}

// Gives a shared block and raises its use count; pair each non-null result with one
// bld_block_release. On null, plyr_obj_load_bld_data uses the built-in set.
const bld_block* bld_block_acquire(s32 slot, u32 art_id) {
    for (bld_cache_entry& c : bld_cache)
        if (c.users > 0 && c.slot == slot && c.art_id == art_id && section_still_there(c)) {
            ++c.users;
            return c.block;
        }
    section_table_entry* ste = get_ste_at_slot_with_id(slot, art_id >> 16);
    const u32 row = art_id & 0xFFFF;
    if (!ste || !ste->processed || row >= ste->count ||
        sec_entry_type(ste->directory[row].type) != SEC_TYPE_RAW_DATA) {
        OSReport("blood data %08X: no such entry in slot %d; the built-in set is used\n", art_id,
                 slot);
        return nullptr;
    }
    // Room is found before parsing, so a full cache never leaves a parsed block without an owner.
    bld_cache_entry* free_entry = nullptr;
    for (bld_cache_entry& c : bld_cache)
        if (c.users == 0 && !free_entry) free_entry = &c;
    if (!free_entry) {
        OSReport("blood data %08X: too many blocks in use; the built-in set is used\n", art_id);
        return nullptr;
    }
    const sec_dir_entry& d = ste->directory[row];
    char why[96] = "";
    bld_block* b = bld_parse_block(ste->buffer + d.offset, d.available, why, sizeof why);
    if (!b) {
        OSReport("blood data %08X refused: %s; the built-in set is used\n", art_id, why);
        return nullptr;
    }
    *free_entry = {1, slot, art_id, ste->buffer, ste->length, b};
    return b;
}

void bld_block_release(const bld_block* b) {
    if (!b) return;
    // The count drops only for the entry whose pointer matches, and the last user frees the block
    // and empties the entry. An entry whose section has gone is reached too, since the section is
    // not tested here.
    for (bld_cache_entry& c : bld_cache)
        if (c.users > 0 && c.block == b && --c.users == 0) {
            bld_free_block(c.block);
            c = {};
        }
}

// ---- loading ----

const f32 std_bp_parms[3] = {0.7f, 0.004f, 0.003f};
// In the order weight bias, base speed, speed spread. obj_set_bld_vel adds w[2] times the spread,
// so for weights from 0 to 1 sweat has a speed of 0.001 to 0.002 and blood one of 0.004 to 0.007,
// before the slope changes it.
const f32 sweat_bp_parms[3] = {0.5f, 0.001f, 0.001f};

// Clearing polys switches the fighter's bleeding off, since bleeding_obj, p_bleed and target_poly
// all test it. With polys and block cleared, a second call does not free them again.
void free_plyr_bld_data(plyr_bld_data* blood) {
    for (bld_surface* s : {&blood->blood_surface, &blood->sweat_surface}) {
        if (s->polys) free_mem(s->polys);
        s->polys = nullptr;
    }
    bld_block_release(blood->block);
    blood->block = nullptr;
    // The footprints end with their fighter.
    if (qxhdr* p = qxitem_get(&blood->footprint_proc)) qxhdr_destroy(p);
    qxitem_clear(&blood->footprint_proc);
}

namespace {

bool is_ancestor(const qxobj* obj, s32 a, s32 b) {
    const qxbone* target = &obj->bones[a];
    for (const qxbone* p = obj->bones[b].parent; p; p = p->parent)
        if (p == target) return true;
    return false;
}

RwV3d sub(const RwV3d& a, const RwV3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
RwV3d cross(const RwV3d& a, const RwV3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
f32 dot(const RwV3d& a, const RwV3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool holds(const bld_tri& t, s32 a, s32 b) {
    bool ha = false, hb = false;
    for (s32 v : t.v) {
        ha = ha || v == a;
        hb = hb || v == b;
    }
    return ha && hb;
}

// The polygons come first because bld_path_compute_edges reads neighbours through path.surface.
// The copied path still shares its edges array with the source, so the edges are written there;
// they depend only on the source's triangles and targets, so two fighters sharing a block write
// the same values.
void load_set(qxobj* obj, bld_surface* dst, bloodpath* dst_paths, const bld_source_set& src,
              const f32 (&parms)[3]) {
    obj_bld_surface_build_polys(obj, dst, src.surface);
    for (s32 p = 0; p < src.num_paths; ++p) {
        bloodpath& path = dst_paths[p];
        path = src.paths[p];
        path.weight_bias = parms[0];
        path.base_speed = parms[1];
        path.speed_spread = parms[2];
        path.surface = dst;
        bld_path_compute_edges(&path);
    }
}

} // namespace

// Two equal bones win; otherwise the choice moves down the hierarchy. With 0 the parent of 1 and 1
// the parent of 2, the bones 0, 1, 2 give 2; three bones on separate branches give b0.
s32 bld_choose_bone(qxobj* obj, s32 b0, s32 b1, s32 b2) {
    if (b0 == b1 || b0 == b2) return b0;
    if (b1 == b2) return b1;
    s32 b = b0;
    if (is_ancestor(obj, b, b1)) b = b1;
    if (is_ancestor(obj, b, b2)) b = b2;
    return b;
}

// Copies the source's pointers and builds polygons that free_plyr_bld_data later frees. dst->polys
// stays null when there is no object, bone, triangle or memory, which the bleeding code reads as
// no blood loaded.
void obj_bld_surface_build_polys(qxobj* obj, bld_surface* dst, const bld_surface* src) {
    *dst = *src;
    dst->polys = nullptr;
    if (!obj || !obj->bones || obj->num_bones <= 0 || src->num_tris <= 0) return;
    bld_poly* polys = static_cast<bld_poly*>(get_mem(u32(src->num_tris) * sizeof(bld_poly)));
    if (!polys) return;
    for (s32 t = 0; t < src->num_tris; ++t) {
        bld_poly& p = polys[t];
        const bld_tri& tri = src->tris[t];
        s32 b[3];
        for (s32 k = 0; k < 3; ++k) {
            p.verts[k] = tri.v[k];
            b[k] = s32(obj_get_bid_for_tid(obj, src->verts[tri.v[k]].tag));
            if (b[k] >= obj->num_bones) b[k] = 0;
        }
        p.bone = bld_choose_bone(obj, b[0], b[1], b[2]);
        qxbone& bone = obj->bones[p.bone];
        bone.flags |= BONE_WORLD_CURRENT | BONE_TRACK_VELOCITY;
        for (s32 k = 0; k < 3; ++k)
            p.corners[k] = sub(src->verts[tri.v[k]].pos, bone.bind_pos);
        for (s32 e = 0; e < 3; ++e) {
            p.neighbours[e] = -1;
            const s32 a = tri.v[e], c = tri.v[(e + 1) % 3];
            // The first other triangle holding both vertices wins, and the search starts over for
            // each edge, so the cost grows with the square of the triangle count.
            for (s32 o = 0; o < src->num_tris; ++o)
                if (o != t && holds(src->tris[o], a, c)) {
                    p.neighbours[e] = o;
                    break;
                }
        }
        RwV3d u[3];
        for (s32 e = 0; e < 3; ++e) {
            u[e] = sub(p.corners[(e + 1) % 3], p.corners[e]);
            normalize_v3(&u[e]);
        }
        p.normal = cross(u[0], u[1]);
        p.plane_d = dot(p.normal, p.corners[0]);
        for (s32 e = 0; e < 3; ++e) {
            // For corners (0,0,0), (1,0,0), (0,1,0) the normal is (0,0,0.71) and edge 0 gets n =
            // (0,-0.71,0) with d = 0. A point at y = 0.1 gives -0.07, below d, so it is inside;
            // do_pfx_bleed relies on this sign.
            const RwV3d n = cross(u[e], p.normal);
            p.edge_plane[e][0] = n.x;
            p.edge_plane[e][1] = n.y;
            p.edge_plane[e][2] = n.z;
            p.edge_plane[e][3] = dot(n, p.corners[e]);
        }
    }
    dst->polys = polys;
}

// Targets 4, 7, 9 with 7 across edge 1 of 4 and 9 across edge 0 of 7 give edges 1, 0, -1. The
// first stop ends the work, and later entries keep what the source held.
void bld_path_compute_edges(bloodpath* path) {
    const bld_surface* s = path->surface;
    if (!s || !s->polys) return;
    for (s32 i = 0; i < path->num_targets; ++i) {
        const s32 t = path->targets[i];
        if (i + 1 == path->num_targets || t < 0 || t >= s->num_tris) {
            path->edges[i] = -1;
            return;
        }
        s32 edge = -1;
        for (s32 e = 0; e < 3 && edge < 0; ++e)
            if (s->polys[t].neighbours[e] == path->targets[i + 1]) edge = e;
        path->edges[i] = edge;
        if (edge < 0) return;
    }
}

void plyr_obj_load_bld_data(qxpdata_plyr* r, qxobj* obj, u32 blood_artid) {
    if (!r) return;
    plyr_bld_data* blood = &r->blood;
    // This must come before the record is cleared, or its polygons, its hold on the block and its
    // footprint process would be lost.
    free_plyr_bld_data(blood);
    *blood = {};
    if (blood_gate_open(BLOOD_GATE_FOOTPRINTS) && obj) {
        for (s32 foot : {10, 11})
            if (obj->bones && foot < obj->num_bones) obj->bones[foot].flags |= BONE_WORLD_CURRENT;
        qxitem_set(&blood->footprint_proc, start_foot_print_proc(r, obj));
    }
    // The table names entry 0 for a costume without blood data of its own.
    const bld_block* block = nullptr;
    if (blood_artid & 0xFFFF)
        block = bld_block_acquire(get_shared_art_section_for_plyr_pdata(r), blood_artid);
    blood->block = block;
    load_set(obj, &blood->blood_surface, blood->blood_paths,
             block ? bld_block_set(block) : vezhrak_blood_set(), std_bp_parms);
    load_set(obj, &blood->sweat_surface, blood->sweat_paths, vezhrak_sweat_set(), sweat_bp_parms);
}

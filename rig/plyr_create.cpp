/*
 * Builds the two fighters, brings them into the fight and removes them. start_plyrs loads the
 * common data and calls start_plyr for each side, which makes the processes and the record;
 * player_create then loads the model, animations and weapons and places the fighter. From there
 * the main process runs p_plyr_start, which waits for the other side, links the opponent and jumps
 * to computer or player control, while a second process on the same record runs p_plyr_aux. The
 * per-player globals must be set before player_create runs, since it finds its record and process
 * through them.
 */
#include "rig/plyr_create.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "effects/blood.h"
#include "effects/zol_boss.h"
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/moves.h"
#include "fight/qx_cmdscript.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"
#include "fight/move_primitives.h"
#include "fight/game.h"
#include "frontend/attract.h"
#include "frontend/pselect.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "opponent/ai.h"
#include "render/ani_texture.h"
#include "render/light.h"
#include "render/shadow.h"
#include "render/highlight_skin.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/cloth.h"
#include "rig/plyr.h"
#include "rig/plyr_effects.h"
#include "rig/plyr_table.h"
#include "rig/qx_anim.h"
#include "rig/weapon.h"
#include "stage/bgnd.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr s32 kBoss = 8;
constexpr s32 kUnmirroredFighter = 18;
constexpr s32 kTwoLightFighter = 22;
constexpr u8 kPlaceRepel = 0x10;
constexpr u8 kPlaceFaceOpponent = 0x08;
constexpr u8 kPlace20 = 0x20;
constexpr u32 kStanceScriptFlags = 0x20;
constexpr u8 kRecordDeleted = 0x80;

// One entry per player, cleared when start_plyr begins and set to 1 when the process, the record
// or the model cannot be had. The opponent's waiting loop in p_plyr_start reads it through
// plyr_create_failed.
s32 g_failed[2];
// The animation tables a fighter's sections fill; the load of player_create finishes before it
// returns, but the queue keeps the pointers until then.
anim_table g_tables[2][5];

qxpdata_plyr* record_of(s32 n) {
    return n ? p2_pdata : p1_pdata;
}

qxobj* obj_of(const qxitem* item) {
    return reinterpret_cast<qxobj*>(qxitem_get(item));
}

qxproc* proc_of(const qxitem* item) {
    return reinterpret_cast<qxproc*>(qxitem_get(item));
}

qxpdata_anim* player_of(const qxitem* item) {
    qxproc* p = proc_of(item);
    return p ? reinterpret_cast<qxpdata_anim*>(first_qxhdr(&p->data_list)) : nullptr;
}

s32 costume_index(const qxpdata_plyr* r) {
    return (r->select_flags & PLYR_SEL_COSTUME2) ? 1 : 0;
}

bool variant_of(const qxpdata_plyr* r) {
    return (r->select_flags & PLYR_SEL_VARIANT) != 0;
}

bool in_minigame() {
    return hagvorn_game || lirvask_game;
}

// An animation player of the fighter: the process's data gets the object and the record.
void make_player(qxproc* (*create)(u32, qxproc_code, qxpdata_anim**), qxobj* obj, qxpdata_plyr* r,
                 qxitem* slot) {
    qxpdata_anim* p = nullptr;
    qxproc* proc = create(PID_ANIM, p_anim_idle, &p);
    if (!proc || !p) return;
    qxitem_set(&p->obj, &obj->header);
    qxitem_set(&p->plyr, &r->header);
    qxitem_set(slot, &proc->header);
}

void unhide(qxobj* o) {
    if (o) unhide_obj(o);
}

void hide(qxobj* o) {
    if (o) hide_obj(o);
}

s32 random_unlocked_fighter() {
    // Fifty draws at most, so a roster with nearly all fighters locked cannot stall here; after
    // that fighter 0 is returned without a lock test.
    for (s32 i = 0; i < 50; ++i) {
        const s32 id = randu0(NUM_FIGHTERS);
        if (!is_char_locked(id, 0)) return id;
    }
    return 0;
}

void delete_player(s32 n) {
    qxpdata_plyr* r = record_of(n);
    const bool live = r && r->header.instance != 0;
    if (live) r->select_flags |= kRecordDeleted;
    qxobj*& obj = n ? p2_obj : p1_obj;
    qxobj*& copy = n ? p2_shadow_obj : p1_shadow_obj;
    if (obj) {
        if (copy) {
            if (copy->header.instance) qxhdr_destroy(&copy->header);
            copy = nullptr;
            if (live) TearDownShadow(r);
            destroy_qxprocs_pid(n ? PID_REFLECTION2 : PID_REFLECTION1);
        }
        kill_fstyle_signs_for_plyr(n);
    }
    if (live) {
        // The players would end only at their next run, and an idle one sleeps long: they go
        // now, with the fighter.
        for (qxitem* item :
             {&r->body_anim, &r->lefthand_anim, &r->lefthand_anim2, &r->righthand_anim,
              &r->righthand_anim2, &r->face_anim, &r->face_anim2})
            if (qxproc* p = proc_of(item)) qxhdr_destroy(&p->header);
        // Through the record's vtable this reaches destroy_qxpdata_plyr, which destroys the model
        // object and the weapons. From here on obj may only be cleared, not used.
        qxhdr_destroy(&r->header);
    }
    destroy_qxprocs_pid(n ? PID_PLYR2 : PID_PLYR1);
    destroy_qxprocs_pid(PID_CONSTRAIN);
    destroy_qxprocs_pid(n ? PID_PLYR2_AUX : PID_PLYR1_AUX);
    obj = nullptr;
    (n ? p2_pdata : p1_pdata) = nullptr;
    (n ? p2_proc : p1_proc) = nullptr;
}

} // namespace

s32 plyr_create_failed(s32 player) {
    return player == 0 || player == 1 ? g_failed[player] : 0;
}

// Keeps a process alive without work. start_plyr gives it to both processes until player_create
// transfers them, and a fighter whose opponent could not be made ends up in it.
f32 player_sleep_forever() {
    return 1.0f;
}

s32 start_plyrs() {
    init_shadow_system();
    if (hagvorn_game)
        load_hand_anims();
    else
        load_shared_and_hand_anims();
    alloc_cmo_pool(&reactions_pool, CMO_POOL_REACTIONS);
    cmdscript_loadfile(&reactions_cmo, &cmo_reactions);
    start_plyr(PID_PLYR1);
    // Only a process can sleep, so a call from outside one starts the second fighter at once.
    // During the sleep player 1 can already reach p_plyr_start, which therefore has to wait for an
    // opponent.
    if (aproc) qxproc_sleep(1.0f);
    start_plyr(PID_PLYR2);
    start_constrain_proc();
    init_debug_variables();
    s32 ok = 1;
    // player_create sets p1_obj or p2_obj near its end, so a null pointer here covers a failure at
    // any earlier stage. Both sides are reported before 0 is returned.
    for (s32 n = 0; n < 2; ++n)
        if (!(n ? p2_obj : p1_obj)) {
            std::fprintf(stderr, "start_plyrs: player %d has no fighter; the fight cannot start\n",
                         n + 1);
            ok = 0;
        }
    return ok;
}

qxproc* start_plyr(u32 pid) {
    const s32 n = pid == PID_PLYR2 ? 1 : 0;
    g_failed[n] = 0;
    u8 flags = QXPROC_DIES_WITHOUT_DATA;
    qxproc* proc = get_qxproc_bigstack(&flags);
    qxpdata_plyr* r = proc ? get_qxpdata_plyr() : nullptr;
    if (!r) {
        // Both records of the pool may be in use; the process obtained just before must then be
        // given up, as it has no data to run on.
        if (proc) qxhdr_destroy(&proc->header);
        std::fprintf(stderr,
                     "start_plyr: no %s for fighter process 0x%x; the fighter is not made\n",
                     proc ? "fighter record" : "process", pid);
        g_failed[n] = 1;
        return nullptr;
    }
    proc = create_qxproc(PRIORITY_PLYR, proc, pid, player_sleep_forever, &r->header);
    if (!proc) {
        std::fprintf(stderr, "start_plyr: fighter process 0x%x could not be started\n", pid);
        g_failed[n] = 1;
        return nullptr;
    }
    qxitem_set(&r->main_proc, &proc->header);

    // The second process shares the fighter record as its data and is optional: without it the
    // fighter still starts, but the per-tick work of p_plyr_aux2, such as bleeding, does not
    // happen.
    const u32 aux_pid = pid == PID_PLYR1 ? PID_PLYR1_AUX : pid == PID_PLYR2 ? PID_PLYR2_AUX : pid;
    flags = QXPROC_DIES_WITHOUT_DATA;
    if (qxproc* aux = get_qxproc_nostack(&flags)) {
        aux = create_qxproc(PRIORITY_PLYR, aux, aux_pid, player_sleep_forever, &r->header);
        if (aux) qxitem_set(&r->aux_proc, &aux->header);
    }

    s32& selected = n ? p2_char : p1_char;
    const u32 select = n ? p2_select_flags : p1_select_flags;
    // Without a selection player 1 gets fighter 0 and player 2 fighter 1, the selection flags are
    // ignored, and the choice is written back to p1_char or p2_char through the reference.
    if (selected != PLYR_NO_FIGHTER) {
        r->fighter_id = selected;
        if (select & SEL_ALT_COSTUME) r->select_flags |= PLYR_SEL_COSTUME2;
        if (select & SEL_MIRROR_COLOURS) r->select_flags |= PLYR_SEL_VARIANT;
    } else {
        r->fighter_id = n;
        selected = n;
    }
    (n ? p2_proc : p1_proc) = proc;
    (n ? p2_pdata : p1_pdata) = r;
    selected = r->fighter_id;
    r->player_number = n;
    player_create(n);
    return proc;
}

void player_create(s32 n) {
    qxpdata_plyr* r = record_of(n);
    qxproc* proc = n ? p2_proc : p1_proc;
    if (!r || !proc) return;
    qxobj* obj = load_plyr_model(r, proc->pid);
    if (!obj) {
        std::fprintf(stderr, "player_create: no model for fighter %d of player %d\n", r->fighter_id,
                     n + 1);
        g_failed[n] = 1;
        return;
    }
    const plyr_table_row* row = plyr_table_row_of(r->fighter_id);
    const plyr_costume& costume = row->costume[costume_index(r)];
    const bool variant = variant_of(r);

    init_player_facial_damage(r, obj);
    obj->motion_flags |= QXOBJ_VELOCITY | QXOBJ_SPIN;
    qxitem_set(&r->obj, &obj->header);
    obj->placement_flags |= kPlaceRepel | QXOBJ_GROUNDING | kPlace20;
    obj->placement_flags &= u8(~kPlaceFaceOpponent);
    obj->mirror_bone_table = &flipped_human_bones;
    if (!in_minigame() && !kata_mode) load_fstyle_signs(n, r->fighter_id);

    make_player(create_qxproc_anim, obj, r, &r->body_anim);
    make_player(create_qxproc_hand_anim, obj, r, &r->lefthand_anim);
    make_player(create_qxproc_hand_anim, obj, r, &r->lefthand_anim2);
    make_player(create_qxproc_hand_anim, obj, r, &r->righthand_anim);
    make_player(create_qxproc_hand_anim, obj, r, &r->righthand_anim2);

    // Kata mode loads no style scripts, animation tables or face players here, and p_plyr_start
    // likewise sets no stance.
    if (!kata_mode) {
        anim_table* tables = g_tables[n];
        if (!in_minigame()) {
            for (style_slot& slot : r->styles) {
                slot.script.pool = &r->script_pool;
                // The slot's position in the array picks the style from the table row: slot 2
                // reads row->styles[2]. A style number of NUM_FSTYLES or more marks an empty slot,
                // here and in the animation loop below.
                const u32 style = row->styles[&slot - r->styles];
                if (style < NUM_FSTYLES)
                    cmdscript_loadfile(&slot.script, fstyle_table[style].script_file);
            }
            if (row->script) {
                r->own_script.pool = &r->script_pool;
                cmdscript_loadfile(&r->own_script, row->script);
            }
        }
        if (hagvorn_game) {
            tables[4] = {r->minigame_anims, PLYR_MINIGAME_ANIMS};
            load_hagvorn_animations(r, &tables[4]);
        }
        const u32 q = r == &_qxpdata_plyrs[0] ? PLAYER1_ANIM_SLOT : PLAYER2_ANIM_SLOT;
        if (costume.anim_section) {
            // Table entries 0 to 2 serve the style slots, 3 the fighter's own animations and 4 the
            // mini-game ones.
            tables[3] = {r->own_anims, PLYR_OWN_ANIMS};
            add_file_to_load_queue(costume.anim_section, q, &tables[3]);
        }
        if (!in_minigame())
            for (s32 s = 0; s < 3; ++s) {
                const u32 style = row->styles[s];
                if (style >= NUM_FSTYLES) continue;
                r->styles[s].style = u32(fstyle_table[style].index);
                tables[s] = {r->styles[s].anims, PLYR_STYLE_ANIMS};
                add_file_to_load_queue(fstyle_table[style].anims_file, q, &tables[s]);
            }
        load_player_anim_sections(q, 0);
        if (r->face_poses) {
            make_player(create_qxproc_face_anim, obj, r, &r->face_anim);
            make_player(create_qxproc_face_anim, obj, r, &r->face_anim2);
        }
    }

    if (r->fighter_id == kTwoLightFighter)
        obj->light_mask = variant ? 0x80 : 0x40;
    else
        obj->light_mask = 0x0C;
    obj_create_sobjs(obj);
    obj_create_qxmaterials(obj);
    specular_light = get_last_directional_light(&plyr_light_list);
    specskin_initialize_clump(obj->clump[0]);
    build_bones_tbl(obj, costume.bone_list);
    plyr_obj_load_bld_data(r, obj, costume.blood_artid);
    insert_fgnd_qxobj(obj);
    start_cloth_bones(obj);

    if (row->weapon1)
        if (qxobj* w = load_weapon(obj, row->weapon1)) {
            plyr_weapon_grab(r, w);
            qxitem_set(&r->weapon1_reflection,
                       reinterpret_cast<qxhdr*>(load_weapon_reflection(obj, row->weapon1)));
        }
    if (row->weapon2)
        if (qxobj* w = load_weapon(obj, row->weapon2)) {
            plyr_weapon2_grab(r, w);
            qxitem_set(&r->weapon2_reflection,
                       reinterpret_cast<qxhdr*>(load_weapon_reflection(obj, row->weapon2)));
        }

    // Read before the placement below overwrites pos, so it holds the height the object had after
    // loading.
    r->start_height = obj->pos.y;
    if (proc->pid == PID_PLYR1) {
        p1_obj = obj;
        p1_life = 1.0f;
        // The fighters start two units apart on the x axis, at -1 and 1, with opposite quarter
        // turns about y (1.5707964 is half of pi).
        obj->pos = {-1.0f, 1.05f, 0.0f};
        obj->placement_flags |= QXOBJ_GROUNDING;
        ground_me(obj);
        obj->placement_flags &= u8(~QXOBJ_GROUNDING);
        obj->ang.y = 1.5707964f;
        init_p1_collision();
        update_qxobj(obj);
    } else {
        if (r->fighter_id != kBoss && r->fighter_id != kUnmirroredFighter)
            obj->state_flags |= QXOBJ_MIRRORED;
        // From here the opponent's loop in p_plyr_start can end, and once both objects are set
        // pw_plyr fills in his_obj and his_pdata.
        p2_obj = obj;
        p2_life = 1.0f;
        obj->pos = {1.0f, 1.05f, 0.0f};
        obj->ang.y = -1.5707964f;
        update_obj_pos(obj);
        init_p2_collision();
    }

    // The hooks go in before the transfer because p_plyr_start reads plyr_pdata and plyr_obj,
    // which pw_plyr fills when the process wakes.
    proc->prewake = pw_plyr;
    proc->postsleep = ps_plyr;
    if (qxproc* aux = proc_of(&r->aux_proc)) {
        aux->prewake = pw_plyr;
        aux->postsleep = ps_plyr;
        xfer_proc(aux, p_plyr_aux);
    }
    xfer_proc(proc, p_plyr_start);
}

f32 p_plyr_start() {
    qxpdata_plyr* r = plyr_pdata;
    qxobj* obj = plyr_obj;
    if (!r || !obj) return 1.0f;
    const s32 n = r->player_number;
    if (r->fighter_id == kBoss) {
        set_plyr_repel_scale(1.2f);
        start_uzgrath_eye_glow();
        start_uzgrath_ground_pound_crack();
    }
    qxpdata_anim* body = player_of(&r->body_anim);
    if (body) set_root_and_obj_movement_weights(body, 0.0f, 1.0f);
    if (!kata_mode && !in_minigame() && body) {
        // A record whose move set was never stepped still starts in slot 0.
        const style_slot* slot = active_style_slot_of(r);
        set_anim_script(body, static_cast<const qxa_hdr*>(slot->anims[0]), kStanceScriptFlags);
        xfer_proc(proc_of(&r->body_anim), p_animate);
    }

    qxobj* copy = nullptr;
    const plyr_table_row* row = plyr_table_row_of(r->fighter_id);
    const plyr_costume& costume = row->costume[costume_index(r)];
    // Bit 0x1 or 0x8 calls for a copy of the model. With 0x1 alone it is inserted in the
    // foreground but hidden; with 0x8 alone it is not inserted and not hidden; with both it is
    // inserted and stays visible.
    if (bgnd_flags & 0x9) {
        copy = load_plyr_shadow_model(r, OID_REFLECTION);
        if (copy) {
            build_bones_tbl(copy, shadow_bones);
            if (bgnd_flags & 0x1) insert_fgnd_qxobj(copy);
            if (!(bgnd_flags & 0x8)) hide_obj(copy);
            copy->light_mask = 0x4;
            r->shadow_bone_map = costume.shadow_bone_map;
            init_shadow(r, copy);
            if (r->shadow_box)
                create_shadow_proc(n ? PID_REFLECTION2 : PID_REFLECTION1, r, obj, copy,
                                   r->shadow_bone_map);
        }
    }
    (n ? p2_shadow_obj : p1_shadow_obj) = copy;

    obj->ground_table = costume.ground_table;
    if (costume.start_hook) costume.start_hook();
    // Stored only after the start hook has run, so a fighter deleted before this point does not
    // run the teardown for a set-up it never had.
    r->destroy_hook = costume.destroy_hook;

    // Each side looks for the other's object. Player 2 is created after player 1, so it is player
    // 1 that can be left waiting here, sleeping 2.0 between tests.
    for (;;) {
        if (n ? p1_obj : p2_obj) break;
        // An opponent whose creation failed never comes: stop waiting and leave the set-up to
        // the mode, which start_plyrs told.
        if (plyr_create_failed(n ? 0 : 1)) {
            std::fprintf(stderr, "p_plyr_start: player %d has no opponent; the fighter waits\n",
                         n + 1);
            jump_sleep(player_sleep_forever, 1.0f);
        }
        qxproc_sleep(2.0f);
    }
    // The sleeps ran the hooks again: the record and object are the context's once more.
    r = plyr_pdata;
    obj = plyr_obj;
    // The fighter may have been deleted while this process slept.
    if (!r || !obj) qxproc_die();
    qxitem_set(&r->his_proc, &(n ? p1_proc : p2_proc)->header);
    r->his_pdata = n ? p1_pdata : p2_pdata;
    r->his_obj = n ? p1_obj : p2_obj;
    r->input_side = n;
    r->pad = u32(n);

    r->taunt_strength = 1.0f;
    r->face_damage_max = 0;

    // Placing the tracker in the object's owned list ties its life to the object's.
    if (qxproc* track = create_qxproc_headtracking(PID_HEADTRACKING, obj, r))
        qx_insert(&track->header, &obj->owned_list);
    player_initialize_chores();
    jump_sleep((n ? p2_state : p1_state) == 0 ? drone_start : p_joy_start, 0.0f);
    return 1.0f;
}

f32 p_plyr_aux() {
    const bool first = aproc && aproc->pid == PID_PLYR1_AUX;
    if (!(first ? p2_obj : p1_obj)) return 1.0f;
    jump_sleep(p_plyr_aux2, 0.0f);
    return 1.0f;
}

f32 p_plyr_aux2() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return 1.0f;
    // Bleeding stops once the round or the game is over. The rate is a loss, so it is negated for
    // the damage call: a rate of 0.01 is passed as -0.01.
    if (r->bleed_rate != 0.0f && !f_round_over && !f_game_over) {
        if (r->player_number == 0)
            damage_p1(-1.0f * r->bleed_rate);
        else
            damage_p2(-1.0f * r->bleed_rate);
    }
    if (r->computer_controlled == 1)
        drone_ai_watcher();
    else if (r->aux_hook)
        r->aux_hook();
    return 1.0f;
}

qxobj* load_plyr_model(qxpdata_plyr* r, u32 pid) {
    if (pid != PID_PLYR1 && pid != PID_PLYR2) return nullptr;
    const s32 c2 = costume_index(r);
    const s32 var = variant_of(r) ? 1 : 0;
    const qx_file_info* section = get_player_section_file(r->fighter_id, var, c2);
    const u32 art = get_player_artid(r->fighter_id, var, c2);
    const qx_file_info* shared = get_player_shared_section_file(r->fighter_id);
    if (!section) return nullptr;
    load_ssf(section->home);
    r->model_directory = section->home;
    const bool first = pid == PID_PLYR1;
    // Player 1 uses section slots 2 and 3, player 2 slots 8 and 9, the higher of each pair for the
    // shared section. init_player_facial_damage looks for the face art in slot 2 or 8, so the
    // numbers must change together.
    const u32 slot = first ? 2 : 8;
    // Art of another fighter is unloaded first; a section already loading or loaded in this slot
    // is kept, so it need not be read again.
    if (!is_section_loading_or_loaded(slot, section)) {
        if (first)
            unload_player1_art();
        else
            unload_player2_art();
    }
    // Also finishes a read that player select started.
    load_section(slot, section);
    if (shared) load_section(slot + 1, shared);
    return load_model_for_plyr(art, first ? OID_PLYR1 : OID_PLYR2, first ? 0 : 1);
}

qxobj* load_plyr_shadow_model(qxpdata_plyr* r, u32 oid) {
    const plyr_table_row* row = plyr_table_row_of(r->fighter_id);
    if (!row) return nullptr;
    const s32 c = costume_index(r);
    const u32 art =
        variant_of(r) ? row->variant[c].reflection_artid : row->costume[c].reflection_artid;
    // The player index comes from the active fighter's object, not from r, so the caller needs the
    // context set; without it -1 is passed.
    const s32 player = !plyr_obj                    ? -1
                       : plyr_obj->oid == OID_PLYR1 ? 0
                       : plyr_obj->oid == OID_PLYR2 ? 1
                                                    : -1;
    return load_model_for_plyr(art, oid, player);
}

void load_player_anim_files_async(u32 queue, s32 fighter_id, s32 costume2) {
    const plyr_table_row* row = plyr_table_row_of(fighter_id);
    if (!row) return;
    // No fighter record is involved, so null is passed instead of a table to fill. player_create
    // queues the same files again with its own tables.
    add_file_to_load_queue(row->costume[costume2 ? 1 : 0].anim_section, queue, nullptr);
    if (!in_minigame())
        for (u32 style : row->styles)
            if (style < NUM_FSTYLES)
                add_file_to_load_queue(fstyle_table[style].anims_file, queue, nullptr);
    load_player_anim_sections(queue, 1);
}

void init_player_facial_damage(qxpdata_plyr* r, qxobj* obj) {
    const plyr_table_row* row = plyr_table_row_of(r->fighter_id);
    if (!row || !obj) return;
    const s32 c = costume_index(r);
    const char* face = variant_of(r) ? row->variant[c].face_texture : row->costume[c].face_texture;
    if (!face) return;
    const s32 slot = obj->oid == OID_PLYR1 ? 2 : obj->oid == OID_PLYR2 ? 8 : -1;
    if (slot < 0) return;
    const u32 art = get_nth_art_type_in_section_slot(slot, 1, 0);
    if (!art) return;
    ani_texture_control* control = append_wiff_to_clump_material(slot, art, obj->clump[0], face);
    if (!control) return;
    // add_facial_damage picks frames 0 to 3, so only a texture of exactly four frames is kept.
    // With any other count the control is destroyed and face_damage_control stays empty.
    if (get_ani_texture_numframes(control) == 4)
        insert_ani_texture_control_item(control, &r->face_damage_control);
    else
        destroy_ani_texture_control(control);
}

void add_facial_damage(f32 amount) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    // The cap makes the exact comparison with 1.0 below dependable. From 0.4, an amount of 0.2
    // gives 0.6 and frame 2; a further 0.5 would give 1.1, is cut to 1.0, shows frame 3 and sets
    // face_damage_max.
    r->facial_damage = std::min(r->facial_damage + amount, 1.0f);
    if (!r->face_damage_max && r->facial_damage == 1.0f) r->face_damage_max = 1;
    if (ani_texture_control* c = ck_ani_texture_control_item(&r->face_damage_control)) {
        const f32 d = r->facial_damage;
        set_ani_texture_frame(c, d > 0.85f ? 3 : d > 0.5f ? 2 : d > 0.25f ? 1 : 0);
    }
}

void show_player(qxpdata_plyr* r) {
    qxobj* obj = obj_of(&r->obj);
    unhide(obj);
    // Weapons come back only in slot 2, the weapon style, whereas hide_player hides them whatever
    // the style.
    if (r->active_style_slot == 2) plyr_weapon_show(r);
    if (bgnd_flags & 0x8) unhide(obj && obj == p1_obj ? p1_shadow_obj : p2_shadow_obj);
    unhide(r->shadow_box);
}

void hide_player(qxpdata_plyr* r) {
    qxobj* obj = obj_of(&r->obj);
    hide(obj);
    plyr_weapon_hide(r);
    hide(obj && obj == p1_obj ? p1_shadow_obj : p2_shadow_obj);
    hide(r->shadow_box);
}

void hide_player_extras(qxpdata_plyr* r) {
    qxobj* obj = obj_of(&r->obj);
    if (!obj) return;
    hide(obj_of(&r->aux_weapon));
    hide(obj_of(&r->aux_weapon_reflection));
    // The list can hold data of other types, so the vtable is tested before the cast.
    for (qxptr* n = first_qxptr(&obj->attached_list); n; n = next_qxptr(n))
        if (n->object->vtbl == &vtbl_qxobj) hide_obj(reinterpret_cast<qxobj*>(n->object));
}

void move_player(qxobj* obj, const RwV3d* position, const RwV3d* angles) {
    // The distance must be taken before pos is overwritten. A move from x -1 to x 1 gives 2, and
    // the cloth is shifted by the same amount to stay with the body.
    const RwV3d d = {position->x - obj->pos.x, position->y - obj->pos.y, position->z - obj->pos.z};
    obj->pos = *position;
    obj->ang = *angles;
    update_obj_pos(obj);
    obj_translate_cloth(obj, &d);
}

qxproc* xfer_player_proc(qxproc* proc, qxproc_code routine) {
    qxhdr* data = pdata_of_proc(proc);
    // Clearing the status keeps the old routine's script state from carrying over into the new
    // one. Data of another type is left alone, and the transfer happens either way.
    if (data && data->vtbl == &vtbl_qxpdata_plyr)
        reinterpret_cast<qxpdata_plyr*>(data)->interpreter.status = 0;
    xfer_proc(proc, routine);
    return proc;
}

s32 get_player_number(const qxobj* obj) {
    if (!obj) return -1;
    // Objects that are neither fighter's main model, such as the copy made with OID_REFLECTION,
    // give -1 just as null does.
    return obj->oid == OID_PLYR1 ? 0 : obj->oid == OID_PLYR2 ? 1 : -1;
}

void delete_player1() {
    delete_player(0);
}

void delete_player2() {
    delete_player(1);
}

void rnd_plyrs() {
    p1_char = random_unlocked_fighter();
    p2_char = random_unlocked_fighter();
    // Different fighters leave the flags as they are. When the same one is drawn twice, a coin
    // toss gives one side the mirror colours and clears them on the other, so the two can be told
    // apart; start_plyr turns the flag into PLYR_SEL_VARIANT.
    if (p1_char != p2_char) return;
    if (randu0(2) != 0) {
        p2_select_flags |= SEL_MIRROR_COLOURS;
        p1_select_flags &= ~SEL_MIRROR_COLOURS;
    } else {
        p1_select_flags |= SEL_MIRROR_COLOURS;
        p2_select_flags &= ~SEL_MIRROR_COLOURS;
    }
}

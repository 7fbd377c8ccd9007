// Emitter and drawing bindings to objects and bones, owned objects, and effect clones with their
// weak hold on the source.
#include "EffectFixture.h"

#include "render/qx_transl.h"

namespace {

// Births at the emitter's origin, carried from frame to frame.
void point_births(pfx_instance* i) {
    pfxvm_spawn_point(&i->spawn, PFXRF_POSITION, 0, 0, 0);
    pfxvm_update_copy(&i->program, PFXRF_POSITION);
}

class Binding : public EffectTest {
  protected:
    pfx* make(s32 births = 1) {
        pfx* e = nullptr;
        EXPECT_NE(pfx_create_raw_userdata(0, 0, 50, 0x2, 0, point_births, 0x2002, pfx_generic_run,
                                          &e),
                  nullptr);
        if (e) e->instance.spawn.birth_rate = births;
        return e;
    }
    // The callback part of drawing: what render_pfx puts into the current frame's matrix.
    static void run_transform(pfx* e) {
        apfx = e;
        e->instance.transform_cb();
        apfx = nullptr;
    }
    static RwV3d translation(pfx* e) {
        const f32* t = pfx_current_frame(e)->matrix[3];
        return {t[0], t[1], t[2]};
    }
};

TEST_F(Binding, ARenderOffsetGoesAlongTheObjectsOwnAxes) {
    pfx* e = make();
    qxobj* o = frame_object({5, 0, 0});
    RwMatrix* m = RwFrameGetMatrix(o->frame);
    m->right = {0, 1, 0}; // a quarter turn about z: up is the world's -x
    m->up = {-1, 0, 0};
    pfx_bind_render_to_obj(e, o, 0);
    EXPECT_EQ(e->render_matrix, m);
    EXPECT_EQ(e->bound_matrix, m);
    e->render_offset = {0, 0.5f, 0};
    run_transform(e);
    EXPECT_EQ(translation(e).x, 5.0f); // without flag 0x10 the offset is not applied
    e->flags |= PFX_RENDER_OFFSET;
    run_transform(e);
    const RwV3d t = translation(e);
    EXPECT_FLOAT_EQ(t.x, 4.5f);
    EXPECT_FLOAT_EQ(t.y, 0.0f);
    const f32(*f)[4] = pfx_current_frame(e)->matrix;
    EXPECT_EQ(f[0][1], 1.0f);
    EXPECT_EQ(f[0][3], 0.0f); // the fourth column is 0, 0, 0, 1 whatever the matrix's flags
    EXPECT_EQ(f[3][3], 1.0f);
}

TEST_F(Binding, OwnedObjectsDieWithTheEffect) {
    enum How { NEW_OBJ, EMITTER, EMITTER_OWNED, RENDER_OWNED, BONE_AFTER_OWNED };
    struct Case {
        How how;
        bool dies;
    };
    for (Case c : {Case{NEW_OBJ, true}, Case{EMITTER, false}, Case{EMITTER_OWNED, true},
                   Case{RENDER_OWNED, true}, Case{BONE_AFTER_OWNED, false}}) {
        pfx* e = make();
        qxobj* o = nullptr;
        switch (c.how) {
        case NEW_OBJ:
            o = pfx_bind_to_new_obj(e, 0x2046);
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->oid, 0x2046u);
            EXPECT_NE(find_in_qxlist(&o->header, &particle_qxobj_list), nullptr);
            break;
        case EMITTER:
        case EMITTER_OWNED:
            o = frame_object();
            pfx_bind_emitter_to_obj(e, o, c.how == EMITTER_OWNED);
            break;
        case RENDER_OWNED:
            o = frame_object();
            pfx_bind_render_to_obj(e, o, 1);
            break;
        case BONE_AFTER_OWNED: // a bone binding gives up the ownership
            o = boned_object(2);
            pfx_bind_emitter_to_obj(e, o, 1);
            pfx_bind_emitter_to_obj_bone(e, o, 1);
            EXPECT_TRUE(o->bones[1].flags & BONE_WORLD_CURRENT);
            break;
        }
        qxitem obj;
        qxitem_set(&obj, &o->header);
        qxhdr_destroy(&e->header);
        EXPECT_EQ(!alive(obj), c.dies) << c.how;
    }
    // A bone the object lacks binds nothing.
    pfx* e = make();
    qxobj* o = boned_object(2);
    pfx_bind_emitter_to_obj_bone(e, o, 2);
    pfx_bind_render_to_obj_bone(e, o, -1);
    EXPECT_FALSE(alive(e->emitter_obj));
    EXPECT_FALSE(alive(e->render_obj));
    EXPECT_EQ(e->instance.spawn.emitter_matrix, nullptr);
}

TEST_F(Binding, AnEmitterOnAMovingBoneLeavesATrailAndDrawingOnItCarriesTheParticles) {
    qxobj* o = boned_object(3);
    qxbone& bone = o->bones[2];
    pfx* trail = make();
    pfx_bind_emitter_to_obj_bone(trail, o, 2);
    pfx* carried = make();
    pfx_bind_render_to_obj_bone(carried, o, 2);
    EXPECT_EQ(trail->instance.spawn.emitter_matrix, &bone.world);
    EXPECT_EQ(carried->bound_matrix, &bone.world);
    for (s32 t = 0; t < 4; ++t) {
        bone.world.pos = {f32(t), 1.0f, 0.0f};
        tick();
    }
    ASSERT_EQ(trail->instance.live_count, 4);
    ASSERT_EQ(carried->instance.live_count, 4);
    for (s32 i = 0; i < 4; ++i) {
        EXPECT_EQ(field(trail, PFXRF_POSITION, i)[0], f32(i)) << i; // where the bone was
        EXPECT_EQ(field(carried, PFXRF_POSITION, i)[0], 0.0f) << i; // in the bone's space
    }
    run_transform(carried);
    EXPECT_EQ(translation(carried).x, 3.0f); // drawn where the bone is now
    EXPECT_EQ(translation(trail).x, 0.0f);   // unbound drawing: the world
}

TEST_F(Binding, ASubObjectBindingTakesItsFramesWorldMatrixOnce) {
    pfx* e = make();
    RwFrame* parent = RwFrameCreate();
    RwFrame* child = RwFrameCreate();
    RwFrameAddChild(parent, child);
    RwFrameGetMatrix(parent)->pos = {0, 2, 0};
    RwFrameGetMatrix(child)->pos = {1, 0, 0};
    RwFrameUpdateObjects(parent);
    qxsobj* s = get_qxsobj(child);
    ASSERT_NE(s, nullptr);
    pfx_bind_render_to_sobj(e, s, 0);
    EXPECT_EQ(e->bound_matrix, RwFrameGetLTM(child));
    run_transform(e);
    EXPECT_EQ(translation(e).x, 1.0f);
    EXPECT_EQ(translation(e).y, 2.0f);
    qxhdr_destroy(&s->header);
    RwFrameDestroyHierarchy(parent);
}

TEST_F(Binding, AClonesSourceIsAWeakReferenceEvenWhenItsAddressIsTakenAgain) {
    pfx* source = make();
    tick();
    pfx_clone* clone = pfx_create_clone(source);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(find_in_qxlist(&clone->header, &pfx_clone_render_list), nullptr);
    qxitem c;
    qxitem_set(&c, &clone->header);
    qxobj* o = pfx_clone_bind_render_to_new_obj(clone, 0x2047);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(clone->matrix, RwFrameGetMatrix(o->frame));
    qxitem obj;
    qxitem_set(&obj, &o->header);

    // The source dies and a new effect takes its block: same address, same operation table.
    qxhdr_destroy(&source->header);
    purge_delayed_mem_frees();
    pfx* newcomer = make();
    ASSERT_EQ(newcomer, source);
    tick();
    ASSERT_GT(newcomer->instance.live_count, 0);
    init_transl_system();
    InsertPFXCloneInTranslTree(clone);
    EXPECT_EQ(num_transl_sort_nodes, 0); // not drawn as the newcomer
    EXPECT_FALSE(alive(c));              // but removed
    EXPECT_FALSE(alive(obj));            // with the frame object it owned
}

} // namespace

#include "render/qx_plugins.h"

RwInt32 QxmaterialGlobalOffset = -1, QxmaterialLocalOffset = -1;
RwInt32 QxsobjGlobalOffset = -1, QxsobjLocalOffset = -1;
RwInt32 QxobjGlobalOffset = -1, QxobjLocalOffset = -1;

namespace {

// The engine-global words are registered but unused.
void* global_ctor(void* object, RwInt32, RwInt32) {
    return object;
}
void* global_dtor(void* object, RwInt32, RwInt32) {
    return object;
}

template <typename T> T* data_at(void* object, RwInt32 offset) {
    return reinterpret_cast<T*>(static_cast<u8*>(object) + offset);
}
template <typename T> const T* data_at(const void* object, RwInt32 offset) {
    return reinterpret_cast<const T*>(static_cast<const u8*>(object) + offset);
}

} // namespace

void* QxmaterialDataConstructor(void* object, RwInt32, RwInt32) {
    if (QxmaterialLocalOffset > 0)
        *data_at<QxmaterialData>(object, QxmaterialLocalOffset) = {0, 0.0f, nullptr};
    return object;
}
void* QxmaterialDataDestructor(void* object, RwInt32, RwInt32) {
    return object;
}
void* QxmaterialDataCopier(void* dst, const void* src, RwInt32, RwInt32) {
    QxmaterialData* d = data_at<QxmaterialData>(dst, QxmaterialLocalOffset);
    const QxmaterialData* s = data_at<QxmaterialData>(src, QxmaterialLocalOffset);
    d->word = s->word;
    d->shininess = s->shininess;
    return dst;
}

void* QxsobjDataConstructor(void* object, RwInt32, RwInt32) {
    if (QxsobjLocalOffset > 0) *data_at<QxsobjData>(object, QxsobjLocalOffset) = {0, nullptr};
    return object;
}
void* QxsobjDataDestructor(void* object, RwInt32, RwInt32) {
    return object;
}
void* QxsobjDataCopier(void* dst, const void* src, RwInt32, RwInt32) {
    data_at<QxsobjData>(dst, QxsobjLocalOffset)->word =
        data_at<QxsobjData>(src, QxsobjLocalOffset)->word;
    return dst;
}

void* QxobjDataConstructor(void* object, RwInt32, RwInt32) {
    if (QxobjLocalOffset > 0) data_at<QxobjData>(object, QxobjLocalOffset)->obj = nullptr;
    return object;
}
void* QxobjDataDestructor(void* object, RwInt32, RwInt32) {
    return object;
}
// A cloned clump leads to the same game object.
void* QxobjDataCopier(void* dst, const void* src, RwInt32, RwInt32) {
    data_at<QxobjData>(dst, QxobjLocalOffset)->obj = data_at<QxobjData>(src, QxobjLocalOffset)->obj;
    return dst;
}

RwBool RpMaterialQxmaterialPluginAttach() {
    QxmaterialGlobalOffset =
        RwEngineRegisterPlugin(4, QXMATERIAL_PLUGIN_ID, global_ctor, global_dtor);
    if (QxmaterialGlobalOffset < 0) return FALSE;
    QxmaterialLocalOffset = RpMaterialRegisterPlugin(
        sizeof(QxmaterialData), QXMATERIAL_PLUGIN_ID, QxmaterialDataConstructor,
        QxmaterialDataDestructor, QxmaterialDataCopier);
    return QxmaterialLocalOffset >= 0;
}

RwBool RpAtomicQxsobjPluginAttach() {
    QxsobjGlobalOffset = RwEngineRegisterPlugin(4, QXSOBJ_PLUGIN_ID, global_ctor, global_dtor);
    if (QxsobjGlobalOffset < 0) return FALSE;
    QxsobjLocalOffset =
        RpAtomicRegisterPlugin(sizeof(QxsobjData), QXSOBJ_PLUGIN_ID, QxsobjDataConstructor,
                               QxsobjDataDestructor, QxsobjDataCopier);
    return QxsobjLocalOffset >= 0;
}

RwBool RpClumpQxobjPluginAttach() {
    QxobjGlobalOffset = RwEngineRegisterPlugin(4, QXOBJ_PLUGIN_ID, global_ctor, global_dtor);
    if (QxobjGlobalOffset < 0) return FALSE;
    QxobjLocalOffset =
        RpClumpRegisterPlugin(sizeof(QxobjData), QXOBJ_PLUGIN_ID, QxobjDataConstructor,
                              QxobjDataDestructor, QxobjDataCopier);
    return QxobjLocalOffset >= 0;
}

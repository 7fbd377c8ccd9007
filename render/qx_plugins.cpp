/*
 * Attaches a small game record to the kit's materials, atomics and clumps, and supplies the
 * callbacks through which the kit constructs, copies and streams it. An attach function registers
 * an engine-global word, then the per-object data, then the stream callbacks, and stops at the
 * first refusal. The local offset it stores is what the callbacks add to an object's address; the
 * offset arguments they are passed go unused. The attach calls therefore have to come before such
 * objects are created.
 */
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

// Plugin data lies inside the kit object's own allocation, offset bytes from its start. The offset
// must be one the kit assigned, since -1 would point before the object.
template <typename T> T* data_at(void* object, RwInt32 offset) {
    return reinterpret_cast<T*>(static_cast<u8*>(object) + offset);
}
template <typename T> const T* data_at(const void* object, RwInt32 offset) {
    return reinterpret_cast<const T*>(static_cast<const u8*>(object) + offset);
}

} // namespace

void* QxmaterialDataConstructor(void* object, RwInt32, RwInt32) {
    // Until registration has returned, the offset is still -1, and writing there would hit memory
    // before the object.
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
    // Only the two plain values are copied; dst keeps its own qxmat, so the copy does not take
    // over the source's link to a game record.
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
    // The sobj pointer is left out, so a cloned atomic needs its own link to a qxsobj.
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

RwInt32 QxmaterialDataGetStreamSize(const void*, RwInt32, RwInt32) {
    // Version, word and shininess at 4 bytes each. It has to equal what the writer puts out and
    // the reader takes, or the stream position is wrong for whatever follows.
    return 12;
}

RwStream* QxmaterialDataWriteStream(RwStream* stream, RwInt32, const void* object, RwInt32,
                                    RwInt32) {
    if (!stream || !object) return nullptr;
    const QxmaterialData* d = data_at<QxmaterialData>(object, QxmaterialLocalOffset);
    // The cast keeps the bit pattern: a word with bit 31 set goes out as a negative integer and
    // comes back unchanged through the RwUInt32 cast in the reader.
    const RwInt32 words[2] = {RwInt32(QX_PLUGIN_STREAM_VERSION), RwInt32(d->word)};
    if (!RwStreamWriteInt32(stream, words, sizeof words)) return nullptr;
    return RwStreamWriteReal(stream, &d->shininess, sizeof(RwReal));
}

RwStream* QxmaterialDataReadStream(RwStream* stream, RwInt32, void* object, RwInt32, RwInt32) {
    if (!stream || !object) return nullptr;
    RwInt32 words[2];
    RwReal shininess;
    // Only the low 16 bits are compared: 0x00050001 is accepted, 0x00000002 is refused. The
    // version is read alone, so a refusal comes before the fields are consumed.
    if (!RwStreamReadInt32(stream, words, 4) ||
        (RwUInt32(words[0]) & 0xFFFF) != QX_PLUGIN_STREAM_VERSION)
        return nullptr;
    if (!RwStreamReadInt32(stream, &words[1], 4) || !RwStreamReadReal(stream, &shininess, 4))
        return nullptr;
    // The object is touched only after all reads have succeeded, so a short stream leaves its
    // earlier values in place.
    QxmaterialData* d = data_at<QxmaterialData>(object, QxmaterialLocalOffset);
    d->word = RwUInt32(words[1]);
    d->shininess = shininess;
    return stream;
}

RwInt32 QxsobjDataGetStreamSize(const void*, RwInt32, RwInt32) {
    // Version and word only; the sobj pointer has no meaning outside the running program.
    return 8;
}

RwStream* QxsobjDataWriteStream(RwStream* stream, RwInt32, const void* object, RwInt32, RwInt32) {
    if (!stream || !object) return nullptr;
    const RwInt32 words[2] = {RwInt32(QX_PLUGIN_STREAM_VERSION),
                              RwInt32(data_at<QxsobjData>(object, QxsobjLocalOffset)->word)};
    return RwStreamWriteInt32(stream, words, sizeof words);
}

RwStream* QxsobjDataReadStream(RwStream* stream, RwInt32, void* object, RwInt32, RwInt32) {
    if (!stream || !object) return nullptr;
    RwInt32 words[2];
    if (!RwStreamReadInt32(stream, words, 4) ||
        (RwUInt32(words[0]) & 0xFFFF) != QX_PLUGIN_STREAM_VERSION)
        return nullptr;
    if (!RwStreamReadInt32(stream, &words[1], 4)) return nullptr;
    data_at<QxsobjData>(object, QxsobjLocalOffset)->word = RwUInt32(words[1]);
    return stream;
}

// The game object is set at run time: nothing travels.
RwInt32 QxobjDataGetStreamSize(const void*, RwInt32, RwInt32) {
    return 0;
}
RwStream* QxobjDataWriteStream(RwStream* stream, RwInt32, const void*, RwInt32, RwInt32) {
    return stream;
}
RwStream* QxobjDataReadStream(RwStream* stream, RwInt32, void*, RwInt32, RwInt32) {
    return stream;
}

RwBool RpMaterialQxmaterialPluginAttach() {
    QxmaterialGlobalOffset =
        RwEngineRegisterPlugin(4, QXMATERIAL_PLUGIN_ID, global_ctor, global_dtor);
    if (QxmaterialGlobalOffset < 0) return FALSE;
    QxmaterialLocalOffset = RpMaterialRegisterPlugin(
        sizeof(QxmaterialData), QXMATERIAL_PLUGIN_ID, QxmaterialDataConstructor,
        QxmaterialDataDestructor, QxmaterialDataCopier);
    if (QxmaterialLocalOffset < 0) return FALSE;
    // The stream registration returns the plugin's offset on success, so equality with the stored
    // one is the success test. It comes last because it needs the plugin to be registered already.
    return RpMaterialRegisterPluginStream(QXMATERIAL_PLUGIN_ID, QxmaterialDataReadStream,
                                          QxmaterialDataWriteStream,
                                          QxmaterialDataGetStreamSize) == QxmaterialLocalOffset;
}

RwBool RpAtomicQxsobjPluginAttach() {
    QxsobjGlobalOffset = RwEngineRegisterPlugin(4, QXSOBJ_PLUGIN_ID, global_ctor, global_dtor);
    if (QxsobjGlobalOffset < 0) return FALSE;
    QxsobjLocalOffset =
        RpAtomicRegisterPlugin(sizeof(QxsobjData), QXSOBJ_PLUGIN_ID, QxsobjDataConstructor,
                               QxsobjDataDestructor, QxsobjDataCopier);
    if (QxsobjLocalOffset < 0) return FALSE;
    return RpAtomicRegisterPluginStream(QXSOBJ_PLUGIN_ID, QxsobjDataReadStream,
                                        QxsobjDataWriteStream,
                                        QxsobjDataGetStreamSize) == QxsobjLocalOffset;
}

RwBool RpClumpQxobjPluginAttach() {
    QxobjGlobalOffset = RwEngineRegisterPlugin(4, QXOBJ_PLUGIN_ID, global_ctor, global_dtor);
    if (QxobjGlobalOffset < 0) return FALSE;
    QxobjLocalOffset =
        RpClumpRegisterPlugin(sizeof(QxobjData), QXOBJ_PLUGIN_ID, QxobjDataConstructor,
                              QxobjDataDestructor, QxobjDataCopier);
    if (QxobjLocalOffset < 0) return FALSE;
    return RpClumpRegisterPluginStream(QXOBJ_PLUGIN_ID, QxobjDataReadStream, QxobjDataWriteStream,
                                       QxobjDataGetStreamSize) == QxobjLocalOffset;
}

#include "assets/gcinstance.h"

skin_model_record* SkinLoad(const u8*, u32, u32, u32) {
    return nullptr;
}
RwBool RpClumpPackedModelPluginAttach() {
    return TRUE;
}
s32 packed_models_alive() {
    return 0;
}

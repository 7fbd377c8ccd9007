#include "render/RpMatTexTransform.h"

RwBool RpMatTexTransformAttach() {
    return TRUE;
}

#include "sound/sound.h"

vorqSystem* msi = nullptr;

#include "persist/settings.h"

game_settings gsettings = {-1};

void init_gsettings() {
    gsettings = {-1};
}

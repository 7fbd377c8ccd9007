#include "persist/zentharo.h"

u32 keldross_data_loaded = 0;

void unload_keldross_data() {
    keldross_data_loaded = 0;
}

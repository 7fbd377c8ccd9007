#include "effects/sea_fx_least.h"

qxpfx_rain_request qxpfx_rain_setting = {};

void start_qxpfx_rain(s32 rain, s32 splash) {
    ++qxpfx_rain_setting.starts;
    qxpfx_rain_setting.rain = rain;
    qxpfx_rain_setting.splash = splash;
}

/*
 * Places the eight lamps on a ring about 14.9 units from the origin, at height 1.5.
 */
#include "stage/portal_lamps_least.h"

const portal_lamp portal_lamp_data[NUM_PORTAL_LAMPS] = {
    {4, 8.63f, 1.5f, -12.12f},  {5, 12.19f, 1.5f, -8.46f},  {6, 12.19f, 1.5f, 8.46f},
    {7, 8.63f, 1.5f, 12.12f},   {8, -8.63f, 1.5f, 12.12f},  {9, -12.19f, 1.5f, 8.46f},
    {10, -12.19f, 1.5f, -8.46f}, {11, -8.63f, 1.5f, -12.12f},
};

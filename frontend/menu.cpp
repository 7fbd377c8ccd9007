#include "frontend/menu.h"

u32 menu_selection_disabled = 0;

void menu_selection_off() {
    menu_selection_disabled = 1;
}

void menu_selection_on() {
    menu_selection_disabled = 0;
}

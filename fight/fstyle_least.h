#pragma once
// The fighting-style table's start-up before the table exists, plainly minimal.
void init_fight_style_table();

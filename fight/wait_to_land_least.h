#pragma once
// The landing wait of the move primitives before it lands there, plainly minimal: grounding on,
// a tick at a time while the fighter falls, then the move's motion stopped and the fighter
// stuck to the floor.
void wait_to_land();

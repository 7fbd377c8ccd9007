#include "sound/vorqMusyXStream_least.h"

void vorqStreamInit() {}
void vorqStreamUnInit() {}
void vorqStreamStop(vorqPlayback*) {}

#include "message/draw.h"

// The cell table arrives with the interpreter; until then no cell has a layer.
int MSGlayerOf(int32_t, MsgLayer*) { return 0; }

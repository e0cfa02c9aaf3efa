// Do-nothing stand-ins; see pending.h. One per function, grouped by module.
#include "shell/pending.h"

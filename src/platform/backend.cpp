/*
 * Holds the process-wide backend choice, normalised to 0 or 1.
 */
#include "platform/backend.h"

namespace {
int g_headless = 0;
}

void PLTuseHeadless(int on) { g_headless = on != 0; }
int PLTisHeadless() { return g_headless; }

#pragma once
// The application-information store (title, version format, rights notice, web address, spare items)
// and the dormant screen-saver message hooks.
#include <cstdint>

// The build's defaults (CMake cache settings MIVO_TITLE, MIVO_RIGHTS, MIVO_WEB), CP932.
extern const char* const APPdefaultTitle;

// key = group x 256 + index. 1 for a string item, 0 for a number item, -1 when the key names no item.
int APPinfoKind(int32_t key);
// The string item (null when the key names no string item); it holds at most 255 bytes and a 0.
const char* APPinfoString(int32_t key);
// Stores at most 255 bytes of text; 0 when the key names no string item.
int APPinfoSetString(int32_t key, const char* text);
uint32_t APPinfoNumber(int32_t key);
int APPinfoSetNumber(int32_t key, uint32_t value);
// Every item to its start-up default.
void APPinfoDefaults();

// Screen-saver hooks: bit 0 of mask sets (on) or clears the request of both hooks; a requested hook is
// installed (the screen saver is then held off), a cleared one removed. Returns 1.
int APPsetMessageHooks(void* window, uint32_t mask, int on);
int APPmessageHooksInstalled();
// The store's defaults and the hooks out: the start-up state.
void APPappInfoReset();

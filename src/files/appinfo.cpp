/*
 * Keeps a fixed table of items, each addressed by a numeric key and holding either text or a
 * number, and a small record of two message hooks that decides whether the screen saver may start.
 * Find turns a key into an index shared by kItems (kind and default) and g_values (current value),
 * and the accessors check the kind before they touch the value. APPinfoDefaults has to run before
 * the defaults can be read; until then strings are empty and numbers 0. The hook bits are
 * bookkeeping whose one outside effect is the call to PLTallowScreenSaver.
 */
#include "files/appinfo.h"

#include <cstdio>
#include <cstring>

#include "platform/window.h"

#ifndef MIVO_TITLE
#define MIVO_TITLE "Mivo"
#endif
#ifndef MIVO_RIGHTS
#define MIVO_RIGHTS ""
#endif
#ifndef MIVO_WEB
#define MIVO_WEB ""
#endif

const char* const APPdefaultTitle = MIVO_TITLE;

namespace {

struct AppInfoItem {
  int32_t key;
  bool isString;
  const char* initial;  // string items
  uint32_t number;      // number items
};

constexpr AppInfoItem kItems[] = {
    {0, true, MIVO_TITLE, 0},      {256, true, "%s Ver.%d.%02d", 0}, {257, true, MIVO_TITLE, 0},
    {258, false, nullptr, 1},      {259, false, nullptr, 0},         {512, true, "", 0},
    {513, true, "", 0},            {514, false, nullptr, 0},         {515, false, nullptr, 0},
    {768, true, "", 0},            {769, true, "", 0},               {770, false, nullptr, 0},
    {771, false, nullptr, 0},      {1024, true, "", 0},              {1025, true, "", 0},
    {1026, false, nullptr, 0},     {1027, false, nullptr, 0},        {1280, true, "%s", 0},
    {1281, true, MIVO_RIGHTS, 0},  {1536, true, "%s", 0},            {1537, true, MIVO_WEB, 0},
    {1792, true, "", 0},           {4096, true, "", 0},              {4352, true, "", 0},
    {4608, true, "", 0},           {4864, true, "", 0},              {5120, true, "", 0},
};
constexpr int kCount = sizeof kItems / sizeof kItems[0];

struct AppInfoValue {
  char text[256];
  uint32_t number;
};
AppInfoValue g_values[kCount];

struct Hooks {
  uint32_t request;    // bit 0 get-message hook, bit 1 call-window-procedure hook
  uint32_t installed;  // the same bits
  int suppress;
};
Hooks g_hooks;

int Find(int32_t key) {
  for (int i = 0; i < kCount; ++i)
    if (kItems[i].key == key) return i;
  return -1;
}

}  // namespace

int APPinfoKind(int32_t key) {
  const int i = Find(key);
  return i < 0 ? -1 : kItems[i].isString ? 1 : 0;
}

const char* APPinfoString(int32_t key) {
  const int i = Find(key);
  return i >= 0 && kItems[i].isString ? g_values[i].text : nullptr;
}

int APPinfoSetString(int32_t key, const char* text) {
  const int i = Find(key);
  if (i < 0 || !kItems[i].isString) return 0;
  // The text is copied through a fixed %s, so percent signs in it, as in the version format, are
  // stored as they are; null stores an empty string.
  std::snprintf(g_values[i].text, sizeof g_values[i].text, "%s", text ? text : "");
  return 1;
}

uint32_t APPinfoNumber(int32_t key) {
  const int i = Find(key);
  return i >= 0 && !kItems[i].isString ? g_values[i].number : 0;
}

int APPinfoSetNumber(int32_t key, uint32_t value) {
  const int i = Find(key);
  if (i < 0 || kItems[i].isString) return 0;
  g_values[i].number = value;
  return 1;
}

void APPinfoDefaults() {
  for (int i = 0; i < kCount; ++i) {
    g_values[i] = AppInfoValue{};
    if (kItems[i].isString)
      std::snprintf(g_values[i].text, sizeof g_values[i].text, "%s", kItems[i].initial);
    else
      g_values[i].number = kItems[i].number;
  }
}

int APPsetMessageHooks(void*, uint32_t mask, int on) {
  // Bit 0 switches both hooks as a pair, giving 3 or 0. Without it the request stays, but the
  // installed bits and the screen saver are still brought in line with it.
  if (mask & 1) g_hooks.request = on ? 3u : 0u;
  g_hooks.installed = g_hooks.request;  // requested hooks go in, cleared ones come out
  g_hooks.suppress = g_hooks.request != 0;
  // While a hook is in, the screen saver is held off; otherwise it may start as usual.
  PLTallowScreenSaver(!g_hooks.installed);
  return 1;
}

int APPmessageHooksInstalled() { return g_hooks.installed != 0; }

void APPappInfoReset() {
  APPinfoDefaults();
  g_hooks = Hooks{};
}

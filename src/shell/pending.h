#pragma once
// Entry points the shell calls in modules that are not built yet, under their real names and
// signatures. When a module lands, replace its block here by an #include of its header and delete its
// stand-ins from pending.cpp in the same commit.
#include <cstdint>

#include "platform/events.h"

// ---- files: packs, scrambling keys, the error report's quiet flag
void FILsetPackKeyMode(int32_t mode);
void FILmakePackKey(uint32_t value);
void FILsetSaveKeyMode(int32_t mode);
inline constexpr uint32_t FILstartupKeyValue = 0x4D49564Fu;  // the fixed pack key value of start-up
int FPKmount(const char* packPath, int32_t firstSlot);     // slots filled, 0 on failure
void FPKunmountAll();
extern uint32_t QuietErrors;

// ---- save: global flags and values (kept in memory until the save module lands), page ring
int SAVreadGlobal();
int SAVtestGblFlag(int32_t f);
void SAVsetGblFlag(int32_t f);
void SAVclearGblFlag(int32_t f);
int32_t SAVgetGblValue(int32_t i);
void SAVsetGblValue(int32_t i, int32_t v);
int SAVmakeThumbnail();
int32_t SAVpushRing();
int SAVwriteRingFile();
void SAVbindCommands();

// ---- script, display and blitters: built
#include "blit/blit.h"
#include "display/d3d.h"
#include "display/display.h"
#include "display/image.h"
#include "display/surface.h"
#include "script/command.h"
#include "script/fix.h"
#include "script/interp.h"
#include "script/regs.h"

#include "scene/scene.h"
#include "shell/compose.h"

// ---- message text and fonts
extern int32_t MsgSmoothWords[3];  // [1] the configured smoothing-off word
extern int32_t FontKindSetting[2];  // [1] the configured face kind
void MSGbindCommands();

// ---- input devices, cursors and the input method
extern int32_t InputSwitches[3];  // keyboard, mouse, joystick
int DILinit(void* window);
void DILshutdown();
int DILrecreate(void* window);
void DILacquire(int on);
void DILupdate();
void DILclearStateGroups(int script, int raw, int prevScript, int prevRaw);
void DILbindCommands();
const char* CURload(const char* name);  // the path loaded, "" when none
const char* CURcurrentPath();          // the loaded custom cursor file, "" when none
void CURupdate(int force);
extern int32_t ImePolicy[4];  // enable, open, system interface, maximum composition length
int IMEattach(void* window);
int IMEdetach();
int IMEapplyPolicy();
int IMEfilterMessage(void* window, const PLTEvent* e, int32_t* result);  // 1 when it handled the event

// ---- sound and movies
int DSLcreate(void* window, uint32_t format);
void DSLrelease();
int OGGinit();
int OGGshutdown();
int OGGrefreshHost();
int32_t SNDpcmLoad(const char* name, int32_t ch);
int32_t SNDsysVoicePlay(int32_t ch, int32_t group, int32_t index);
int SNDsysVoiceIsPlaying();
void SNDbindCommands();
extern uint32_t MovieClosingFlag;
int MOVinit();
int MOVclose(int32_t slot);
int MOVsuspendAll();
int MOVresumeAll();
int MOVpollEvents();

// ---- popup layers, menus, particles, calendar
uint32_t ExCmdLayerTick();
int32_t ExCmdManager(int32_t op, int32_t layer, int32_t index, int32_t* value);
void EXCbindCommands();
void MNUtickMenus();
void MNUbindCommands();
uint32_t ChipStep();
void CALbindCommands();

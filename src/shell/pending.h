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
void SAVreset();

// ---- script: interpreter, registers, random numbers
extern uint32_t ScrRunning;
extern int32_t RegArea[4050];
void SCRinit();
void SCRshutdown();
int SCRstartMain(const char* scriptName);
int SCRstep();
void SCRbindCommands();
void SCRreset();
void FIXseedRandom();
void FIXseedRandom2();

// ---- display and blitters
extern int NoDrawFlag;
extern int DXGLRestarting;
extern uint32_t SurfReloadFlag;
int D3DGLcreate(void* window, int32_t width, int32_t height, int32_t bits, uint32_t flags);
void D3DGLrelease();
int D3DGLreset(void* window, int32_t width, int32_t height, int32_t bits, uint32_t flags);
int D3DGLclearZ();
int D3DGLflush();
int DXGLpresent(int index);
int DXGLcreateSurf(uint32_t id, int32_t width, int32_t height, uint32_t flags);
int DXGLloadSurf(uint32_t id, const char* name, uint32_t flags);
void BltSelectTable();

// ---- frame composition (draw list, layers, software cursor)
extern uint32_t FullRedrawReq, CellRedrawReq, FrameOutIndex;
void APPbuildDrawList();
void APPsortDrawList();
int APPrenderBaseLayer();
int APPcomposeLayers(uint32_t flags);
int APPdrawCursor();
void APPclearChanged();

// ---- scene
void CELbindCommands();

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

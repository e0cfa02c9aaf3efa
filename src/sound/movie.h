#pragma once
// Movie slots: eight movies, each up to four files mixed with their own rectangles and alpha, shown over
// the game at the slot's rectangle or, when not shown, copied into the slot's target surface for the cell
// renderer. While a shown movie plays the engine draws no frames of its own (NoDrawFlag). Main thread
// only; the slot lock keeps the target surface whole while the cell renderer draws from it.
#include <cstdint>

struct PLTMovie;
struct PLTSurface;

enum : int32_t { MOV_SLOTS = 8, MOV_STREAMS = 4, MOV_SUSPEND_LEVELS = 4 };

struct MovieSlot {
  int32_t slot;
  char names[MOV_STREAMS][260];  // the resolved file of each stream
  int32_t show;                  // not 0: shown, and the engine stops drawing while it runs
  int32_t surface;               // the target surface
  int32_t x, y, width, height;   // in the frame; a negative width or height is the video's own
  int32_t loop;
  int32_t playing, paused;
  int32_t suspended, pausedAtSuspend;
  int32_t graph;                 // 1 while the slot is open
  PLTMovie* source[MOV_STREAMS];
  int32_t streams;               // 0..4
  float rect[MOV_STREAMS][4];    // left, top, right, bottom in units of the slot's width and height
  float alpha[MOV_STREAMS];
  int64_t savedPos;              // 100 ns units, kept by MOVsuspendAll
  int32_t lockReady;
};

struct MovieSuspendStack {
  MovieSlot levels[MOV_SUSPEND_LEVELS][MOV_SLOTS];
  int32_t depth;
};

// What the slots reach outside themselves, set at start-up; null: nothing.
struct MovHooks {
  // A shown movie went away: the game's frame must be drawn again where it was.
  void (*requestRedraw)() = nullptr;
  // A new picture landed in a target surface: the cells drawn from it must be drawn again.
  void (*targetChanged)(uint32_t surface) = nullptr;
};
extern MovHooks MovHook;

extern MovieSlot MovieSlots[MOV_SLOTS];
extern MovieSuspendStack MovieStack;
extern uint32_t MovieClosingFlag;  // set while MOVclose runs

int MOVinit();
int MOVreset();
int MOVopen(int32_t slot, const char* file);
int MOVaddStream(int32_t slot, const char* file, int32_t x, int32_t y, int32_t width, int32_t height, float alpha);
int MOVclose(int32_t slot);
int MOVsetGeometry(int32_t slot, int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height, int32_t show);
int MOVsetLoop(int32_t slot, int32_t loop);
int MOVrun(int32_t slot);
int MOVstop(int32_t slot);
int MOVpause(int32_t slot, int32_t pause);
int MOVanyActive();
// Every frame: pictures and sound of the playing slots, then their events. 1 when a slot plays unpaused.
int MOVpollEvents();
int MOVonDisplayChange();
int MOVfindByTarget(int32_t surface);
int MOVsuspendAll();
int MOVresumeAll();
int MOVplayFile(int32_t slot, const char* name, int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height,
                int32_t show, int32_t loop);
int MOVopenOrAddStream(int32_t slot, const char* name, int32_t surface, int32_t x, int32_t y, int32_t width,
                       int32_t height, int32_t show, int32_t loop, float alpha);
// The cell renderer's lock around a blit from surface: held (1) or let go (0) when a playing slot
// targets it.
void MOVlockTarget(uint32_t surface, int lock);
// Draws the pictures of the shown, playing slots at their rectangles (the display's present overlay).
void MOVdrawShown(PLTSurface* frame);

// The MovieS command (in the sound module's list).
class ScrArgs;
void SCRcomMovieS(ScrArgs& a);

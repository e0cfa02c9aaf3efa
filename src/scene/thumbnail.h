#pragma once
// Screen thumbnails: an 800x600 surface shrunk into a small buffer of 3-byte pixels (blue, green, red;
// rows of exactly 3 * width bytes) and drawn back into a surface. Save slots, the page snapshot and the
// script command ScrSnap use them.
#include <cstdint>

#include "script/command.h"

enum : int32_t { THUMB_W = 112, THUMB_H = 84, THUMB_BYTES = THUMB_W * THUMB_H * 3 };

extern uint8_t ThumbBufA[THUMB_BYTES];
extern uint8_t ThumbBufB[THUMB_BYTES];
// The surface the snapshot and save thumbnails are taken from (ScrSnap 0).
extern uint32_t SnapFlag;

// Averages fx by fy samples of the surface's 800x600 top-left area into each of the w by h pixels.
// 0 without change for a missing buffer, w outside 1..799, h, fx or fy below 1, or a surface that does
// not exist or has fewer than 3 bytes per pixel; also for more than 64 samples per pixel of the area
// across or down. Samples beyond a smaller surface read as black.
int IMGshrinkThumb(uint8_t* buffer, int32_t surface, int32_t w, int32_t h, int32_t fx, int32_t fy);
// Copies the w by h buffer into the surface at x, y (a 4-byte pixel keeps its fourth byte); pixels
// outside the surface are skipped. 0 for a missing buffer or surface.
int IMGdrawThumb(int32_t surface, int32_t x, int32_t y, const uint8_t* buffer, int32_t w, int32_t h);

// What the thumbnails reach in higher modules, set at start-up.
struct IMGHooks {
  // Copies a fresh ThumbBufA into the current page snapshot's thumbnail (ScrSnap 16). Null: no snapshot.
  void (*toSnapshot)(const uint8_t* thumb) = nullptr;
};
extern IMGHooks IMGHook;

void SCRcomScrSnap(ScrArgs& a);
// Both buffers black, SnapFlag 0.
void IMGreset();

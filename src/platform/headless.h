#pragma once
// Controls of the headless doubles (tests and the headless runner): a manual clock, recorded message
// boxes with a scripted answer, and the presented frames kept in memory.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop.h"

// Empties every recording, the event queues, the window state, and sets the clock to 0.
void PLTheadlessReset();

// The manual clock: PLTtimeMs reads it, PLTsleepMs advances it.
void PLTheadlessSetTime(uint32_t ms);
void PLTheadlessAdvance(uint32_t ms);

struct PLTHeadlessBox {
  std::string caption, text;  // CP932 bytes as passed
  uint32_t style;
};
const std::vector<PLTHeadlessBox>& PLTheadlessBoxes();
// The answer of the following boxes; 0 gives each box its default answer.
void PLTheadlessAnswer(int answer);

// Frames shown through PLTpresentFrame: the count and the last one (800x600x4 bytes packed, or empty).
int PLTheadlessPresentCount();
const std::vector<uint8_t>& PLTheadlessLastFrame();
// The window as the engine left it.
struct PLTHeadlessWindow {
  int open, shown, fullScreen;
  int32_t x, y;
  std::string title;  // UTF-8, as the window shows it
};
const PLTHeadlessWindow& PLTheadlessWindow();
// Makes the next window openings fail (1) or succeed again (0).
void PLTheadlessRefuseWindow(int refuse);

// The scripted desktop: an iconCount of -1 means there is no icon view. Icons moved by the engine change
// in place (PLTdesktopIcons reads them back); window placements are recorded.
void PLTheadlessSetDesktop(const PLTDesktopIcon* icons, int iconCount, const PLTDesktopWindow* windows,
                           int windowCount);
struct PLTHeadlessPlacement {
  PLTDesktopWindow window;
  int show;
  uint64_t after;
};
const std::vector<PLTHeadlessPlacement>& PLTheadlessPlacements();

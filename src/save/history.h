#pragma once
// The page history: the pages read so far with the choice taken on each, the page being read (its
// bookkeeping between the page start and the page end), the back-log replay of an old page, the choice
// colouring, the skip and automatic modes and the page music record.
#include <cstddef>
#include <cstdint>

#include "save/save.h"

enum : int32_t { HIS_ENTRIES = 6400, HIS_NO_CHOICE = 255, HIS_STEPS = 256 };
enum : uint32_t { HIS_PAGE_MASK = 0x0FFFFFFFu, HIS_NO_PAGE = 0xFFFFFFFFu };

// PageAttr bits the page commands read.
enum : uint32_t { HIS_ATTR_CONTINUATION = 0x1, HIS_ATTR_BARRIER = 0x2, HIS_ATTR_NO_HISTORY = 0x20000 };

// The history list, oldest first: page ids (page kind << 28 | page number) and the choice taken on each.
// Snapshots store the ids, choices and count raw.
struct HistoryTables {
  uint32_t page[HIS_ENTRIES];
  uint8_t choice[HIS_ENTRIES];
  int32_t count;
  int32_t cursor;  // the entry IHistGet selected
  int32_t step;    // continuation pages replayed so far
};
extern HistoryTables History;

// The page being read.
struct HisPageState {
  uint32_t lineOffset;  // text offset of the IPageStart line in its script
  uint32_t id;          // HIS_NO_PAGE once the page ended
  uint32_t attr;        // PageAttr OR the page mode
  uint32_t mode;        // the page mode, ORed into every page's attribute word
  int32_t voicePlayed;  // a voice played on this page
  int32_t prevRead;     // the previous page was read already
  int32_t autoTimer;    // milliseconds of automatic-mode waiting on this page
};
extern HisPageState HisPage;

// The back-log replay (ReplayTask itself lives with the interpreter).
struct HisReplayState {
  int32_t layer;       // the message layer the replay draws into
  int32_t kind;        // bits 12-15 of the replayed page's attribute
  int32_t targetStep;  // -1 or more
};
extern HisReplayState HisReplay;

// What the replay leaves for the back-log screen, per step: the page pen record (two records of four
// words) and the first voice of the step {slot, character, number, volume}, -1 in the first word for none.
extern int32_t HisStepExtents[HIS_STEPS * 2][4];
extern int32_t HisStepVoice[HIS_STEPS][4];

// What the history reaches in modules above it (or beside it, built later), set at start-up. A null hook
// leaves its step out.
struct HisHooks {
  // The page start's snapshot capture, with the page's attribute word.
  void (*capture)(uint32_t attr) = nullptr;
  // The memory ring's push guard.
  int32_t* (*ringGuard)() = nullptr;
  // The page-hook script and label; 0 when none is set.
  int (*pageHookTarget)(const char** script, const char** label) = nullptr;
  // Ends the game tick's logic frames after this one (skipped pages are drawn).
  void (*pageBreak)() = nullptr;
  // The frame interval in milliseconds (null: 16).
  int32_t (*frameInterval)() = nullptr;
};
extern HisHooks HisHook;

// ---- the history list
// The IFile id of the first registry entry matching the script file name (up to and including the dot
// before its extension), 0 when none.
uint32_t HISscriptFileId(const char* fileName);
// The IFile id of the first registry entry whose name agrees with the first n bytes of name, letters
// without case; 0 when none.
uint32_t HISfindIFileStem(const char* name, size_t n);
// The newest entry at or below from whose page number is page and whose page index names the script (a
// file name); -1 when none.
int32_t HISfindEntry(uint32_t page, const char* script, int32_t from);
// Appends a page id as the page start does: an older occurrence (and what follows it up to a barrier) goes,
// a full list drops its oldest page with that page's continuation pages.
void HISappendPage(uint32_t id, const char* script);
// The PageAttr word of a page number, 0 outside the index.
uint32_t HISpageAttr(uint32_t page);

// ---- skip, automatic and replay modes
// op 1 ORs value into EngineMode, op 2 clears its bits, any other op assigns; then skip and automatic mode
// follow their requests.
void HISupdateSkipMode(uint32_t value, int32_t op);
// Serves the pending automatic and skip stops: the mode bits go, and the stop key leaves the input words.
void HISservePendingStops();
// The text palette of replayed text: 5 on the target step, else 3 (alt: 6 and 4).
void HISreplayPalette(bool other);

// ---- choices and page music
// The choice record of a page number, or null.
ChoiceRecord* HISfindChoice(uint32_t page);
// The record of a page number, taking the first free one (bits 0) when it has none; null when full.
ChoiceRecord* HISchoiceFor(uint32_t page, bool* taken);
// The cores of IMPlay and IMStop.
void HISsetPageBgm(const char* name, int32_t ch, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right);
void HISclearPageBgm();

// The start-up state of the history, the page, the replay and the page mode (the hooks stay).
void HISreset();
// The history's command words (pages, replay, back-log, choices, skip, page music) and their binding.
ScrBindingList HIScommandList();
void HISbindCommands();

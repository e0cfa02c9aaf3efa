#pragma once
// The event planner of a scheduling game: tables of event kinds, map places and event definitions the
// scripts fill at start, and five schedule lists with per-entry timers that a planner tick expires and
// fills at random. The lists, their counts, category counts and timers belong to the page snapshot.
#include <cstddef>
#include <cstdint>

enum : int32_t {
  EVT_KIND_COUNT = 16, EVT_PLACE_COUNT = 128, EVT_DEF_COUNT = 256,
  EVT_LISTS = 5, EVT_LIST_SLOTS = 16, EVT_LIST_MAX = 15, EVT_CATEGORIES = 64,
  EVT_NAME_BYTES = 32, EVT_VARIANTS = 2, EVT_STEPS = 16,
};

struct EvtAnimStep {
  int32_t frame;     // sprite frame of the marker sheet; negative: jump back that many steps
  int32_t duration;  // ticks (its absolute value); 0 holds the step
};

struct EvtKindRec {
  int32_t id;
  char name[EVT_NAME_BYTES];
  EvtAnimStep steps[EVT_VARIANTS][EVT_STEPS];  // variant 0 normal, 1 pointed
};

struct EvtPlaceRec {
  int32_t id;
  char name[EVT_NAME_BYTES];
  int32_t x, y, z;  // the event marker's place and layer
  int32_t x2, y2;   // where the position marker comes to rest
  int32_t spare;    // stored for the scripts, read by nothing
  // The hit-map colour of the place: a byte matches when byte / divisor == value (value < 0: unused).
  int32_t redDiv, redValue, greenDiv, greenValue, blueDiv, blueValue;
};

struct EvtDefRec {
  char name[EVT_NAME_BYTES];
  int32_t id;
  int32_t linked;  // register whose low byte (signed) above 0 makes the definition active; -1 none
  int32_t list;    // schedule list (low byte, 0..4)
  int32_t priority;
  int32_t place;     // place id
  int32_t category;  // 0..63 counted per list, other values not
  int32_t limit;     // entries of the category a list may hold; negative: no limit
  int32_t startTimer;
  int32_t image;
  int32_t chance;  // percent per tick
  int32_t budget;  // marker budget on the map
  int32_t weight[3];
};

// The snapshot stores these words in this order.
struct EvtScheduleListRec {
  int32_t entries[EVT_LISTS][EVT_LIST_SLOTS];  // indexes into EvtDef
  int32_t counts[EVT_LISTS];
  int32_t categories[EVT_LISTS][EVT_CATEGORIES];
  int32_t timers[EVT_LISTS][EVT_LIST_SLOTS];  // 0: no expiry
};
static_assert(sizeof(EvtScheduleListRec) == 1940);
static_assert(offsetof(EvtScheduleListRec, counts) == 320 && offsetof(EvtScheduleListRec, categories) == 340);
static_assert(offsetof(EvtScheduleListRec, timers) == 1620);

extern EvtKindRec EvtKind[EVT_KIND_COUNT];
extern int32_t EvtKindCount;
extern EvtPlaceRec EvtPlace[EVT_PLACE_COUNT];
extern int32_t EvtPlaceCount;
extern EvtDefRec EvtDef[EVT_DEF_COUNT];
extern int32_t EvtDefCount;
extern EvtScheduleListRec EvtScheduleList;

// index names a defined event.
inline bool EVTdefValid(int32_t index) { return index >= 0 && index < EvtDefCount; }
// The record with this id, made (with the id set) when it is new and room is left; null otherwise.
EvtKindRec* EVTkindById(int32_t id);
EvtPlaceRec* EVTplaceById(int32_t id);
EvtDefRec* EVTdefById(int32_t id);
// Index of the first definition with this id, or -1.
int32_t EVTfindDef(int32_t id);
// Empties the kind, place and definition tables.
void EVTclearTables();

// Entries in list (0 for a list outside 0..4); a count outside 0..15, as a damaged snapshot could hold it,
// is brought back into range first.
int32_t EVTlistCount(int32_t list);
// Inserts event (a definition index) into list at pos (pos >= count appends) with its start timer;
// 0 when the list, position or event is out of range or the list is full.
int EVTinsertEntry(int32_t list, int32_t pos, int32_t event);
// Removes the entry at pos, shifting the later ones down. 0 when out of range.
int EVTremoveEntry(int32_t list, int32_t pos);
// Removes every entry for which drop(event) holds, in every list.
void EVTremoveWhere(bool (*drop)(int32_t event, int32_t key), int32_t key);
// Empties one list, or all five for a negative list.
void EVTclearList(int32_t list);
// The first list and position at or after (list, pos) that holds an entry with match(event, key); -1, -1 none.
void EVTfindNext(int32_t* list, int32_t* pos, bool (*match)(int32_t event, int32_t key), int32_t key);
// Each list by priority, highest first; equal priorities put the lower event index first.
void EVTsortLists();

// FIXrandom(n), drawn from the state held in register seedReg when it is 0 or more (written back
// afterwards, the global state untouched).
uint32_t EVTrandom(int32_t seedReg, uint32_t n);
// The weighted pick of definition index: 0, 1 or 2 by its weights, 3 when all are 0.
int32_t EVTpick(int32_t index, int32_t seedReg);
// Expires timed entries when tick is non-zero, then adds active definitions by chance and limits.
void EVTtick(int32_t seedReg, int32_t tick);

// Tables, lists and map items back to the start-up state.
void EVTreset();

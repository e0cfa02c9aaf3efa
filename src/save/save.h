#pragma once
// Save data: the names of the three kinds of save file, and the global data file with the persistent
// flags, values, read pages and choice records it holds (the tables: script/global.h).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/command.h"
#include "script/global.h"

// ---- save file names
enum : int32_t { SAV_KIND_GLOBAL = 0, SAV_KIND_SLOT = 1, SAV_KIND_CUSTOM = 2, SAV_KIND_COUNT = 3 };
enum : int32_t { SAV_FOLDER_CAP = 260, SAV_NAME_CAP = 260, SAV_EXT_CAP = 8, SAV_MAGIC_LEN = 8 };
// The longest path SAVmakePath builds: folder, '\', base name, two digits, '.', extension, terminator.
constexpr size_t SAV_PATH_CAP = SAV_FOLDER_CAP + 1 + SAV_NAME_CAP + 2 + 1 + SAV_EXT_CAP;

struct SaveKindNames {
  char folder[SAV_FOLDER_CAP];
  char base[SAV_NAME_CAP];
  char ext[SAV_EXT_CAP];
  uint8_t magic[SAV_MAGIC_LEN];
};
extern SaveKindNames SaveKind[SAV_KIND_COUNT];

// Replaces all four names of a kind (0 global, 1 slot, 2 custom); texts are cut to their capacity at a
// character boundary, the magic is the text's first 8 bytes, zero-padded. 0 for another kind.
int SAVsetKindNames(int32_t kind, const char* folder, const char* base, const char* ext, const char* magic);

// The path (relative to the game folder) and magic of a save file: kind -1 the global file, 0..0xFFFF
// (and other negatives) a slot, 0x10000 and above the custom kind. Slot and custom names carry the low
// 8 bits of the kind as two hexadecimal digits. path (SAV_PATH_CAP bytes) and magic may be null.
int SAVmakePath(char* path, uint8_t* magic, int32_t kind);

// Removes what interrupted writes left in the folders of the three kinds' files, under both roots
// (FILremoveTemporaries: only while the single-instance lock is held).
void SAVremoveTemporaries();

// Reads a written save file whole from where the next write goes: while the game folder takes writes
// its copy first, while it refuses them the secondary root's copy first (a read-only install may even ship
// a file of that name); else the other. 0 when neither exists or fits.
int SAVloadFile(const char* path, std::vector<uint8_t>& out);

// ---- the global data file
// The file image, little-endian. Only the date and magic (the first 20 bytes) are scrambled; the
// scrambler's trailer makes them 28.
struct GlobalDataFile {
  uint8_t header[28];  // u16 year, month, day, hour, minute, second; magic at 12; trailer at 20
  uint32_t readPages[SAV_READ_PAGES / 32];
  uint32_t flags[SAV_GBL_FLAGS / 32];
  uint32_t values[SAV_GBL_VALUES];
  ChoiceRecord choices[SAV_CHOICES];
};
static_assert(sizeof(GlobalDataFile) == 11324);
static_assert(offsetof(GlobalDataFile, readPages) == 28 && offsetof(GlobalDataFile, flags) == 4028);
static_assert(offsetof(GlobalDataFile, values) == 4156 && offsetof(GlobalDataFile, choices) == 9276);

// While 0 nothing writes the global file; ISaveGbl and ILoadGbl turn it on for good.
extern uint32_t GblRewrite;

// Writes the whole file when the rewrite switch is on: 1 written, 0 not (switch off, scrambler or write
// failed; a write failure also leaves the file layer's error code).
int SAVwriteGlobal();
// Reads the file; anything but an intact file of the current global magic leaves every table as it was.
int SAVreadGlobal();
// The checks and the copy behind it, over a file image of size bytes.
int SAVparseGlobal(const uint8_t* data, uint32_t size);

// The setters of the tables (script/global.h): they ignore indices outside the ranges and rewrite the
// file only on a change.
void SAVmarkPageRead(int32_t page);
void SAVsetGblFlag(int32_t f);
void SAVclearGblFlag(int32_t f);
void SAVsetGblValue(int32_t i, int32_t v);

// The start-up state: default names, empty tables, the rewrite switch off.
void SAVreset();

// The global file's, the slots' and the ring's command words and their binding (the history's:
// save/history.h).
ScrBindingList SAVcommandList();
void SAVbindCommands();

#pragma once
// The file layer: the one road by which the engine reads and writes files. Names are CP932 byte strings,
// '\'-separated, relative to the game folder (ProgramDir). Every operation leaves its outcome in FileError.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/files.h"

constexpr int FIL_PATH_MAX = 260;        // a name: 259 bytes and its terminator
constexpr int FIL_DISK_PATH_MAX = 1400;  // a root folder followed by a name

constexpr uint32_t FIL_ERR_NONE = 0;
constexpr uint32_t FIL_ERR_NOT_FBX = 1;  // not FBX data, corrupt FBX data, or no room for its unpacked form
constexpr uint32_t FIL_ERR_OPEN = 16;
constexpr uint32_t FIL_ERR_NOT_FOUND = 32;
constexpr uint32_t FIL_ERR_READ = 33;
constexpr uint32_t FIL_ERR_MEMORY = 34;
constexpr uint32_t FIL_ERR_CREATE = 48;
constexpr uint32_t FIL_ERR_WRITE = 49;
constexpr uint32_t FIL_ERR_PACK_OPEN = 240;
constexpr uint32_t FIL_ERR_PACK_READ = 241;
constexpr uint32_t FIL_ERR_PACK_MEMORY = 242;
constexpr uint32_t FIL_ERR_PACK_HEADER = 243;

extern uint32_t FileError;
// Where the last FILopenResource found its name: in a pack, scrambled, and under which root
// (-1 the game folder, 0 the secondary root).
extern int LastOpenInPack;
extern int LastOpenScrambled;
extern int LastOpenRoot;

// The game folder (a native path; the shell sets it at start-up). It also places the secondary root at
// $XDG_DATA_HOME/mivo/<game folder name>, where writes go when the game folder refuses them.
void FILsetProgramDir(const char* dir);
const char* FILprogramDir();
// Overrides the secondary root; "" turns it off.
void FILsetSecondaryRoot(const char* dir);
const char* FILsecondaryRoot();

// 1 while the game folder takes writes: the outcome of the last write attempt there (made or refused),
// before any a probe of the folder. Writes and the reads of written files go where this says.
int FILgameTakesWrites();

// While set, the error report shows nothing (start-up sets it around the cursor sheet).
int FILquietErrors();
void FILsetQuietErrors(int quiet);

// Opens a resource by name: the mounted packs in mount order, then the loose file under the game folder,
// then under the secondary root. The handle is positioned at the resource's first byte; the caller closes it.
PLTFile* FILopenResource(const char* name, uint32_t* size);
int FILresourceExists(const char* name);

// Reads a resource (an FBX name comes back unpacked, a scrambled member unscrambled) into a new zero-filled
// buffer freed with FILfree. length 0 reads to the end; a range past the end is cut there.
uint8_t* FILload(const char* name, uint32_t* size, uint32_t offset, uint32_t length);
// The same into the caller's buffer of capacity bytes; a resource that does not fit fails. On failure *size
// is left as it was.
void FILreadInto(const char* name, void* buffer, uint32_t capacity, uint32_t* size, uint32_t offset,
                 uint32_t length);
void FILfree(void* buffer);
// FILload of the whole resource into out, replacing what it held; on failure out is left as it was.
int FILloadWhole(const char* name, std::vector<uint8_t>& out);
int FILloadWhole(const char* name, std::vector<char>& out);
// The read behind both, without FBX unpacking: into `into` (capacity bytes), or a new buffer when it is null.
uint8_t* FILreadResource(const char* name, uint8_t* into, uint32_t capacity, uint32_t* size, uint32_t offset,
                         uint32_t length);

// Replaces the file whole, crash-safe: the old file stays as it was unless the new one is complete. With
// makeFolders the folders of the name are created when missing. When the game folder refuses the file it
// goes to the secondary root; when the game folder takes it, the secondary root's copy is removed.
void FILwrite(const char* name, const void* buffer, uint32_t size, int makeFolders = 0);
// Removes the temporary files of interrupted writes in folder ("" the game folder itself) under the game
// folder and under the secondary root; only while this process holds the single-instance lock, when no
// other copy can be writing. Returns how many went.
int FILremoveTemporaries(const char* folder);
// Deletes a written file under the game folder and under the secondary root; 1 when one was deleted.
int FILremove(const char* name);

// A plain disk file (no packs): a name relative to the game folder, or a path that starts with the game
// folder or the secondary root. FILopenRead sets error 16 when it fails; FILexists sets nothing.
PLTFile* FILopenRead(const char* path);
int FILexists(const char* path);
// The native path of such a disk file, for the players that open files themselves.
int FILmapPath(const char* path, char* out, size_t cap);

// Path helpers over CP932 text: the extension after its dot (or the end of the string), the file name
// after the last ':' or '\', and the search behind both.
const char* FILfindExtension(const char* path);
const char* FILfindFileName(const char* path);
const char* FILprevSeparator(const char* end, const char* start);

constexpr uint32_t FIL_HEAP_ZERO_MEMORY = 0x08;
// Moves a block of this layer into a new one of newSize bytes (zero-filled past the old size with
// FIL_HEAP_ZERO_MEMORY). The old block is gone afterwards, even when the result is null.
void* FILrealloc(uint32_t flags, void* block, size_t oldSize, size_t newSize);

// Unmounts the packs and returns the layer to its start-up state (the game folder is kept).
void FILreset();

// CP932 helpers shared by the layer.
inline bool FILisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// Case-blind equality of two CP932 strings.
bool FILequalNoCase(const char* a, const char* b);

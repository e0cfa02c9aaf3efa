#pragma once
// Files on disk. Names are CP932 byte strings relative to a root folder (a native path), with '\' or '/'
// between components; each component is matched case-blind against a cached listing of its folder, whether
// the name on disk is stored as UTF-8 or as raw CP932 bytes. Absolute, drive-letter and '..' names that
// would leave the root are refused. Main thread only.
#include <cstddef>
#include <cstdint>

struct PLTFile;

// Opens an existing regular file for reading; nullptr when it is missing, refused or unreadable.
PLTFile* PLTopenRead(const char* root, const char* name);
// A read-only file over bytes in memory (which must outlive it), for mounting a pack image.
PLTFile* PLTopenMemory(const void* data, size_t size);
// Byte size of an open file; -1 when it cannot be had.
int64_t PLTfileSize(PLTFile* file);
// Moves the read position to an absolute byte offset, or forward by count bytes; 1 or 0.
int PLTseek(PLTFile* file, uint64_t pos);
int PLTskip(PLTFile* file, uint64_t count);
// Reads up to count bytes (fewer only at the end of the file); -1 on a read error.
int64_t PLTread(PLTFile* file, void* buffer, size_t count);
// Closes a file; nullptr is ignored.
void PLTclose(PLTFile* file);

// The native path of an existing file or folder under root; 1 when found and it fits cap bytes.
int PLTmapName(const char* root, const char* name, char* out, size_t cap);

enum : int {
  PLT_WRITE_OK = 0,
  PLT_WRITE_CREATE = 1,  // the file cannot be created (missing folder, refused name)
  PLT_WRITE_DENIED = 2,  // the folder does not let us create files in it
  PLT_WRITE_IO = 3,      // writing, flushing or replacing failed; the old file is untouched
};
// What PLTwriteFile may create when missing: the name's folders, and the root folder itself.
enum : int { PLT_MAKE_FOLDERS = 1, PLT_MAKE_ROOT = 2 };
// Writes the file whole through a temporary file in the same folder, flushed and renamed over the old one.
// makeDirs: PLT_MAKE_* bits.
int PLTwriteFile(const char* root, const char* name, const void* data, size_t size, int makeDirs);
// 1 when new files can be made in the folder root; a read-only mount or a missing permission says 0.
int PLTfolderTakesWrites(const char* root);
// Removes the temporary files that interrupted writes left in folder (a name under root; "" is root
// itself): PLTwriteFile's own names only, regular files only. Returns how many went.
int PLTremoveTemporaries(const char* root, const char* folder);
// Deletes the file under root; 1 when it existed and is gone.
int PLTremoveFile(const char* root, const char* name);

// Forgets every cached folder listing.
void PLTforgetListings();

// $XDG_DATA_HOME, else $HOME/.local/share; 1 when it fits cap bytes.
int PLTdataHome(char* out, size_t cap);

// Folds a CP932 name of n bytes in place to its case-blind key (ASCII letters outside double-byte characters
// to lower case), as the file system compares names.
void PLTfoldName(char* name, size_t n);

// Test hook: make the next writes fail at one step, as a full disk or a crash would, or as a read-only
// folder refuses new files (PLT_FAULT_DENIED: every root written without PLT_MAKE_ROOT, and the probe).
enum : int { PLT_FAULT_NONE, PLT_FAULT_CREATE, PLT_FAULT_WRITE, PLT_FAULT_SYNC, PLT_FAULT_RENAME, PLT_FAULT_DENIED };
void PLTsetWriteFault(int fault);

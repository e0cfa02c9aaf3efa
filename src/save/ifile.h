#pragma once
// The IFile registry: files the scripts register under a number, so that snapshots and the page index
// can name them by id (the number + 1; 0 is a free slot).
#include <cstddef>
#include <cstdint>

enum : int32_t { SAV_IFILE_SLOTS = 1024, SAV_IFILE_NAME = 32, SAV_IFILE_TEXT = 256 };

struct IFileEntry {
  uint32_t id;
  char name[SAV_IFILE_NAME];
  int32_t values[8];
  char texts[4][SAV_IFILE_TEXT];
};
extern IFileEntry IFile[SAV_IFILE_SLOTS];

// The name of the slot holding id, or null (id 0 is never found).
const char* HISgetIFileName(uint32_t id);
// Whether an occupied slot passes the mask test against c[0..7].
bool HISifileMatches(const IFileEntry& e, uint32_t mask, const int32_t* c);
// The n-th occupied slot (from 0, slot order) that passes the mask test, or null.
const IFileEntry* HISfindIFile(int32_t n, uint32_t mask, const int32_t* c);
// Name matching: a registered name matches a file name when both agree, ignoring case, over the
// registered name up to and including the dot before its extension (the whole name when it has none).
// Folders in front of the file name take no part.
bool HISnameMatches(const char* registered, const char* fileName);
// Bytes of a name up to and including the dot of its extension, or its whole length.
size_t HISstemLength(const char* name);
// The first n bytes of a and b agree (both at least that long): letters without regard to case,
// double-byte characters exactly.
bool HISsameStem(const char* a, const char* b, size_t n);
// The id of the first occupied slot whose name matches (0 none).
uint32_t HISfindIFileByName(const char* fileName);
// Frees every slot of the number (-1: every slot).
void HISresetIFiles(int32_t number);
// Copies a text into dst of cap bytes, cut before a character that would not fit.
void SAVcopyCut(char* dst, size_t cap, const char* src);

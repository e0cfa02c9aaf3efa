#pragma once
// The page index: for each page number, the IFile id of its script, the offset of its IPageStart word
// in that script's text, and its attribute word. Read from "PageInfo" or built by scanning the scripts.
#include <cstddef>
#include <cstdint>

enum : int32_t { SAV_PAGES = 32000 };

struct PageIndexTables {
  uint32_t file[SAV_PAGES];    // IFile id (0: page not indexed)
  uint32_t offset[SAV_PAGES];  // of the IPageStart word from the start of the script's text
  uint32_t attr[SAV_PAGES];    // PageAttr
};
extern PageIndexTables PageIndex;

// The "PageInfo" data file: an 8-byte header nobody reads, then the three tables.
struct PageInfoFile {
  uint8_t header[8];
  PageIndexTables tables;
};
static_assert(sizeof(PageInfoFile) == 384008 && offsetof(PageInfoFile, tables) == 8);
static_assert(offsetof(PageIndexTables, offset) == 128000 && offsetof(PageIndexTables, attr) == 256000);

// Copies "PageInfo" when it has the right size, else scans every registered script. Returns 1.
int HISbuildPageIndex();
// Indexes the pages of one script text (0-terminated) under the IFile id.
void HISscanPages(const char* text, uint32_t id);
// The page's text position: an offset into the current script slot's text (the caller makes the page's
// script current first); 0 for a page out of range. The attribute word through attr when given.
uint32_t HISgetPagePos(int32_t page, uint32_t* attr);

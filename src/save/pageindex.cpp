/*
 * Fills the page tables either from the ready-made data file or, when that is missing or has
 * another size, by scanning the text of each registered script. The scan therefore needs the file
 * registry to be filled first. Lookups then read the tables by page number, and a script stored in
 * the index is named by its registry id.
 */
#include "save/pageindex.h"

#include <cstring>

#include "files/fileio.h"
#include "files/resolve.h"
#include "save/ifile.h"
#include "script/cache.h"
#include "script/calc.h"
#include "script/text.h"

PageIndexTables PageIndex;

namespace {

bool startsNoCase(const char* p, const char* word) {
  // A text that ends early fails the comparison at its terminator, so nothing behind it is read.
  for (; *word; ++p, ++word)
    if ((*p | 0x20) != (*word | 0x20)) return false;
  return true;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// White space, then comment lines (";" or "//") with the white space after each.
const char* skipSpaceAndComments(const char* p) {
  while (isSpace(*p)) ++p;
  while (*p == ';' || (p[0] == '/' && p[1] == '/')) {
    p = SCRlineEnd(p);
    while (isSpace(*p)) ++p;
  }
  return p;
}

bool readPageInfo() {
  char path[FIL_DISK_PATH_MAX];
  if (!FILresolvePath(path, sizeof path, nullptr, "PageInfo", "Dat", FIL_RESOLVE_DEFAULT)) return false;
  uint32_t size = 0;
  uint8_t* data = FILload(path, &size, 0, 0);
  const bool whole = data && size == sizeof(PageInfoFile);
  if (whole) std::memcpy(&PageIndex, data + offsetof(PageInfoFile, tables), sizeof PageIndex);
  FILfree(data);
  return whole;
}

bool isScriptName(const char* name) {
  const char* ext = FILfindExtension(name);
  char path[FIL_DISK_PATH_MAX];
  return *ext && FILequalNoCase(ext, "vqs") &&
         FILresolvePath(path, sizeof path, nullptr, name, "Script", FIL_RESOLVE_DEFAULT);
}

void scanScript(const IFileEntry& e) {
  if (!isScriptName(e.name)) return;
  // This must be asked before loading: only a script brought in for the scan is freed afterwards,
  // and one already in a slot stays there.
  const bool cached = SCRfindSlot(e.name) >= 0;
  const int32_t slot = SCRloadScript(e.name);
  if (slot < 0) return;
  HISscanPages(SCRslotText(slot), e.id);
  if (!cached) SCRfreeSlot(slot);
}

}  // namespace

void HISscanPages(const char* text, uint32_t id) {
  const char* p = text;
  while (*p) {
    p = skipSpaceAndComments(p);
    if (!*p) break;
    // Stepping by whole characters keeps a trail byte equal to '}' from ending the block, and
    // command words inside message text are not indexed.
    if (*p == '{') {  // a message block: skipped to its '}', and one ';' behind it
      ++p;
      while (*p && *p != '}') p += SCRcharLen(p);
      if (*p) ++p;
      if (*p == ';') ++p;
      continue;
    }
    if (startsNoCase(p, "#fileend")) break;
    if (startsNoCase(p, "IPageStart")) {
      const uint32_t at = static_cast<uint32_t>(p - text);
      int32_t page = -1, attr = 0;
      p = SCRcalc(p + 10, &page);
      p = SCRcalc(p, &attr);
      if (page >= 0 && page < SAV_PAGES) {
        // A page number found twice keeps the later position, and one out of range is passed over.
        PageIndex.file[page] = id;
        PageIndex.offset[page] = at;
        PageIndex.attr[page] = static_cast<uint32_t>(attr);
      }
      continue;
    }
    p += SCRcharLen(p);
  }
}

int HISbuildPageIndex() {
  if (readPageInfo()) return 1;
  // Pages the scan does not find keep file id 0, which has no name, so SCRcomIMsgDisp does not
  // replay them.
  std::memset(&PageIndex, 0, sizeof PageIndex);
  for (const IFileEntry& e : IFile)
    if (e.id) scanScript(e);
  return 1;
}

uint32_t HISgetPagePos(int32_t page, uint32_t* attr) {
  const bool in = page >= 0 && page < SAV_PAGES;
  if (attr) *attr = in ? PageIndex.attr[page] : 0;
  return in ? PageIndex.offset[page] : 0;
}

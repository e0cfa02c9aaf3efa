/*
 * Maintains the list of pages read and the lookups that tie a page number to its script. An entry
 * is found by number, but only if the page index and the IFile registry name the same script.
 * HISappendPage keeps a page from standing twice in the list and makes room when it is full.
 * HISreset must run before use, because several fields start at values other than 0.
 */
#include "save/history.h"

#include <algorithm>
#include <cstring>

#include "input/state.h"
#include "message/hooks.h"
#include "save/handlers.h"
#include "save/ifile.h"
#include "save/pageindex.h"
#include "script/command.h"
#include "script/text.h"
#include "sound/snd.h"

HistoryTables History;
HisPageState HisPage;
HisReplayState HisReplay;
int32_t HisStepExtents[HIS_STEPS * 2][4];
int32_t HisStepVoice[HIS_STEPS][4];
HisHooks HisHook;

namespace {

bool namesScript(uint32_t page, const char* script) {
  // Goes from page number to file id to registered name; a page outside the index matches no
  // script.
  const char* name = page < uint32_t(SAV_PAGES) ? HISgetIFileName(PageIndex.file[page]) : nullptr;
  return name && script && HISsameStem(name, script, HISstemLength(script));
}

// Removes entries [from, to) and moves the rest down.
void removeEntries(int32_t from, int32_t to) {
  const int32_t tail = History.count - to;
  // The ranges can overlap, hence memmove. Callers keep 0 <= from <= to <= count, or the tail
  // would be negative.
  std::memmove(History.page + from, History.page + to, sizeof(uint32_t) * size_t(tail));
  std::memmove(History.choice + from, History.choice + to, size_t(tail));
  History.count -= to - from;
}

}  // namespace

uint32_t HISfindIFileStem(const char* name, size_t n) {
  if (!name || !n) return 0;
  for (const IFileEntry& e : IFile)
    if (e.id && HISsameStem(e.name, name, n)) return e.id;
  return 0;
}

uint32_t HISscriptFileId(const char* fileName) { return fileName ? HISfindIFileStem(fileName, HISstemLength(fileName)) : 0; }

uint32_t HISpageAttr(uint32_t page) { return page < uint32_t(SAV_PAGES) ? PageIndex.attr[page] : 0; }

int32_t HISfindEntry(uint32_t page, const char* script, int32_t from) {
  // Tested once before the scan, as the answer depends on the page number alone.
  if (!namesScript(page, script)) return -1;
  for (int32_t i = std::min(from, History.count - 1); i >= 0; --i)
    if ((History.page[i] & HIS_PAGE_MASK) == page) return i;
  return -1;
}

void HISappendPage(uint32_t id, const char* script) {
  const int32_t i = HISfindEntry(id & HIS_PAGE_MASK, script, History.count - 1);
  if (i >= 0) {
    int32_t end = i;
    while (end < History.count && !(HISpageAttr(History.page[end] & HIS_PAGE_MASK) & HIS_ATTR_BARRIER)) ++end;
    // The barrier entry goes too, and the min covers a list without one. In A B C D with C a
    // barrier, reading B again removes B and C, and D moves up behind A.
    removeEntries(i, std::min(end + 1, History.count));
  }
  if (History.count >= HIS_ENTRIES) {
    // Starts at 1 so that at least the oldest entry goes. Its continuation pages follow it, so the
    // list does not begin in the middle of a page.
    int32_t end = 1;
    while (end < History.count && (HISpageAttr(History.page[end] & HIS_PAGE_MASK) & HIS_ATTR_CONTINUATION)) ++end;
    removeEntries(0, end);
  }
  History.page[History.count] = id;
  History.choice[History.count] = HIS_NO_CHOICE;
  History.count += 1;
  History.step = 0;
  // One past the newest entry, so no entry is selected.
  History.cursor = History.count;
}

void HISreset() {
  std::memset(&History, 0, sizeof History);
  // Choice 0 is a real choice, so zeroed entries would look as if one had been taken.
  std::memset(History.choice, HIS_NO_CHOICE, sizeof History.choice);
  // The 1 is prevRead: the first page starts as if the one before it had been read.
  HisPage = {0, HIS_NO_PAGE, 0, 0, 0, 1, 0};
  HisReplay = {0, 0, -1};
  for (auto& r : HisStepExtents) std::fill(std::begin(r), std::end(r), 0);
  for (auto& r : HisStepVoice) std::fill(std::begin(r), std::end(r), -1);
  HISresetBacklog();
}

namespace {
#define X(name) MIVO_SCR_BIND(name),
const ScrBinding kCommands[] = {MIVO_HIS_HANDLERS};
#undef X
}  // namespace

ScrBindingList HIScommandList() { return SCRlist(kCommands); }
void HISbindCommands() { SCRbindList(HIScommandList()); }

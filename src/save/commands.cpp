/*
 * Carries out the script commands for the global data, the IFile registry and the page index, and
 * builds the save module's command list. Handlers read their arguments first and test for replay
 * afterwards, so a replayed statement is still read to its end but has no effect; IFileSet alone
 * skips that test. Flags and values are changed through the SAV setters, which save the global
 * file themselves. SAVbindCommands hands the list to the interpreter.
 */
#include <algorithm>
#include <cstring>

#include "save/handlers.h"
#include "save/ifile.h"
#include "save/pageindex.h"
#include "save/save.h"
#include "save/slots.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"

namespace {

void SCRcomIFNameSet(ScrArgs& a) {
  const int32_t kind = a.calc(-1);
  char folder[SAV_FOLDER_CAP], base[SAV_NAME_CAP], ext[SAV_NAME_CAP], magic[SAV_NAME_CAP];
  a.str(folder, sizeof folder);
  a.str(base, sizeof base);
  a.str(ext, sizeof ext);
  a.str(magic, sizeof magic);
  if (SCRinReplay()) return;
  if (SAVsetKindNames(kind, folder, base, ext, magic)) SAVremoveTemporaries();  // a folder start-up did not know
}

void SCRcomISaveGbl(ScrArgs&) {
  if (SCRinReplay()) return;
  SAVwriteGlobal();
  GblRewrite = 1;
}

void SCRcomILoadGbl(ScrArgs&) {
  if (SCRinReplay()) return;
  SAVreadGlobal();
  // Set whether or not the read succeeded, so a missing file does not keep later changes from
  // being written.
  GblRewrite = 1;
}

void SCRcomIGblFlgGet(ScrArgs& a) {
  const int32_t reg = a.calc(-1);
  const int32_t flag = a.calc(-1);
  if (SCRinReplay()) return;
  SCRsetReg(reg, SAVtestGblFlag(flag));
}

void SCRcomIGblFlgSet(ScrArgs& a) {
  const int32_t flag = a.calc(-1);
  // A left-out value sets the flag; only an explicit 0 clears it.
  const int32_t value = a.calc(1);
  if (SCRinReplay()) return;
  value ? SAVsetGblFlag(flag) : SAVclearGblFlag(flag);
}

void SCRcomIGblFlgMsk(ScrArgs& a) {
  const int32_t flag = a.calc(-1);
  if (SCRinReplay()) return;
  SAVclearGblFlag(flag);
}

// Indexes are summed in 64 bits: the loops stop at the end of the registers (Get) or of the values
// (Set), and skip the indexes below 0, which neither store.
int32_t regAt(int64_t r) { return r < SCR_REG_COUNT ? SCRgetReg(int32_t(r)) : 0; }
int32_t valueAt(int64_t i) { return i < SAV_GBL_VALUES ? SAVgetGblValue(int32_t(i)) : 0; }

void SCRcomIGblValGet(ScrArgs& a) {
  const int64_t reg = a.calc(-1);
  const int64_t first = a.calc(0);
  const int64_t count = a.calc(0);
  if (SCRinReplay()) return;
  // Starts at the first k whose register exists. With reg -2 and count 5, k runs from 2 to 4 and
  // fills registers 0 to 2 from first + 2 onward. Values outside the table read as 0.
  for (int64_t k = std::max<int64_t>(0, -reg); k < count && reg + k < SCR_REG_COUNT; ++k)
    SCRsetReg(int32_t(reg + k), first + k >= 0 ? valueAt(first + k) : 0);
}

void SCRcomIGblValSet(ScrArgs& a) {
  const int64_t first = a.calc(0);
  const int64_t reg = a.calc(-1);
  const int64_t count = a.calc(0);
  if (SCRinReplay()) return;
  // The mirror of IGblValGet, with the skip on the value side. Each value that really changes
  // triggers its own save in SAVsetGblValue.
  for (int64_t k = std::max<int64_t>(0, -first); k < count && first + k < SAV_GBL_VALUES; ++k)
    SAVsetGblValue(int32_t(first + k), reg + k >= 0 ? regAt(reg + k) : 0);
}

// ---- the IFile registry

// Whether the next argument is left out (the statement ends or a ',' follows at once).
bool omitted(const ScrArgs& a) {
  // Only looks ahead: the position stays put, so the caller must still read the empty argument.
  const char* p = a.pos();
  while (*p == ' ' || *p == '\t') ++p;
  return a.atEnd() || *p == ',';
}

// Comparison values c0..c7 of the mask test; omitted ones are 0.
void readCompare(ScrArgs& a, int32_t* c) {
  for (int i = 0; i < 8; ++i) c[i] = a.calc(0);
}

IFileEntry* freeIFile() {
  for (IFileEntry& e : IFile)
    if (!e.id) return &e;
  return nullptr;
}

// No replay guard: the registry must be filled while a page replays too.
void SCRcomIFileSet(ScrArgs& a) {
  const int32_t number = a.calc(0);
  char name[SAV_IFILE_TEXT];
  a.str(name, sizeof name);
  IFileEntry* e = freeIFile();
  IFileEntry scratch{};  // a full registry reads the arguments into nothing
  IFileEntry& slot = e ? *e : scratch;
  // The slot's present value is the default, so an argument left out keeps it.
  for (int32_t& v : slot.values) v = a.calc(v);
  for (char* t : slot.texts) {
    char text[SAV_IFILE_TEXT];
    // A text left out keeps what the slot holds, while one that is given replaces it.
    if (omitted(a)) {
      a.str(text, sizeof text);  // past the empty argument and its ','
      continue;
    }
    a.str(text, sizeof text);
    SAVcopyCut(t, SAV_IFILE_TEXT, text);
  }
  if (!e) return;
  // The id is the number plus one because 0 marks a free entry: number 0 becomes id 1, and -1
  // wraps to 0 and leaves the slot free. It is set after the arguments were read, so the statement
  // claims the entry last.
  e->id = static_cast<uint32_t>(number) + 1;
  SAVcopyCut(e->name, sizeof e->name, name);
}

void SCRcomIFileReset(ScrArgs& a) {
  const int32_t number = a.calc(-1);
  if (SCRinReplay()) return;
  HISresetIFiles(number);
}

void SCRcomIFileNum(ScrArgs& a) {
  const int32_t reg = a.calc(-1);
  const uint32_t mask = static_cast<uint32_t>(a.calc(0));
  int32_t c[8];
  readCompare(a, c);
  if (SCRinReplay()) return;
  int32_t count = 0;
  // The id test comes first, so free entries are neither matched nor counted.
  for (const IFileEntry& e : IFile) count += e.id && HISifileMatches(e, mask, c);
  SCRsetReg(reg, count);
}

void SCRcomIFileVal(ScrArgs& a) {
  const int64_t reg = a.calc(-1);
  const int32_t n = a.calc(0);
  const uint32_t mask = static_cast<uint32_t>(a.calc(0));
  int32_t c[8];
  readCompare(a, c);
  if (SCRinReplay()) return;
  const IFileEntry* e = HISfindIFile(n, mask, c);
  // Without a match the registers keep their contents. Values whose register falls outside the
  // range are dropped one by one.
  for (int i = 0; e && i < 8; ++i)
    if (reg + i >= 0 && reg + i < SCR_REG_COUNT) SCRsetReg(int32_t(reg + i), e->values[i]);
}

void SCRcomIFileStr(ScrArgs& a) {
  const int32_t reg = a.calc(-1);
  const int32_t n = a.calc(0);
  const int32_t k = a.calc(0);
  const uint32_t mask = static_cast<uint32_t>(a.calc(0));
  int32_t c[8];
  readCompare(a, c);
  if (SCRinReplay()) return;
  const IFileEntry* e = HISfindIFile(n, mask, c);
  if (!e || k < 0 || k > 3 || !SCRregValid(reg)) return;
  const size_t len = std::strlen(e->texts[k]);
  // Four bytes go into a register, and the extra one leaves room for a terminator: 7 bytes take 2
  // registers, 8 bytes take 3.
  const int32_t units = static_cast<int32_t>(len / 4 + 1);
  // The text is stored whole or not at all, never cut at the last register.
  if (reg + units <= SCR_REG_COUNT) SCRputRegText(reg, units, e->texts[k], len);
}

void SCRcomIPageInit(ScrArgs&) {
  if (SCRinReplay()) return;
  HISbuildPageIndex();
}

}  // namespace

namespace {
#define X(name) MIVO_SCR_BIND(name),
// Expands the list in handlers.h, so a new word is added there and is both declared and bound.
const ScrBinding kCommands[] = {MIVO_SAV_HANDLERS};
#undef X
}  // namespace

ScrBindingList SAVcommandList() { return SCRlist(kCommands); }
void SAVbindCommands() { SCRbindList(SAVcommandList()); }

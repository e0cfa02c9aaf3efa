#include <algorithm>

#include "save/save.h"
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
  SAVsetKindNames(kind, folder, base, ext, magic);
}

void SCRcomISaveGbl(ScrArgs&) {
  if (SCRinReplay()) return;
  SAVwriteGlobal();
  GblRewrite = 1;
}

void SCRcomILoadGbl(ScrArgs&) {
  if (SCRinReplay()) return;
  SAVreadGlobal();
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
  for (int64_t k = std::max<int64_t>(0, -reg); k < count && reg + k < SCR_REG_COUNT; ++k)
    SCRsetReg(int32_t(reg + k), first + k >= 0 ? valueAt(first + k) : 0);
}

void SCRcomIGblValSet(ScrArgs& a) {
  const int64_t first = a.calc(0);
  const int64_t reg = a.calc(-1);
  const int64_t count = a.calc(0);
  if (SCRinReplay()) return;
  for (int64_t k = std::max<int64_t>(0, -first); k < count && first + k < SAV_GBL_VALUES; ++k)
    SAVsetGblValue(int32_t(first + k), reg + k >= 0 ? regAt(reg + k) : 0);
}

}  // namespace

void SAVbindCommands() {
  SCRbind("IFNameSet", SCRcomIFNameSet);
  SCRbind("ISaveGbl", SCRcomISaveGbl);
  SCRbind("ILoadGbl", SCRcomILoadGbl);
  SCRbind("IGblFlgGet", SCRcomIGblFlgGet);
  SCRbind("IGblFlgSet", SCRcomIGblFlgSet);
  SCRbind("IGblFlgMsk", SCRcomIGblFlgMsk);
  SCRbind("IGblValGet", SCRcomIGblValGet);
  SCRbind("IGblValSet", SCRcomIGblValSet);
}

/*
 * Keeps the read-page bits, global flags, global values and choice records in step with one data
 * file. A setter changes its table in memory and, if something changed, has the whole file written
 * again. Reading checks the size and the header before it replaces the tables. SAVreset brings
 * back the start-up state and the default file names.
 */
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

#include "files/fileio.h"
#include "files/scramble.h"
#include "save/ifile.h"
#include "save/pageindex.h"
#include "save/save.h"
#include "save/slots.h"

// Gate for every write of the global file. While it is 0, as after SAVreset, changes stay in
// memory only.
uint32_t GblRewrite = 0;

namespace {

constexpr uint32_t kDateMagicBytes = 20;  // the scrambled part before its trailer
// The 20 bytes are six 16-bit date parts and the magic behind them; the other 8 leave room for the
// trailer.
constexpr uint32_t kHeaderBytes = 28;

void putU16(uint8_t* p, int v) {
  // Low byte first: 2000 is 0x07D0 and becomes D0 07.
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void putLocalTime(uint8_t* p) {
  std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  if (!t) return;  // the date is never read back: leave it zero
  // tm counts years from 1900 and months from 0.
  const int parts[6] = {t->tm_year + 1900, t->tm_mon + 1, t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec};
  for (int i = 0; i < 6; ++i) putU16(p + 2 * i, parts[i]);
}

}  // namespace

int SAVwriteGlobal() {
  if (!GblRewrite) return 0;
  std::unique_ptr<GlobalDataFile> img(new (std::nothrow) GlobalDataFile{});
  if (!img) return 0;
  uint8_t magic[SAV_MAGIC_LEN];
  char path[SAV_PATH_CAP];
  SAVmakePath(path, magic, -1);
  putLocalTime(img->header);
  std::memcpy(img->header + 12, magic, sizeof magic);
  uint32_t size = kDateMagicBytes;
  // size goes in as the length of the plain part, with the header's full size as the limit. Only
  // the header is scrambled; the tables below are copied as they are in memory.
  if (!FILscramble(img->header, &size, kHeaderBytes)) return 0;
  std::memcpy(img->readPages, ReadPageBits, sizeof ReadPageBits);
  std::memcpy(img->flags, GlobalFlags, sizeof GlobalFlags);
  std::memcpy(img->values, GlobalValues, sizeof GlobalValues);
  std::memcpy(img->choices, ChoiceRecords, sizeof ChoiceRecords);
  FILwrite(path, img.get(), sizeof *img);
  // Success is read from FileError, which FILwrite leaves behind.
  return FileError == FIL_ERR_NONE;
}

int SAVparseGlobal(const uint8_t* data, uint32_t size) {
  uint8_t magic[SAV_MAGIC_LEN];
  SAVmakePath(nullptr, magic, -1);
  GlobalDataFile img;
  if (!data || size != sizeof img) return 0;
  std::memcpy(&img, data, sizeof img);
  uint32_t header = kHeaderBytes;
  // All checks come before the first copy, so a rejected file leaves the tables untouched.
  if (!FILunscramble(img.header, &header) || std::memcmp(img.header + 12, magic, sizeof magic)) return 0;
  std::memcpy(ReadPageBits, img.readPages, sizeof ReadPageBits);
  std::memcpy(GlobalFlags, img.flags, sizeof GlobalFlags);
  std::memcpy(GlobalValues, img.values, sizeof GlobalValues);
  std::memcpy(ChoiceRecords, img.choices, sizeof ChoiceRecords);
  return 1;
}

int SAVreadGlobal() {
  char path[SAV_PATH_CAP];
  SAVmakePath(path, nullptr, -1);
  std::vector<uint8_t> data;
  return SAVloadFile(path, data) && SAVparseGlobal(data.data(), uint32_t(data.size()));
}

void SAVmarkPageRead(int32_t page) {
  // Marking a page that is already read changes no bit and so writes no file.
  if (SCRchangeGblBit(ReadPageBits, page, SAV_READ_PAGES, 1)) SAVwriteGlobal();
}

void SAVsetGblFlag(int32_t f) {
  if (SCRchangeGblBit(GlobalFlags, f, SAV_GBL_FLAGS, 1)) SAVwriteGlobal();
}
void SAVclearGblFlag(int32_t f) {
  if (SCRchangeGblBit(GlobalFlags, f, SAV_GBL_FLAGS, 0)) SAVwriteGlobal();
}

void SAVsetGblValue(int32_t i, int32_t v) {
  // An index out of range or an equal value ends here, which also spares the file write.
  if (i < 0 || i >= SAV_GBL_VALUES || GlobalValues[i] == static_cast<uint32_t>(v)) return;
  GlobalValues[i] = static_cast<uint32_t>(v);
  SAVwriteGlobal();
}

void SAVreset() {
  SAVresetSlots();
  SCRclearGlobals();
  GblRewrite = 0;
  std::memset(IFile, 0, sizeof IFile);
  std::memset(&PageIndex, 0, sizeof PageIndex);
  SAVsetKindNames(SAV_KIND_GLOBAL, "", "Mivo_gbl", "dat", "MivoG100");
  SAVsetKindNames(SAV_KIND_SLOT, "Save", "Mivo_s", "dat", "MivoS100");
  SAVsetKindNames(SAV_KIND_CUSTOM, "", "", "", "");
}

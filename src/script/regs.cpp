/*
 * Holds the register space and the per-task locals, and does the bounded access to them. Packed
 * texts and raw bytes share the registers' memory, four bytes to a register, so the text functions
 * turn an index into a byte offset and limit lengths by what is left of the space.
 */
#include "script/regs.h"

#include <cstring>

#include "script/interp.h"
#include "script/text.h"

int32_t RegArea[SCR_REG_COUNT];
int32_t ScrLocals[1501][SCR_LOCAL_COUNT];

namespace {
char* regBytes() { return reinterpret_cast<char*>(RegArea); }
constexpr size_t kRegBytes = sizeof RegArea;

// Checks the task id too, as it picks the row of ScrLocals.
bool localValid(int32_t i) {
  return i >= 0 && i < SCR_LOCAL_COUNT && ScrCurTaskId >= 0 && ScrCurTaskId <= SCR_MAIN_TASK;
}
}  // namespace

int32_t SCRgetLocal(int32_t i) { return localValid(i) ? ScrLocals[ScrCurTaskId][i] : 0; }

int SCRsetLocal(int32_t i, int32_t v) {
  if (!localValid(i)) return 0;
  ScrLocals[ScrCurTaskId][i] = v;
  return 1;
}

size_t SCRregTextLen(int32_t r) {
  if (!SCRregValid(r)) return 0;
  const char* p = regBytes() + size_t(r) * 4;
  size_t room = kRegBytes - size_t(r) * 4;
  const void* z = std::memchr(p, 0, room);
  // Text without a 0 runs to the end of the space.
  return z ? size_t(static_cast<const char*>(z) - p) : room;
}

size_t SCRcopyRegText(int32_t r, char* buf, size_t cap) {
  if (cap == 0) return 0;
  size_t n = SCRregTextLen(r);
  return SCRcopyText(buf, cap, n ? regBytes() + size_t(r) * 4 : "", n);
}

size_t SCRputRegBytes(int32_t r, const void* bytes, size_t len) {
  if (!SCRregValid(r)) return 0;
  size_t room = kRegBytes - size_t(r) * 4;
  if (len > room) len = room;
  std::memcpy(regBytes() + size_t(r) * 4, bytes, len);
  return len;
}

void SCRputRegText(int32_t r, int32_t units, const char* text, size_t len) {
  if (!SCRregValid(r) || units <= 0) return;
  size_t area = size_t(units) * 4;
  char* dst = regBytes() + size_t(r) * 4;
  size_t room = kRegBytes - size_t(r) * 4;
  if (len > area - 1) len = area - 1;
  // Leaves a byte for the 0: register 4049 with 2 units has an 8-byte area but room for 4, so 3
  // bytes of text fit.
  if (len > room - 1) len = room - 1;
  // Keep whole characters only: a lead byte whose trail byte was cut off goes too.
  size_t end = 0;
  while (end < len) {
    size_t n = SCRisLead(static_cast<unsigned char>(text[end])) ? 2 : 1;
    if (end + n > len) break;
    end += n;
  }
  std::memcpy(dst, text, end);
  dst[end] = 0;
  // Skipped when the area's last byte lies past the space.
  if (area - 1 < room) dst[area - 1] = 0;
}

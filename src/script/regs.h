#pragma once
// The register space and the task-local variables.
//
// Every access from a script goes through these accessors: an index outside 0..4049 reads 0 (or the
// empty text) and writes nothing, so no script can reach memory outside the space.
#include <cstddef>
#include <cstdint>

enum : int32_t { SCR_REG_COUNT = 4050, SCR_LOCAL_COUNT = 32 };

// Registers the engine writes: the nine values of a forced jump (value 0, then values 1 to 8), the mark
// set after a load or forced jump, and the mark set after a window or full-screen switch.
enum : int32_t {
  SCR_REG_JUMP_ARGS = 180, SCR_REG_JUMP_ARG_COUNT = 8, SCR_REG_JUMPED = 196, SCR_REG_MODE_SWITCHED = 197,
  SCR_REG_JUMP_VALUE = 198,
};

extern int32_t RegArea[SCR_REG_COUNT];
extern int32_t ScrLocals[1501][SCR_LOCAL_COUNT];  // per task id; 1500 is the main task

inline bool SCRregValid(int32_t r) { return r >= 0 && r < SCR_REG_COUNT; }
inline int32_t SCRgetReg(int32_t r) { return SCRregValid(r) ? RegArea[r] : 0; }
// The one checked store for result registers: 1 stored, 0 when r is outside 0..4049.
inline int SCRsetReg(int32_t r, int32_t v) {
  if (!SCRregValid(r)) return 0;
  RegArea[r] = v;
  return 1;
}

// Locals of the running task (ScrCurTaskId).
int32_t SCRgetLocal(int32_t i);
int SCRsetLocal(int32_t i, int32_t v);

// Copies the packed text that starts at register r into buf (at most cap - 1 bytes and a 0); stops at
// the end of register 4049. An index outside the space gives the empty text. Returns the length.
size_t SCRcopyRegText(int32_t r, char* buf, size_t cap);
// Length of the packed text at r, bounded by the register space.
size_t SCRregTextLen(int32_t r);
// Writes text into the packed-text area of units registers from r: at most units * 4 - 1 bytes, then a
// 0 as the area's last byte, and no half character at the end. Registers past 4049 are not written.
void SCRputRegText(int32_t r, int32_t units, const char* text, size_t len);
// Stores raw bytes from register r on (no terminator), stopping at register 4049. Returns bytes stored.
size_t SCRputRegBytes(int32_t r, const void* bytes, size_t len);

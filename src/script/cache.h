#pragma once
// The script cache: 52 loaded scripts with their label index and per-script constants, the define
// table and the define files. Text positions are offsets into a slot's text; a slot's text never
// moves while the slot is loaded.
#include <cstddef>
#include <cstdint>

enum : int32_t { SCR_SLOT_COUNT = 52, SCR_NO_LABEL = -1 };

// Loads (or finds) a script by name; the slot number, or -1 after the error report.
int32_t SCRloadScript(const char* name);
int32_t SCRfindSlot(const char* name);
void SCRfreeSlot(int32_t slot);

// Slot contents. The text ends with a 0 byte; size counts it. A free slot has no text (null, 0).
const char* SCRslotText(int32_t slot);
uint32_t SCRslotSize(int32_t slot);
// The base name is padded with zeros to 32 bytes (all zeros for a free slot).
const char* SCRslotBaseName(int32_t slot);
const char* SCRslotFileName(int32_t slot);
// Label lines (':' in column 1) in text order: offsets of the character after the ':'.
uint32_t SCRslotLabelCount(int32_t slot);
uint32_t SCRslotLabel(int32_t slot, uint32_t i);
// Changes whenever the slot is (re)loaded or freed, never repeating: what is derived from a slot's
// text holds while its generation stays. 0 for a free slot. Written by the cache alone.
extern uint32_t ScrSlotGen[SCR_SLOT_COUNT];
inline uint32_t SCRslotGeneration(int32_t slot) { return slot >= 0 && slot < SCR_SLOT_COUNT ? ScrSlotGen[slot] : 0; }
// Changes whenever a define is registered or replaced.
uint32_t SCRdefineGeneration();
// An offset beyond the slot's text means its end (the offset of its 0 byte).
uint32_t SCRclampPc(int32_t slot, uint32_t pc);

// Label name lookup in slot: the offset right after the label's name, or SCR_NO_LABEL. name is
// compared as an identifier (case-insensitive); the first label of that name wins.
int64_t SCRlabelTarget(int32_t slot, const char* name);
// Looks name up in the running task's script (ScrCurSlot). Found: *target = its offset, returns 1.
// Not found: 0, and with required a "Label not found : " box.
int SCRfindLabel(const char* name, uint32_t* target, int required);
// Loads script and looks label up in it (null or empty label: the first label). Returns the slot
// (and *target) or -1, with "ExtLabel not found" when required.
int32_t SCRfindExtLabel(const char* label, const char* script, uint32_t* target, int required);

// Named constants: the per-script constants of slot (may be -1), then the defines.
int SCRlookupConst(int32_t slot, const char* ident, size_t len, int32_t* value);
// Registers or replaces a define.
void SCRsetDefine(const char* name, size_t len, int32_t value);

// Cache, defines and define files back to empty.
void SCRcacheReset();

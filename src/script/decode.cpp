/*
 * Turns script text into statements ready to run and keeps them for later passes. SCRfetchLine
 * finds a statement by slot and offset, or decodes it, and links it to the line that ran before,
 * so a repeated run can follow pointers. Handlers read arguments through SCRtapeFind, which
 * compiles each one when first read, and '@' statements go through SCRrunAssignLine. A slot's
 * entries hold for one load generation and are dropped at the first cached fetch after a reload.
 */
#include "script/decode.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "script/cache.h"
#include "script/calc.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"
#include "script/text.h"

// line.text, line.args and tape.base point into this record's own text, and a short std::string
// can keep its characters inside itself, so a record must stay at its address once filled.
struct ScrDecoded {
  ScrLine line;  // what the statement loop reads
  std::string text;
  ScrTape tape;
  // '@' statements
  ScrAssign assign;
  uint8_t assignForm = SCR_TAPE_TEXT;
  bool assignMore = false, assignConsts = false;
  uint32_t defineGen = 0;
};

namespace {

using Entries = std::vector<std::unique_ptr<ScrDecoded>>;  // entries never move: handlers read them

struct SlotCache {
  uint32_t generation = 0;
  const char* text = nullptr;  // the slot's text and size for this generation
  uint32_t size = 0;
  Entries list;
  std::unordered_map<uint32_t, ScrDecoded*> index;
};

int startValue() {
  const char* v = std::getenv("MIVO_SCRIPT_CACHE");
  return !(v && std::strcmp(v, "0") == 0);
}

int gOn = startValue();
SlotCache gCaches[SCR_SLOT_COUNT];
std::vector<Entries> gRetired;  // dropped while an outer run could still use them
int gHolds;

void renew(SlotCache& c, int32_t slot, uint32_t generation) {
  // From the second hold on, the entries are parked; with one or none the clear below frees them,
  // so no line of the old load may be used afterwards.
  if (gHolds > 1) gRetired.push_back(std::move(c.list));
  c.list.clear();
  c.index.clear();
  c.generation = generation;
  c.text = SCRslotText(slot);
  c.size = SCRslotSize(slot);
}

const char* argsOf(const char* stmt) {
  while (SCRisIdent(*stmt) || *stmt == ':') ++stmt;
  return SCRskipBlanks(stmt);
}

void compileAssign(ScrDecoded& d) {
  ScrCompileInfo info;
  d.assignForm = SCRcompileAssign(d.text.c_str(), &d.assign, &info) ? SCR_TAPE_CODE : SCR_TAPE_TEXT;
  d.assignMore = info.more;
  d.assignConsts = info.consts;
  d.defineGen = SCRdefineGeneration();
}

ScrDecoded* decode(SlotCache& c, int32_t slot, uint32_t pc, char* buf, size_t cap) {
  const char* text = c.text;
  int kind;
  const char* start;
  const char* next = SCRscanLine(text + pc, buf, cap, &kind, &start);
  ScrDecoded& d = *c.list.emplace_back(std::make_unique<ScrDecoded>());
  d.text = buf;
  ScrLine& l = d.line;
  l.pc = pc;
  l.kind = kind;
  l.start = uint32_t(start - text);
  l.next = uint32_t(next - text);
  l.text = d.text.c_str();
  l.decoded = &d;
  l.slot = slot;
  l.generation = c.generation;
  if (kind == SCR_LINE_COMMAND) {
    l.cmd = SCRfindCommand(l.text);
    l.args = argsOf(l.text);
    l.tape = &d.tape;
    d.tape.base = l.text;
    d.tape.size = uint32_t(d.text.size());
    d.tape.slot = slot;
    d.tape.generation = c.generation;
  } else if (kind == SCR_LINE_ASSIGN) {
    compileAssign(d);
  }
  // The key is the requested offset, not l.start, so two offsets that lead to the same statement
  // get an entry each.
  c.index.emplace(pc, &d);
  return &d;
}

// The text stays in the caller's buffer, so the line holds only until that buffer is reused; the
// null tape and decoded send its readers to the text.
void scan(const char* text, uint32_t pc, char* buf, size_t cap, ScrLine* l) {
  l->pc = pc;
  const char* start;
  const char* next = SCRscanLine(text + pc, buf, cap, &l->kind, &start);
  l->start = uint32_t(start - text);
  l->next = uint32_t(next - text);
  l->text = buf;
  l->tape = nullptr;
  l->decoded = nullptr;
  if (l->kind == SCR_LINE_COMMAND) {
    l->cmd = SCRfindCommand(buf);
    l->args = argsOf(buf);
  }
}

void compileItem(ScrTape* t, ScrTapeItem& it) {
  ScrCompileInfo info;
  const char* p = t->base + it.at;
  const char* end = nullptr;
  // For the argument text "ab", 5 at offset 0, litAt is 1, litLen is 2 and end is 6, where the 5
  // stands; more is set for the comma. A literal without its closing quote ends at a break or at
  // the end of the text.
  if (it.reader == SCR_TAPE_STR && *SCRskipBlanks(p) == '"') {  // as SCRreadStr reads a literal
    p = SCRskipBlanks(p);
    const char* s = ++p;
    while (*p && *p != '"' && !SCRisBreak(*p)) p += SCRcharLen(p);
    it.litAt = uint32_t(s - t->base);
    it.litLen = uint32_t(p - s);
    it.plain = true;
    for (const char* c = s; c < p; ++c) it.plain = it.plain && !SCRisLead(static_cast<unsigned char>(*c));
    if (*p == '"') ++p;
    end = SCRskipBlanks(p);
    if (*end == ',') {
      info.more = true;
      end = SCRskipBlanks(end + 1);
    }
    it.form = SCR_TAPE_LITERAL;
  } else {
    end = SCRcompileCalc(it.reader == SCR_TAPE_STR ? SCRskipBlanks(p) : p, &it.expr, &info);
    it.form = end ? SCR_TAPE_CODE : SCR_TAPE_TEXT;
  }
  it.end = end ? uint32_t(end - t->base) : 0;
  it.more = info.more;
  it.consts = info.consts;
  it.defineGen = SCRdefineGeneration();
}

}  // namespace

const ScrLine* SCRfetchLine(const ScrLine* prev, int32_t slot, uint32_t pc, char* buf, size_t cap,
                            ScrLine* scratch) {
  if (!gOn || slot < 0 || slot >= SCR_SLOT_COUNT) {
    const char* text = SCRslotText(slot);
    if (!text) return nullptr;
    scan(text, SCRclampPc(slot, pc), buf, cap, scratch);
    return scratch;
  }
  uint32_t generation = ScrSlotGen[slot];
  if (generation == 0) return nullptr;
  // Linked only within one load of the slot; the checks come before a renewal may free prev.
  ScrLine* from = prev && prev->decoded && prev->slot == slot && prev->generation == generation
                      ? &prev->decoded->line
                      : nullptr;
  SlotCache& c = gCaches[slot];
  if (c.generation != generation) renew(c, slot, generation);
  // An offset past the end lands on the last byte: with size 100, pc 250 becomes 99.
  if (pc > c.size - 1) pc = c.size - 1;
  if (from && from->next == pc && from->after) return from->after;
  if (from && from->jumpPc == pc && from->jump) return from->jump;
  auto it = c.index.find(pc);
  ScrLine* line = &(it != c.index.end() ? it->second : decode(c, slot, pc, buf, cap))->line;
  if (from && from->next == pc) {
    from->after = line;
  } else if (from) {
    // Only the latest jump target is kept: if next is 40 and the script goes to 12, then later to
    // 80, jump ends up on the line at 80 and 12 is found through the index.
    from->jumpPc = pc;
    from->jump = line;
  }
  return line;
}

void SCRrunAssignLine(const ScrLine& line) {
  ScrDecoded* d = line.decoded;
  if (d && d->assignConsts && d->defineGen != SCRdefineGeneration()) compileAssign(*d);
  if (!d || d->assignForm == SCR_TAPE_TEXT) {
    SCRassign(line.text);
    return;
  }
  SCRrunAssign(d->assign);
  if (d->assignMore) ScrMoreArgs = 1;
}

ScrTapeItem* SCRtapeFind(ScrTape* t, uint32_t* next, const char* p, uint8_t reader) {
  // Compared as integers because seek() can put the reader in another buffer, and ordering
  // unrelated pointers gives no dependable result.
  uintptr_t b = reinterpret_cast<uintptr_t>(t->base), q = reinterpret_cast<uintptr_t>(p);
  if (q < b || q > b + t->size || ScrCurSlot != t->slot) return nullptr;
  uint32_t at = uint32_t(q - b);
  size_t i = 0;
  while (i < t->items.size() && !(t->items[i].at == at && t->items[i].reader == reader)) ++i;
  if (i == t->items.size()) {
    // Growing the list may move its items, so a pointer returned for an earlier argument must not
    // be kept; an index stays good.
    ScrTapeItem& fresh = t->items.emplace_back();
    fresh.at = at;
    fresh.reader = reader;
    fresh.consts = true;  // not compiled yet
    // One past the current generation differs from it, so the check below compiles the new item at
    // once.
    fresh.defineGen = SCRdefineGeneration() + 1;
  }
  *next = uint32_t(i + 1);
  ScrTapeItem& it = t->items[i];
  if (it.consts) {
    if (SCRslotGeneration(t->slot) != t->generation) return nullptr;  // reloaded under the handler
    if (it.defineGen != SCRdefineGeneration()) compileItem(t, it);
  }
  return it.form == SCR_TAPE_TEXT ? nullptr : &it;
}

size_t SCRtapeText(const ScrTapeItem* it, const ScrTape* t, char* buf, size_t cap) {
  // An argument left empty names no register, so -1 is passed instead.
  if (it->form != SCR_TAPE_LITERAL) return SCRcopyRegText(it->expr.any ? SCRevalExpr(it->expr) : -1, buf, cap);
  const char* s = t->base + it->litAt;
  // With cap 8, a plain literal of 7 bytes takes the direct copy; one of 8 leaves no room for the
  // closing 0 and goes to SCRcopyText.
  if (!it->plain || it->litLen >= cap) return SCRcopyText(buf, cap, s, it->litLen);
  std::memcpy(buf, s, it->litLen);  // what the copy of whole characters gives when all are single bytes
  buf[it->litLen] = 0;
  return it->litLen;
}

int SCRtapeLabel(ScrTape* tape, uint32_t index, const char* name, uint32_t* target, int required) {
  ScrTapeItem* item = tape && index > 0 && index <= tape->items.size() ? &tape->items[index - 1] : nullptr;
  bool memo = item && item->form == SCR_TAPE_LITERAL && ScrCurSlot == tape->slot &&
              SCRslotGeneration(tape->slot) == tape->generation;
  // labelGen starts at 0, which SCRfetchLine takes as a slot without text, so a fresh item does
  // not match a loaded generation.
  if (memo && item->labelGen == tape->generation) {
    *target = item->labelTarget;
    return 1;
  }
  if (!SCRfindLabel(name, target, required)) return 0;  // a missing label shows its box each time
  if (memo) {
    item->labelGen = tape->generation;
    item->labelTarget = *target;
  }
  return 1;
}

ScrDecodeHold::ScrDecodeHold() { ++gHolds; }
ScrDecodeHold::~ScrDecodeHold() {
  if (--gHolds == 0) gRetired.clear();
}

// Entries already built stay, and serve again once the cache is back on if the slot's generation
// is unchanged.
void SCRsetDecodeCache(int on) { gOn = on != 0; }
int SCRdecodeCacheOn() { return gOn; }

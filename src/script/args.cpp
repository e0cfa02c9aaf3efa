/*
 * Reads a command's arguments in order, from the prepared tape when SCRtapeItem finds an item,
 * else by parsing the script text. Both ways advance p_ past the argument, so they can alternate
 * within one command. str remembers its buffer and tape item so that findLabel can use them for
 * the same name.
 */
#include <cstring>

#include "script/calc.h"
#include "script/command.h"
#include "script/decode.h"
#include "script/interp.h"
#include "script/text.h"

void ScrArgs::passed(const ScrTapeItem* item) {
  if (item->more) ScrMoreArgs = 1;
  p_ = tape_->base + item->end;
}

int32_t ScrArgs::calc(int32_t dflt) {
  int32_t v = dflt;
  const ScrTapeItem* it = SCRtapeItem(tape_, &next_, p_, SCR_TAPE_CALC);
  if (!it) {
    p_ = SCRcalc(p_, &v);
    return v;
  }
  // An expression without a term leaves the default, as SCRcalc does.
  if (it->expr.any) v = SCRevalExpr(it->expr);
  passed(it);
  return v;
}

size_t ScrArgs::str(char* buf, size_t cap) {
  if (cap == 0) return 0;
  buf[0] = 0;
  lastBuf_ = buf;
  const ScrTapeItem* it = SCRtapeItem(tape_, &next_, p_, SCR_TAPE_STR);
  lastStr_ = it ? next_ : 0;
  if (!it) {
    p_ = SCRreadStr(p_, buf, cap);
    return std::strlen(buf);
  }
  size_t n = SCRtapeText(it, tape_, buf, cap);
  passed(it);
  return n;
}

size_t ScrArgs::word(char* buf, size_t cap) {
  if (cap == 0) return 0;
  buf[0] = 0;
  // The buffer may be the one str filled, so its tape item no longer stands for the name in it.
  lastStr_ = 0;
  p_ = SCRreadWord(p_, buf, cap);
  return std::strlen(buf);
}

int32_t ScrArgs::term() {
  int32_t v = 0;
  p_ = SCRreadTerm(p_, &v);
  return v;
}

bool ScrArgs::atEnd() const {
  const char* p = SCRskipBlanks(p_);
  return !*p || *p == ';' || (p[0] == '/' && p[1] == '/');
}

int ScrArgs::findLabel(const char* name, uint32_t* target, int required) {
  return SCRtapeLabel(tape_, name == lastBuf_ ? lastStr_ : 0, name, target, required);
}

#include <cstring>

#include "script/calc.h"
#include "script/command.h"
#include "script/decode.h"
#include "script/text.h"

int32_t ScrArgs::calc(int32_t dflt) {
  int32_t v = dflt;
  if (!SCRtapeCalc(tape_, &p_, &v)) p_ = SCRcalc(p_, &v);
  return v;
}

size_t ScrArgs::str(char* buf, size_t cap) {
  if (cap == 0) return 0;
  buf[0] = 0;
  size_t n;
  lastBuf_ = buf;
  lastStr_ = SCRtapeStr(tape_, &p_, buf, cap, &n);
  if (lastStr_) return n;
  p_ = SCRreadStr(p_, buf, cap);
  return std::strlen(buf);
}

size_t ScrArgs::word(char* buf, size_t cap) {
  if (cap == 0) return 0;
  buf[0] = 0;
  lastStr_ = nullptr;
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
  return SCRtapeLabel(tape_, name == lastBuf_ ? lastStr_ : nullptr, name, target, required);
}

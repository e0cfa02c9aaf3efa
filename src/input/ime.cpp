// The input method over the platform's text events. The platform delivers committed text and the running
// composition (CP932, with the caret) and has no clause attributes, reading strings or candidate lists of its
// own: a composition arrives as input not yet converted, and the method's enable and open state decide
// whether text input is delivered at all.
#include "input/ime.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "input/dbcs.h"

int32_t ImePolicy[4];
ImeCaptureBlock ImeCapture;
int32_t ImeConversionMode, ImeSentenceMode;

namespace {

// Text arrives only while the method is attached, enabled and open.
void syncTextInput() { PLTtextInput(ImeCapture.context && ImeCapture.enabled && ImeCapture.open); }

// Segment and next state by state (0..5) and attribute (0..5); next -1 stays.
struct Move {
  int8_t segment, next;
};
constexpr Move kSplit[6][6] = {
    {{3, 4}, {2, 3}, {0, 1}, {1, 2}, {5, -1}, {6, -1}},
    {{3, 4}, {2, 3}, {0, -1}, {1, 2}, {5, -1}, {6, -1}},
    {{3, 4}, {5, -1}, {4, 5}, {1, -1}, {5, -1}, {6, -1}},
    {{3, 4}, {2, -1}, {4, 5}, {5, -1}, {5, -1}, {6, -1}},
    {{3, -1}, {5, -1}, {5, -1}, {5, -1}, {5, -1}, {6, -1}},
    {{5, -1}, {5, -1}, {4, -1}, {5, -1}, {5, -1}, {6, -1}},
};

uint32_t store(char* dst, const char* src, size_t n) {
  n = std::min(n, size_t(ImeBufBytes - 1));
  std::memcpy(dst, src, n);
  dst[n] = 0;
  return static_cast<uint32_t>(n);
}

void setString(int32_t which, const char* s, size_t n) { ImeCapture.textLength[which] = store(ImeCapture.text[which], s, n); }

// Cuts the composition and its attributes to the last character starting at or before the maximum. The
// platform reports no reading, so there is none to shorten with it.
void limitLength() {
  const int32_t max = ImePolicy[ImePolicyMaxLength];
  const char* s = ImeCapture.text[ImeCompStr];
  const int32_t len = static_cast<int32_t>(ImeCapture.textLength[ImeCompStr]);
  if (max < 0 || len <= max) return;
  int32_t cut = 0;
  for (int32_t p = 0; p < len; p += IMEisLeadByte(static_cast<uint8_t>(s[p])) && p + 1 < len ? 2 : 1) {
    if (p <= max) cut = p;
  }
  for (int32_t w : {ImeCompStr, ImeCompAttr}) {
    ImeCapture.textLength[w] = static_cast<uint32_t>(std::min<int32_t>(cut, ImeCapture.textLength[w]));
    ImeCapture.text[w][ImeCapture.textLength[w]] = 0;
  }
}

void split() {
  const char* s = ImeCapture.text[ImeCompStr];
  const char* attr = ImeCapture.text[ImeCompAttr];
  const uint32_t len = ImeCapture.textLength[ImeCompStr];
  int state = 0, segment = 5;
  for (uint32_t p = 0; p < len;) {
    const uint32_t n = IMEisLeadByte(static_cast<uint8_t>(s[p])) && p + 1 < len ? 2 : 1;
    const uint8_t a = p < ImeCapture.textLength[ImeCompAttr] ? static_cast<uint8_t>(attr[p]) : 0;
    if (a < 6) {
      const Move m = kSplit[state][a];
      segment = m.segment;
      if (m.next >= 0) state = m.next;
    }
    uint32_t& sl = ImeCapture.segmentLength[segment];
    if (sl + n < ImeBufBytes) {
      std::memcpy(ImeCapture.segment[segment] + sl, s + p, n);
      sl += n;
      ImeCapture.segment[segment][sl] = 0;
    }
    ImeCapture.mask |= 1u << segment;
    p += n;
  }
}

void clearCapture() {
  ImeCapture.mask = 0;
  std::memset(ImeCapture.segment, 0, sizeof ImeCapture.segment);
  std::memset(ImeCapture.result, 0, sizeof ImeCapture.result);
  std::memset(ImeCapture.text, 0, sizeof ImeCapture.text);
  std::fill(std::begin(ImeCapture.segmentLength), std::end(ImeCapture.segmentLength), 0u);
  std::fill(std::begin(ImeCapture.textLength), std::end(ImeCapture.textLength), 0u);
  ImeCapture.resultLength = 0;
}

// The mode of the last request bit set, in the order given; -1 when none.
int32_t requestedMode(uint32_t word, const uint32_t (*table)[2], int n) {
  int32_t mode = -1;
  for (int k = 0; k < n; ++k)
    if (word & table[k][0]) mode = static_cast<int32_t>(table[k][1]);
  return mode;
}

constexpr uint32_t kConversion[][2] = {{0x4000, 25}, {0x2000, 27}, {0x400, 9}, {0x200, 11},
                                       {0x100, 8},   {0x20, 19},   {0x2, 3},   {0x1, 0}};
constexpr uint32_t kSentence[][2] = {{16, 8}, {8, 1}, {4, 16}, {2, 4}, {1, 0}};

// A policy allows a change towards on unless it is 0, towards off unless it is 1.
bool allowed(int32_t policy, int on) { return on ? policy != 0 : policy != 1; }

// The platform sends committed text and the end of the composition as separate events, often the end right
// after the text and several commits in one frame: a result that no text box has taken in yet stays, and what
// the event commits follows it, in whole characters.
void captureKeepingResult(const char* composition, int32_t caret, const char* result, uint32_t flags) {
  char joined[ImeBufBytes];
  size_t n = std::min<size_t>(ImeCapture.resultLength, ImeBufBytes - 1);
  std::memcpy(joined, ImeCapture.result, n);
  for (size_t i = 0; result[i];) {
    const size_t k = IMEisLeadByte(static_cast<uint8_t>(result[i])) && result[i + 1] ? 2 : 1;
    if (n + k > ImeBufBytes - 1) break;
    std::memcpy(joined + n, result + i, k);
    n += k;
    i += k;
  }
  joined[n] = 0;
  IMEonComposition(composition, nullptr, caret, joined, n ? flags | 0x800 : flags);
}

}  // namespace

int IMEattach(void* window) {
  IMEdetach();
  ImeCapture.window = window;
  ImeCapture.context = window;
  syncTextInput();
  return 1;
}

int IMEdetach() {
  if (ImeCapture.context) PLTtextInput(0);
  ImeCapture.window = ImeCapture.context = nullptr;
  return 1;
}

uint32_t IMEgetOpenStatus() {
  if (!ImeCapture.open) ImeCapture.systemUI = 0;
  return ImeCapture.open;
}

uint32_t IMEgetEnableStatus() {
  if (!ImeCapture.enabled) ImeCapture.open = ImeCapture.systemUI = 0;
  return ImeCapture.enabled;
}

int IMEenable(int on) {
  if (!allowed(ImePolicy[ImePolicyEnable], on)) return 0;
  ImeCapture.enabled = on != 0;
  syncTextInput();
  return 1;
}

int IMEsetOpen(int on) {
  if (!allowed(ImePolicy[ImePolicyOpen], on)) return 0;
  ImeCapture.open = on != 0;
  syncTextInput();
  return 1;
}

int IMEsetSystemUI(int on) {
  if (!allowed(ImePolicy[ImePolicySystemUI], on)) return 0;
  ImeCapture.systemUI = on != 0;
  return 1;
}

int IMEgetConversionStatus(int32_t* conversion, int32_t* sentence) {
  if (!ImeCapture.context) return 0;
  *conversion = ImeConversionMode;
  *sentence = ImeSentenceMode;
  return 1;
}

int IMEsetConversionStatus(int32_t conversion, int32_t sentence) {
  if (!ImeCapture.context) return 0;
  if (conversion != -1) ImeConversionMode = conversion;
  if (sentence != -1) ImeSentenceMode = sentence;
  return 1;
}

int32_t IMEgetCompositionString(int32_t which, char* out, int32_t cap) {
  if (!ImeCapture.context) return -1;
  if (which < 0 || which >= ImeStrings || cap <= 0) return 0;
  const int32_t n = std::min(static_cast<int32_t>(ImeCapture.textLength[which]), cap - 1);
  std::memcpy(out, ImeCapture.text[which], size_t(n));
  out[n] = 0;
  return n;
}

int IMEapplyPolicy() {
  ImeCapture.applying = 1;
  const int32_t en = ImePolicy[ImePolicyEnable], op = ImePolicy[ImePolicyOpen], ui = ImePolicy[ImePolicySystemUI];
  if (en == 1 && !IMEgetEnableStatus()) IMEenable(1);
  else if (en == 0 && IMEgetEnableStatus()) IMEenable(0);
  if (op == 1 && !IMEgetOpenStatus()) IMEsetOpen(1);
  else if (op == 0 && IMEgetOpenStatus()) IMEsetOpen(0);
  if (ui == 1 && !ImeCapture.systemUI) {
    IMEsetSystemUI(1);
    if (!ImeCapture.open) IMEsetOpen(1);
  } else if (ui == 0 && ImeCapture.systemUI) {
    IMEsetSystemUI(0);
  }
  const int32_t conv = ImeCapture.conversionRequest ? requestedMode(ImeCapture.conversionRequest, kConversion, 8) : -1;
  const int32_t sent = ImeCapture.sentenceRequest ? requestedMode(ImeCapture.sentenceRequest, kSentence, 5) : -1;
  if ((conv >= 0 && conv != ImeConversionMode) || (sent >= 0 && sent != ImeSentenceMode))
    IMEsetConversionStatus(conv >= 0 ? conv : ImeConversionMode, sent >= 0 ? sent : ImeSentenceMode);
  if (ImeCapture.redrawRequest && ImeCapture.systemUI) {
    PLTEvent paint{};
    paint.type = PLT_EV_PAINT;
    PLTpushEvent(paint);
    ImeCapture.redrawRequest = 0;
  }
  ImeCapture.applying = 0;
  return 1;
}

int IMEonComposition(const char* composition, const uint8_t* attributes, int32_t caret, const char* result,
                     uint32_t flags) {
  clearCapture();
  if (flags & 0x18) {
    const size_t n = std::strlen(composition);
    setString(ImeCompStr, composition, n);
    const uint32_t len = ImeCapture.textLength[ImeCompStr];
    if (attributes) std::memcpy(ImeCapture.text[ImeCompAttr], attributes, len);
    ImeCapture.textLength[ImeCompAttr] = len;
    limitLength();
    split();
  }
  if (flags & 0x800) {
    ImeCapture.resultLength = store(ImeCapture.result, result, std::strlen(result));
    ImeCapture.mask |= ImeMaskResult;
  }
  ImeCapture.caret = caret + static_cast<int32_t>(ImeCapture.segmentLength[1]);
  if (ImeCapture.mask || !flags) ImeCapture.redrawRequest = ImeCapture.changed = 1;
  return 0;
}

int IMEonNotify(int32_t code) {
  if (!((code >= 1 && code <= 5) || code == 13)) return 0;
  ImeCapture.redrawRequest = ImeCapture.changed = 1;
  return 1;
}

int IMEfilterMessage(void*, const PLTEvent* e, int32_t* result) {
  if (!ImeCapture.context) return 0;
  if (!ImeCapture.applying) IMEapplyPolicy();
  *result = 0;
  switch (e->type) {
    case PLT_EV_EDIT:
      // The platform reports no clause attributes: all of it is input not yet converted.
      captureKeepingResult(e->text, e->a, "", e->text[0] ? 0x18 : 0);
      return !ImeCapture.systemUI;
    case PLT_EV_TEXT:
      captureKeepingResult("", 0, e->text, 0x800);
      return !ImeCapture.systemUI;
    default: return 0;  // ordinary keys are no input-method messages
  }
}

void IMEreset() {
  IMEdetach();
  std::fill(std::begin(ImePolicy), std::end(ImePolicy), 0);
  ImeCapture = ImeCaptureBlock{};
  ImeConversionMode = ImeSentenceMode = 0;
}

#pragma once
// The input method of the main window, over the platform's text-input and composition events: the
// engine's policy for it, its state flags and conversion modes, and the last composition captured by
// clause attribute for the engine's own text-input boxes. Main thread only.
#include <cstdint>

#include "platform/events.h"

enum : int32_t { ImeSegments = 7, ImeBufBytes = 1024 };
// ImePolicy indexes; a policy is 1 (force on), 0 (force off) or -1 (left to the user).
enum : int32_t { ImePolicyEnable, ImePolicyOpen, ImePolicySystemUI, ImePolicyMaxLength };
enum : uint32_t { ImeMaskResult = 0x80 };
// The composition strings, in ImeCapture.text / lengths order after the segments and the result.
enum : int32_t { ImeCompStr, ImeCompAttr, ImeCompClause, ImeReadStr, ImeReadAttr, ImeReadClause, ImeStrings };

extern int32_t ImePolicy[4];

struct ImeCaptureBlock {
  uint32_t mask;  // bit k: segment k not empty; ImeMaskResult: a result was captured
  char segment[ImeSegments][ImeBufBytes];
  char result[ImeBufBytes];
  char text[ImeStrings][ImeBufBytes];
  void* window;
  int32_t caret;
  uint32_t segmentLength[ImeSegments], resultLength, textLength[ImeStrings];
  void* context;
  uint32_t enabled = 1, open = 0, systemUI = 0;  // mirrored from the method; it starts enabled, closed
  uint32_t redrawRequest, changed;
  uint32_t conversionRequest, sentenceRequest;
  uint32_t applying;  // the policy is being applied (the filter does not apply it again)
};
extern ImeCaptureBlock ImeCapture;
// The method's own conversion and sentence modes.
extern int32_t ImeConversionMode, ImeSentenceMode;

int IMEattach(void* window);
int IMEdetach();
int IMEapplyPolicy();
// 1 when the event was handled (the window procedure then skips its default handling); *result its result.
int IMEfilterMessage(void* window, const PLTEvent* e, int32_t* result);
// A composition event: the attribute of each byte (null: all input not yet converted), caret in bytes, flags
// the parts it carries (0x18 composition, 0x800 result, 0 neither).
int IMEonComposition(const char* composition, const uint8_t* attributes, int32_t caret, const char* result,
                     uint32_t flags);
// Notifications 1..5 and 13 (status, candidate windows, guide line) ask for a redraw: 1; others 0.
int IMEonNotify(int32_t code);

uint32_t IMEgetOpenStatus();
uint32_t IMEgetEnableStatus();
// Refused (0) when the policy forces the other way.
int IMEenable(int on);
int IMEsetOpen(int on);
int IMEsetSystemUI(int on);
// -1 keeps a mode.
int IMEgetConversionStatus(int32_t* conversion, int32_t* sentence);
int IMEsetConversionStatus(int32_t conversion, int32_t sentence);
// String which (ImeCompStr..ImeReadClause) into out, 0-terminated: its length, -1 without a context.
int32_t IMEgetCompositionString(int32_t which, char* out, int32_t cap);

// Detached, policies and capture back to start-up.
void IMEreset();

// Plan files: Shift-JIS text listing the calendar's events, 14 fields an event.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "calendar/date.h"
#include "files/fileio.h"

// Finds a plan file, parses its text and appends the events to a PlanState. PLANloadFile drives
// the work: it searches the folders, makes a zero-terminated copy of the file and calls readEvent
// and PLANaddEvent in turn until the text ends. One scanner, scanToken, serves measuring, copying
// and skipping of tokens, so a measured size fits the later copy. The calendar owns the event
// array and each event's long text, which PLANfreeEvents releases.
char PlanFirstFolder[260] = "";
char PlanSecondFolder[260] = "Dat";

namespace {

// The range from tab to carriage return includes line breaks, so an event may run over several
// lines.
bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isWordByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
// Bytes of the character at p: 2 for a lead byte with its trail, else 1 (0 at the end).
int charSize(const char* p) {
  if (!*p) return 0;
  // A lead byte right before the terminator counts as one byte, which keeps scans from stepping
  // over the end.
  return FILisLead(static_cast<unsigned char>(*p)) && p[1] ? 2 : 1;
}

// Copies or measures one token. size < 0: no limit. Returns the end of the token; *length gets the bytes the
// token holds in full (its terminator excluded).
const char* scanToken(char* buffer, int32_t size, const char* p, int32_t* length) {
  // used counts the bytes stored, full the bytes the whole token needs.
  int32_t used = 0, full = 0;
  auto put = [&](const char* bytes, int32_t n, bool& room) {
    full += n;
    if (room && (size < 0 || used + n <= size - 1)) {
      if (buffer) std::memcpy(buffer + used, bytes, static_cast<size_t>(n));
      used += n;
    } else {
      // After the first piece that does not fit nothing more is stored, so the copy is a clean
      // prefix and never holds half a character.
      room = false;
    }
  };
  bool room = true;
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') {
      int n = charSize(p);
      // Must come before the backslash test, because the trail byte of a Shift-JIS character can
      // itself be a backslash.
      if (n == 2) {
        put(p, 2, room);
      } else if (*p == '\\' && p[1]) {
        ++p;
        char c = *p;
        if (c == 'N' || c == 'n') {
          put("\r\n", 2, room);
        } else if (c == 'T' || c == 't') {
          put("\t", 1, room);
        } else {
          n = charSize(p);
          put(p, n, room);
        }
      } else {
        put(p, 1, room);
      }
      p += n;
    }
    if (*p == '"') ++p;
  } else if (*p) {
    // Without quotes the first character is taken whatever it is, followed by ASCII letters,
    // digits and '_' only. Text with blanks or several double-byte characters therefore needs
    // quotes.
    int n = charSize(p);
    put(p, n, room);
    p += n;
    while (isWordByte(static_cast<unsigned char>(*p))) put(p++, 1, room);
  }
  if (buffer && size != 0) buffer[used] = 0;
  *length = full;
  return p;
}

// The separator after a field: blanks and comments, at most one ',', blanks and comments.
const char* skipSeparator(const char* p) {
  p = PLANskipBlanks(p);
  if (*p == ',') p = PLANskipBlanks(p + 1);
  return p;
}

// A number with automatic base: signed 32 bits, or the same text as an unsigned 32-bit value when that
// overflows. 0 when no digit can be read.
int readNumber(const char** p, int32_t* value) {
  char* end;
  // strtoll sets errno on overflow but does not clear it on success.
  errno = 0;
  long long v = std::strtoll(*p, &end, 0);
  if (end == *p) return 0;
  if (errno == 0 && v >= INT32_MIN && v <= INT32_MAX) {
    *value = static_cast<int32_t>(v);
  } else {
    errno = 0;
    unsigned long long u = std::strtoull(*p, &end, 0);
    bool negative = **p == '-';
    // strtoull returns a negative number negated in 64 bits, so -u recovers its size. Anything
    // beyond 32 bits becomes all ones: 5000000000 is stored as -1.
    if (errno != 0 || (!negative && u > 0xFFFFFFFFull) || (negative && -u > 0xFFFFFFFFull)) u = 0xFFFFFFFFull;
    *value = static_cast<int32_t>(static_cast<uint32_t>(u));
  }
  *p = end;
  return 1;
}

// The first existing candidate of prefix + name as written, with extension "FBX", with "CPD".
int findCandidate(char* out, const char* prefix, const char* name) {
  static const char* const kExtensions[] = {nullptr, "FBX", "CPD"};
  for (const char* ext : kExtensions) {
    size_t prefixLen = std::strlen(prefix), nameLen = std::strlen(name);
    // The 5 covers a dot, a three-letter extension and the terminator.
    if (prefixLen + nameLen + 5 > static_cast<size_t>(FIL_PATH_MAX)) return 0;
    std::memcpy(out, prefix, prefixLen);
    std::memcpy(out + prefixLen, name, nameLen + 1);
    if (ext) {
      char* dot = const_cast<char*>(FILfindExtension(out));
      // Adds the dot only if the name does not already end in one: "plan" and "plan." both become
      // "plan.FBX".
      if (!*dot && (dot == out || dot[-1] != '.')) *dot++ = '.';
      std::strcpy(dot, ext);
    }
    if (FILexists(out)) return 1;
  }
  return 0;
}

void folderPrefix(char* out, const char* first) {
  out[0] = 0;
  if (*first) std::strcat(std::strcat(out, first), "\\");
  if (*PlanSecondFolder) std::strcat(std::strcat(out, PlanSecondFolder), "\\");
}

int findPlanFile(char* out, const char* name, uint32_t flags) {
  char prefix[2 * sizeof PlanFirstFolder + 2];
  if (*PlanFirstFolder) {
    folderPrefix(prefix, PlanFirstFolder);
    if (findCandidate(out, prefix, name)) return 1;
    // The high flag bit limits the search to the first folder; it has no effect while that folder
    // is unset.
    if (flags & 0x80000000u) return 0;
  }
  folderPrefix(prefix, "");
  return findCandidate(out, prefix, name);
}

// Reads fields 1 to 14 of one event from p into a zeroed record. Returns the text after the event, or null
// when a field is bad (*p then stands at the bad field).
const char* readEvent(const char** p, PlanEvent* e) {
  // Twelve numbers in order: kind, year, month, day, a value from 0 to 7, four time parts and
  // three values. The two texts follow.
  int32_t f[12];
  for (int i = 0; i < 12; ++i) {
    if (!**p || !readNumber(p, &f[i])) return nullptr;
    *p = skipSeparator(*p);
  }
  PlanDate d{};
  d.year = static_cast<int16_t>(f[1]);
  d.month = static_cast<int16_t>(f[2]);
  if (f[1] < 1 || f[1] > 9999 || f[2] < 1 || f[2] > 12) return nullptr;
  if (f[3] < 1 || f[3] > PLANdaysInMonth(&d) || f[4] < 0 || f[4] > 7) return nullptr;
  e->kind = static_cast<uint32_t>(f[0]);
  e->date = {d.year, d.month, static_cast<int16_t>(f[4]), static_cast<int16_t>(f[3]), static_cast<int16_t>(f[5]),
             static_cast<int16_t>(f[6]), static_cast<int16_t>(f[7]), static_cast<int16_t>(f[8])};
  for (int i = 0; i < 3; ++i) e->values[i] = f[9 + i];
  if (!**p) return nullptr;
  *p = skipSeparator(PLANreadTokenN(e->shortText, sizeof e->shortText, *p));
  if (!**p) return nullptr;
  // The size includes the terminator, so 1 means an empty text; longText then stays null and
  // PLANaddEvent fills it from the short text.
  int32_t size = PLANtokenSize(*p);
  if (size > 1) {
    e->longText = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (!e->longText) return nullptr;
    *p = PLANreadToken(e->longText, *p);
  } else {
    *p = PLANskipToken(*p);
  }
  *p = skipSeparator(*p);
  return *p;
}

}  // namespace

const char* PLANskipBlanks(const char* p) {
  // Loops because a comment may be followed by more blanks and further comments.
  for (;;) {
    while (isBlank(static_cast<unsigned char>(*p))) ++p;
    if (p[0] != '/' || p[1] != '/') return p;
    while (*p && *p != '\r' && *p != '\n') p += charSize(p);
  }
}

const char* PLANskipToken(const char* text) {
  int32_t length;
  return PLANskipBlanks(scanToken(nullptr, 0, text, &length));
}

const char* PLANreadToken(char* buffer, const char* text) {
  int32_t length;
  return PLANskipBlanks(scanToken(buffer, -1, text, &length));
}

const char* PLANreadTokenN(char* buffer, int32_t size, const char* text) {
  int32_t length;
  // A negative size would mean no limit to scanToken, so it is turned into 0, which writes
  // nothing.
  return PLANskipBlanks(scanToken(buffer, size < 0 ? 0 : size, text, &length));
}

int32_t PLANtokenSize(const char* text) {
  int32_t length;
  // Escapes count at their expanded length: "a\nb" in quotes holds a, CR, LF and b, so the result
  // is 5.
  scanToken(nullptr, 0, text, &length);
  return length + 1;
}

// On success the calendar takes over event->longText; on failure it stays with the caller and the
// calendar is unchanged.
int PLANaddEvent(int32_t* outIndex, PlanState* calendar, const PlanEvent* event) {
  PlanEvent copy = *event;
  if (!copy.longText && copy.shortText[0]) {
    copy.longText = strdup(copy.shortText);
    if (!copy.longText) return 0;
  }
  // The array may move, so pointers to events do not survive an addition; the index does.
  void* grown = std::realloc(calendar->events, sizeof(PlanEvent) * static_cast<size_t>(calendar->eventCount + 1));
  if (!grown) {
    if (copy.longText != event->longText) std::free(copy.longText);
    return 0;
  }
  calendar->events = static_cast<PlanEvent*>(grown);
  calendar->events[calendar->eventCount] = copy;
  if (outIndex) *outIndex = calendar->eventCount;
  ++calendar->eventCount;
  return 1;
}

int PLANfreeEvents(PlanState* calendar) {
  for (int32_t i = 0; i < calendar->eventCount; ++i) std::free(calendar->events[i].longText);
  std::free(calendar->events);
  calendar->events = nullptr;
  calendar->eventCount = 0;
  return 1;
}

int PLANloadFile(PlanState* calendar, const char* name, uint32_t flags) {
  char path[FIL_PATH_MAX];
  if (!findPlanFile(path, name, flags)) return 0;
  uint32_t size = 0;
  uint8_t* data = FILload(path, &size, 0, 0);
  if (!data) return 0;
  char* text = static_cast<char*>(std::malloc(size + 1u));
  if (!text) {
    FILfree(data);
    return 0;
  }
  std::memcpy(text, data, size);
  text[size] = 0;
  FILfree(data);
  // The search bit must go before the remaining flags are merged into each event's kind.
  flags &= ~0x80000000u;
  const char* p = PLANskipBlanks(text);
  while (*p) {
    PlanEvent e{};
    const char* next = readEvent(&p, &e);
    if (next) {
      e.kind |= flags;
      // The long text now belongs to the calendar, so the free below has to be passed over.
      if (PLANaddEvent(nullptr, calendar, &e)) continue;
    }
    std::free(e.longText);
    // The event was read but not added; p already stands behind it, so no line is dropped.
    if (next) continue;
    while (*p && *p != '\r' && *p != '\n') p += charSize(p);
    p = PLANskipBlanks(p);
  }
  std::free(text);
  return 1;
}

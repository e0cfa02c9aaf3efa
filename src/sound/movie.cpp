// Movie slots. A slot's movie is drawn by the engine itself: every frame the playing slots decode what is
// due and mix their streams into the slot's picture. A slot that is not shown copies it into its target
// surface; a shown slot's picture goes over every presented frame at the slot's rectangle, as a window
// over the game's would; while the engine draws nothing, a new picture goes over the last frame, which is
// shown again. Nothing runs on another thread.
#include "sound/movie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "display/display.h"
#include "display/surface.h"
#include "files/fileio.h"
#include "files/report.h"
#include "files/resolve.h"
#include "platform/movie.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "sound/snd.h"

MovHooks MovHook;
MovieSlot MovieSlots[MOV_SLOTS];
MovieSuspendStack MovieStack;
uint32_t MovieClosingFlag;

namespace {

constexpr int32_t kMaxSide = 8192;  // larger pictures are not drawn: no screen shows them

// Where a running slot shows, fixed by MOVrun as the video window would be.
struct View {
  int32_t x, y, width, height;
  int visible;
};

// What a slot draws with; not part of the record, which the suspend stack copies.
struct Canvas {
  PLTSurface* picture = nullptr;        // the mixed streams at the view's size
  PLTSurface* layer[MOV_STREAMS] = {};  // each stream at its rectangle's size
};

std::mutex Locks[MOV_SLOTS];
View Views[MOV_SLOTS];
Canvas Canvases[MOV_SLOTS];
uint32_t Ended[MOV_SLOTS];  // per slot, the streams that reached their end
int32_t HeldSlot = -1;     // the slot whose lock the cell renderer holds

bool validSlot(int32_t slot) { return slot >= 0 && slot < MOV_SLOTS; }
MovieSlot* openSlot(int32_t slot) { return validSlot(slot) && MovieSlots[slot].graph ? &MovieSlots[slot] : nullptr; }

void copyName(char (&to)[260], const char* from) {
  std::snprintf(to, sizeof to, "%s", from ? from : "");
}

void setStreamPlace(MovieSlot& s, int n, float left, float top, float right, float bottom, float alpha) {
  s.rect[n][0] = left;
  s.rect[n][1] = top;
  s.rect[n][2] = right;
  s.rect[n][3] = bottom;
  s.alpha[n] = alpha;
}

// A stream's file opened for the slot; null when it cannot be played.
PLTMovie* openSource(const char* file) {
  char native[4096];
  if (!FILmapPath(file, native, sizeof native)) {
    std::fprintf(stderr, "MOVopen : %s is not on disk\n", file);
    return nullptr;
  }
  if (!PLTmovieAvailable()) {
    APPreportError(0, APP_ERR_MOVIE, "Movie Load Error:[%s]", PLTmovieModulePath());
    return nullptr;
  }
  return PLTmovieOpen(native);
}

// The slot's size as the video window has it: a negative side is the first stream's own.
void effectiveSize(const MovieSlot& s, int32_t* w, int32_t* h) {
  int32_t vw = 0, vh = 0;
  PLTmovieVideoSize(s.source[0], &vw, &vh);
  *w = s.width < 0 ? vw : s.width;
  *h = s.height < 0 ? vh : s.height;
}

// The sound at the BGM master volume: each side in hundredths of a decibel, the louder one as the volume
// and their difference as the balance.
void followBgmVolume(PLTMovie* m) {
  const int32_t left = 100 * SoundMasterVolume[SND_MASTER_BGM] - 10000;
  const int32_t right = 100 * SoundMasterVolume[SND_MASTER_BGM + 1] - 10000;
  if (m) PLTmovieSetAudio(m, std::max(left, right), right - left);
}

void forEachSource(MovieSlot& s, int (*fn)(PLTMovie*)) {
  for (int i = 0; i < s.streams; ++i)
    if (s.source[i]) fn(s.source[i]);
}

// A rectangle coordinate in units of size, as whole pixels; far-off values are held where the
// conversion stays defined.
int32_t toPixels(float v, int32_t size) {
  const double p = double(v) * double(size);
  return std::isfinite(p) ? int32_t(std::clamp(p, -1e8, 1e8)) : 0;
}

void releaseCanvas(int32_t slot) {
  Canvas& c = Canvases[slot];
  PLTsurfRelease(c.picture);
  for (PLTSurface*& l : c.layer) {
    PLTsurfRelease(l);
    l = nullptr;
  }
  c.picture = nullptr;
}

// A surface of exactly w x h in place of the one held (kept when it already fits).
PLTSurface* fitSurface(PLTSurface*& s, int32_t w, int32_t h) {
  if (s && (s->width != w || s->height != h)) {
    PLTsurfRelease(s);
    s = nullptr;
  }
  if (!s) s = PLTsurfCreate(w, h, 4);
  return s;
}

void blend(PLTSurface* dst, int32_t x, int32_t y, const PLTSurface* src, float alpha) {
  const int32_t a = int32_t((alpha >= 1.0f ? 1.0f : alpha > 0.0f ? alpha : 0.0f) * 256.0f);  // NaN: 0
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int32_t x1 = std::min(x + src->width, dst->width), y1 = std::min(y + src->height, dst->height);
  for (int32_t row = y0; row < y1; ++row) {
    uint8_t* d = dst->pixels + row * dst->pitch + x0 * 4;
    const uint8_t* s = src->pixels + (row - y) * src->pitch + (x0 - x) * 4;
    for (int32_t i = 0; i < (x1 - x0) * 4; ++i) d[i] = uint8_t(d[i] + (((s[i] - d[i]) * a) >> 8));
  }
}

// Mixes the streams into the slot's picture: black where no stream lies, each stream at its rectangle.
bool drawPicture(int32_t slot) {
  MovieSlot& s = MovieSlots[slot];
  const View& v = Views[slot];
  Canvas& c = Canvases[slot];
  if (v.width <= 0 || v.height <= 0 || v.width > kMaxSide || v.height > kMaxSide ||
      !fitSurface(c.picture, v.width, v.height))
    return false;
  PLTsurfFill(c.picture, nullptr, 0);
  for (int i = 0; i < s.streams; ++i) {
    const int32_t l = toPixels(s.rect[i][0], v.width), t = toPixels(s.rect[i][1], v.height);
    const int32_t w = toPixels(s.rect[i][2], v.width) - l, h = toPixels(s.rect[i][3], v.height) - t;
    if (!s.source[i] || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || !fitSurface(c.layer[i], w, h)) continue;
    if (PLTmovieFrame(s.source[i], c.layer[i]->pixels, c.layer[i]->pitch, w, h))
      blend(c.picture, l, t, c.layer[i], s.alpha[i]);
  }
  return true;
}

// A movie without a window of its own shows through its target surface: the picture goes there under the
// lock the cell renderer takes, and the cells drawn from it are told. A shown movie's target only names
// it to the renderer, so a script may pass any surface there, even the game's background.
void fillTarget(int32_t slot) {
  const uint32_t id = uint32_t(MovieSlots[slot].surface);
  DXGLSurf* t = DXGLgetSurf(id);
  if (Views[slot].visible || !t || !t->surface || t->bytesPerPixel != 4 || !Canvases[slot].picture) return;
  {
    std::lock_guard<std::mutex> hold(Locks[slot]);
    DXGLlockSurf(id, 0);
    PLTsurfCopy(t->surface, 0, 0, Canvases[slot].picture, nullptr, PLT_NO_KEY);
  }
  if (MovHook.targetChanged) MovHook.targetChanged(id);
}

// While the engine draws nothing, a new movie picture goes over the last presented frame, which is shown
// again; otherwise the engine's own present draws the movies over its frame.
void presentShown() {
  DXGLSurf* p = DXGLgetSurf(SurfPrimary);
  if (!NoDrawFlag || !p || !p->surface || p->width != PLT_FRAME_W || p->height != PLT_FRAME_H) return;
  DXGLlockSurf(SurfPrimary, 0);
  MOVdrawShown(p->surface);
  PLTpresentFrame(p->surface->pixels, p->pitch);
}

// Decodes what is due; 1 when the slot's picture changed.
bool updateSlot(int32_t slot) {
  MovieSlot& s = MovieSlots[slot];
  bool changed = false;
  for (int i = 0; i < s.streams; ++i)
    if (s.source[i] && PLTmovieUpdate(s.source[i])) changed = true;
  if (!changed || !drawPicture(slot)) return false;
  fillTarget(slot);
  return Views[slot].visible != 0;
}

// The slot completes once every stream has reached its end.
bool takeComplete(int32_t slot) {
  MovieSlot& s = MovieSlots[slot];
  uint32_t all = 0;
  int32_t code = 0;
  for (int i = 0; i < s.streams; ++i) {
    if (!s.source[i]) continue;
    all |= 1u << i;
    while (PLTmovieGetEvent(s.source[i], &code))
      if (code == PLT_MOVIE_EV_COMPLETE) Ended[slot] |= 1u << i;
  }
  if (!all || (Ended[slot] & all) != all) return false;
  Ended[slot] = 0;
  return true;
}

void seekAll(MovieSlot& s, int64_t time) {
  for (int i = 0; i < s.streams; ++i)
    if (s.source[i]) PLTmovieSeek(s.source[i], time);
}

template <typename Fn>
int eachOrOne(int32_t slot, Fn fn) {
  if (slot < 0) {
    for (int32_t k = 0; k < MOV_SLOTS; ++k)
      if (MovieSlots[k].graph) fn(MovieSlots[k]);
    return 1;
  }
  MovieSlot* s = openSlot(slot);
  if (!s) return 0;
  fn(*s);
  return 1;
}

// The resolved disk path of a movie name; reports the miss (silently for the player, on stderr for us).
bool resolveMovie(const char* name, char (&path)[FIL_DISK_PATH_MAX], const char* caller) {
  if (FILresolvePath(path, sizeof path, nullptr, name, "Movie", FIL_RESOLVE_DISK)) return true;
  APPreportError(0, APP_ERR_MOVIE, "Movie Load Error:[%s]", name);
  const char* second = FILsecondaryRoot();
  std::fprintf(stderr, "%s : Movie Load Error:[%s] not found in %s or its Movie folder%s%s\n", caller, name,
               FILprogramDir(), second[0] ? ", nor in " : "", second);
  return false;
}

}  // namespace

int MOVinit() { return MOVreset(); }

int MOVreset() {
  MOVclose(-1);
  std::memset(MovieSlots, 0, sizeof MovieSlots);
  std::memset(&MovieStack, 0, sizeof MovieStack);
  for (int32_t k = 0; k < MOV_SLOTS; ++k) {
    Views[k] = View{};
    releaseCanvas(k);
  }
  return 1;
}

int MOVopen(int32_t slot, const char* file) {
  if (!validSlot(slot)) return 0;
  MOVclose(slot);
  MovieSlot& s = MovieSlots[slot];
  s.slot = slot;
  s.graph = 1;
  const int n = s.streams;
  if ((s.source[n] = openSource(file)) != nullptr) {
    setStreamPlace(s, n, 0, 0, 1, 1, 1.0f);
    s.streams = n + 1;
  }
  s.x = s.y = 0;
  s.loop = s.playing = s.paused = 0;
  copyName(s.names[0], file);
  setStreamPlace(s, 0, 0, 0, 1, 1, 1.0f);
  s.show = 1;
  s.lockReady = 1;
  return 1;
}

int MOVaddStream(int32_t slot, const char* file, int32_t x, int32_t y, int32_t width, int32_t height, float alpha) {
  MovieSlot* open = openSlot(slot);
  if (!open) return 0;
  MovieSlot& s = *open;
  const int n = s.streams;
  if (n >= MOV_STREAMS) return 1;
  copyName(s.names[n], file);
  // Units of the slot's size as it will show (a negative side is the video's own); an empty side counts
  // as one pixel rather than dividing by zero.
  int32_t sw, sh;
  effectiveSize(s, &sw, &sh);
  const float fw = float(std::max(sw, 1)), fh = float(std::max(sh, 1));
  if ((s.source[n] = openSource(file)) == nullptr) return 1;
  setStreamPlace(s, n, float(x) / fw, float(y) / fh, (float(x) + float(width)) / fw, (float(y) + float(height)) / fh,
                 alpha);
  s.streams = n + 1;
  if (s.playing) {  // a stream added to a playing slot joins it where it is
    followBgmVolume(s.source[n]);
    PLTmovieSeek(s.source[n], PLTmoviePosition(s.source[0]));
    if (!s.paused) PLTmovieRun(s.source[n]);
  }
  return 1;
}

int MOVclose(int32_t slot) {
  if (slot < 0) {
    for (int32_t k = 0; k < MOV_SLOTS; ++k) MOVclose(k);
    return 1;
  }
  MovieSlot* s = openSlot(slot);
  if (!s) return 0;
  MovieClosingFlag = 1;
  MOVstop(slot);
  s->lockReady = 0;
  for (PLTMovie*& m : s->source) {
    PLTmovieClose(m);
    m = nullptr;
  }
  releaseCanvas(slot);
  if (Views[slot].visible && MovHook.requestRedraw) MovHook.requestRedraw();
  Views[slot] = View{};
  Ended[slot] = 0;
  std::memset(s, 0, sizeof *s);
  // The picture is drawn into the game's own window, so no other window took the foreground.
  NoDrawFlag = 0;
  MovieClosingFlag = 0;
  return 1;
}

int MOVsetGeometry(int32_t slot, int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height, int32_t show) {
  MovieSlot* s = openSlot(slot);
  if (!s) return 0;
  s->surface = surface;
  s->x = x;
  s->y = y;
  s->width = width;
  s->height = height;
  s->show = show;
  return 1;
}

int MOVsetLoop(int32_t slot, int32_t loop) {
  MovieSlot* s = openSlot(slot);
  if (!s) return 0;
  s->loop = loop;
  return 1;
}

int MOVrun(int32_t slot) {
  MovieSlot* s = openSlot(slot);
  if (!s) return 0;
  int32_t vw = 0, vh = 0;
  if (!PLTmovieVideoSize(s->source[0], &vw, &vh)) return 0;
  View& v = Views[slot];
  v.x = s->x;
  v.y = s->y;
  v.width = s->width < 0 ? vw : s->width;
  v.height = s->height < 0 ? vh : s->height;
  for (int i = 0; i < s->streams; ++i) followBgmVolume(s->source[i]);
  v.visible = s->show != 0;
  if (v.visible) NoDrawFlag = 1;
  s->playing = 1;
  forEachSource(*s, PLTmovieRun);
  return 1;
}

int MOVstop(int32_t slot) {
  return eachOrOne(slot, [](MovieSlot& s) {
    forEachSource(s, PLTmovieStop);
    s.playing = 0;
  });
}

int MOVpause(int32_t slot, int32_t pause) {
  return eachOrOne(slot, [pause](MovieSlot& s) {
    if (!s.playing) return;
    if (pause && !s.paused) {
      forEachSource(s, PLTmoviePause);
      s.paused = 1;
    } else if (!pause && s.paused) {
      forEachSource(s, PLTmovieRun);
      s.paused = 0;
    }
  });
}

int MOVanyActive() {
  for (const MovieSlot& s : MovieSlots)
    if (s.playing) return 1;
  return 0;
}

int MOVpollEvents() {
  int active = 0;
  bool present = false;
  for (int32_t k = 0; k < MOV_SLOTS; ++k) {
    MovieSlot& s = MovieSlots[k];
    if (!s.playing || s.paused) continue;
    active = 1;
    if (updateSlot(k)) present = true;
    if (!takeComplete(k)) continue;
    if (s.loop) {
      seekAll(s, 0);
      forEachSource(s, PLTmovieRun);
    } else {
      MOVstop(k);
      MOVclose(k);
    }
  }
  if (present) presentShown();
  return active;
}

int MOVonDisplayChange() { return 1; }

void MOVdrawShown(PLTSurface* frame) {
  for (int32_t k = 0; k < MOV_SLOTS; ++k) {
    if (MovieSlots[k].playing && Views[k].visible && Canvases[k].picture)
      PLTsurfCopy(frame, Views[k].x, Views[k].y, Canvases[k].picture, nullptr, PLT_NO_KEY);
  }
}

int MOVfindByTarget(int32_t surface) {
  for (int32_t k = 0; k < MOV_SLOTS; ++k) {
    const MovieSlot& s = MovieSlots[k];
    if (s.graph && s.playing && s.surface == surface) return k;
  }
  return -1;
}

void MOVlockTarget(uint32_t surface, int lock) {
  if (lock) {
    const int32_t k = MOVfindByTarget(int32_t(surface));
    if (k < 0 || HeldSlot >= 0) return;
    Locks[k].lock();
    HeldSlot = k;
  } else if (HeldSlot >= 0) {
    Locks[HeldSlot].unlock();
    HeldSlot = -1;
  }
}

int MOVsuspendAll() {
  if (MovieStack.depth >= MOV_SUSPEND_LEVELS) return 1;
  for (MovieSlot& s : MovieSlots) {
    if (!s.graph || !s.playing) continue;
    if (!s.suspended) s.savedPos = s.source[0] ? PLTmoviePosition(s.source[0]) : 0;
    s.pausedAtSuspend = s.paused;
    forEachSource(s, PLTmoviePause);
    s.suspended = 1;
  }
  std::memcpy(MovieStack.levels[MovieStack.depth], MovieSlots, sizeof MovieSlots);
  ++MovieStack.depth;
  return 1;
}

int MOVresumeAll() {
  if (MovieStack.depth <= 0) return 1;
  MovieSlot* level = MovieStack.levels[--MovieStack.depth];
  for (int32_t k = 0; k < MOV_SLOTS; ++k) {
    const MovieSlot& saved = level[k];
    if (!saved.graph || !saved.playing || !saved.suspended) continue;
    MOVclose(k);
    MOVopen(k, saved.names[0]);
    MOVsetGeometry(k, saved.surface, saved.x, saved.y, saved.width, saved.height, saved.show);
    MOVsetLoop(k, saved.loop);
    int32_t sw, sh;  // the size the rectangles were taken in
    effectiveSize(MovieSlots[k], &sw, &sh);
    for (int i = 1; i < saved.streams; ++i) {
      const float* r = saved.rect[i];
      MOVaddStream(k, saved.names[i], toPixels(r[0], sw), toPixels(r[1], sh), toPixels(r[2] - r[0], sw),
                   toPixels(r[3] - r[1], sh), saved.alpha[i]);
    }
    MOVrun(k);
    seekAll(MovieSlots[k], saved.savedPos);
    if (saved.pausedAtSuspend) MOVpause(k, 1);
    MovieSlots[k].suspended = 0;
  }
  std::memset(level, 0, sizeof(MovieSlot) * MOV_SLOTS);
  return 1;
}

int MOVplayFile(int32_t slot, const char* name, int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height,
                int32_t show, int32_t loop) {
  char path[FIL_DISK_PATH_MAX];
  if (!resolveMovie(name, path, "MOVplayFile")) return 0;
  MOVopen(slot, path);
  MOVsetGeometry(slot, surface, x, y, width, height, show);
  MOVsetLoop(slot, loop);
  MOVrun(slot);
  return 1;
}

int MOVopenOrAddStream(int32_t slot, const char* name, int32_t surface, int32_t x, int32_t y, int32_t width,
                       int32_t height, int32_t show, int32_t loop, float alpha) {
  char path[FIL_DISK_PATH_MAX];
  if (!validSlot(slot) || !resolveMovie(name, path, "MOVopenOrAddStream")) return 0;
  if (MovieSlots[slot].streams == 0) {
    MOVopen(slot, path);
    MOVsetGeometry(slot, surface, x, y, width, height, show);
    MOVsetLoop(slot, loop);
  } else {
    MOVaddStream(slot, path, x, y, width, height, alpha);
  }
  return 1;
}

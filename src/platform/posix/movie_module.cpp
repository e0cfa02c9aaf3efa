// The movie functions of the engine, forwarded to the movie module, which is loaded at the first movie.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/movie/module.h"

namespace {

const PLTMovieHost Host = {PLT_MOVIE_ABI,     PLTtimeMs,         PLTaudioCreate,          PLTaudioRelease,
                           PLTaudioWrite,     PLTaudioPlay,      PLTaudioStop,            PLTaudioSetPosition,
                           PLTaudioGetStatus, PLTaudioSetVolume, PLTaudioSetPan};

struct ModuleRec {
  bool tried = false;
  const PLTMovieOps* ops = nullptr;
  std::string path;
};
ModuleRec Module;

std::string ModuleFile() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string dir = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  dir.erase(dir.rfind('/') + 1);  // "" when the executable cannot be named: the loader's own search
  return dir + PLT_MOVIE_MODULE;
}

// Loads the module once; it stays loaded until the process ends, as FFmpeg's libraries would.
const PLTMovieOps* Ops() {
  if (Module.tried) return Module.ops;
  Module.tried = true;
  Module.path = ModuleFile();
  void* handle = dlopen(Module.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  const auto entry = handle ? reinterpret_cast<PLTMovieEntry>(dlsym(handle, PLT_MOVIE_ENTRY)) : nullptr;
  Module.ops = entry ? entry(&Host) : nullptr;
  if (!Module.ops) {
    std::fprintf(stderr, "PLTmovieAvailable : cannot load %s (%s)\n", Module.path.c_str(),
                 handle ? (entry ? "another version" : "no entry point") : dlerror());
    if (handle) dlclose(handle);
  }
  return Module.ops;
}

// Every call on a movie goes to the module that opened it; without the module no movie exists.
template <auto Member, typename R, typename... A>
R Forward(R none, PLTMovie* m, A... args) {
  return m && Module.ops ? (Module.ops->*Member)(m, args...) : none;
}

}  // namespace

int PLTmovieAvailable() { return Ops() != nullptr; }
const char* PLTmovieModulePath() { return Module.path.c_str(); }

PLTMovie* PLTmovieOpen(const char* path) { return Ops() ? Module.ops->open(path) : nullptr; }
void PLTmovieClose(PLTMovie* m) {
  if (m && Module.ops) Module.ops->close(m);
}
int PLTmovieVideoSize(PLTMovie* m, int32_t* w, int32_t* h) { return Forward<&PLTMovieOps::videoSize>(0, m, w, h); }
int64_t PLTmovieDuration(PLTMovie* m) { return Forward<&PLTMovieOps::duration>(int64_t(0), m); }
int PLTmovieRun(PLTMovie* m) { return Forward<&PLTMovieOps::run>(0, m); }
int PLTmoviePause(PLTMovie* m) { return Forward<&PLTMovieOps::pause>(0, m); }
int PLTmovieStop(PLTMovie* m) { return Forward<&PLTMovieOps::stop>(0, m); }
int PLTmovieSeek(PLTMovie* m, int64_t time) { return Forward<&PLTMovieOps::seek>(0, m, time); }
int64_t PLTmoviePosition(PLTMovie* m) { return Forward<&PLTMovieOps::position>(int64_t(0), m); }
int PLTmovieSetAudio(PLTMovie* m, int32_t v, int32_t b) { return Forward<&PLTMovieOps::setAudio>(0, m, v, b); }
int PLTmovieUpdate(PLTMovie* m) { return Forward<&PLTMovieOps::update>(0, m); }
int PLTmovieFrame(PLTMovie* m, uint8_t* pixels, int32_t pitch, int32_t w, int32_t h) {
  return Forward<&PLTMovieOps::frame>(0, m, pixels, pitch, w, h);
}
int PLTmovieGetEvent(PLTMovie* m, int32_t* code) { return Forward<&PLTMovieOps::getEvent>(0, m, code); }

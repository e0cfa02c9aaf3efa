// The movie calls: the module is opened at the first movie and stays for the process. Without it (or
// with a module that refuses the host) no movie opens, each attempt says why, and the game goes on.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/gamedir.h"
#include "platform/movie/module.h"

namespace {

const PLTMovieHost kHost = {PLTtimeMs,          PLTaudioCreate,   PLTaudioRelease, PLTaudioWrite,
                            PLTaudioPlay,       PLTaudioStop,     PLTaudioSetPosition, PLTaudioGetStatus,
                            PLTaudioSetVolume,  PLTaudioSetPan};

struct Module {
  const PLTMovieCalls* calls = nullptr;
  std::string path, error;  // where it was looked for, and why it is not there
  bool tried = false;
};
Module g_module;

const PLTMovieCalls* Calls() {
  Module& m = g_module;
  if (m.tried) return m.calls;
  m.tried = true;
  char dir[4096];
  m.path = std::string(PLTgameDir(nullptr, dir, sizeof dir) ? dir : ".") + "/" + PLT_MOVIE_MODULE;
  void* lib = dlopen(m.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    m.error = why ? why : "cannot be opened";
    return nullptr;
  }
  const auto entry = reinterpret_cast<PLTMovieEntry>(dlsym(lib, PLT_MOVIE_ENTRY));
  m.calls = entry ? entry(&kHost) : nullptr;
  if (!m.calls) {
    m.error = "no movie entry point";
    dlclose(lib);
  }
  return m.calls;
}

}  // namespace

PLTMovie* PLTmovieOpen(const char* path) {
  const PLTMovieCalls* c = Calls();
  if (!c) {
    std::fprintf(stderr, "PLTmovieOpen : movie module %s missing (%s): %s not played\n", g_module.path.c_str(),
                 g_module.error.c_str(), path ? path : "");
    return nullptr;
  }
  return c->open(path);
}

// A movie exists only where the module made it, so every other call finds the module loaded.
void PLTmovieClose(PLTMovie* m) {
  if (m) g_module.calls->close(m);
}
int PLTmovieVideoSize(PLTMovie* m, int32_t* width, int32_t* height) {
  return m ? g_module.calls->videoSize(m, width, height) : 0;
}
int64_t PLTmovieDuration(PLTMovie* m) { return m ? g_module.calls->duration(m) : 0; }
int PLTmovieRun(PLTMovie* m) { return m ? g_module.calls->run(m) : 0; }
int PLTmoviePause(PLTMovie* m) { return m ? g_module.calls->pause(m) : 0; }
int PLTmovieStop(PLTMovie* m) { return m ? g_module.calls->stop(m) : 0; }
int PLTmovieSeek(PLTMovie* m, int64_t time) { return m ? g_module.calls->seek(m, time) : 0; }
int64_t PLTmoviePosition(PLTMovie* m) { return m ? g_module.calls->position(m) : 0; }
int PLTmovieSetAudio(PLTMovie* m, int32_t volume, int32_t balance) {
  return m ? g_module.calls->setAudio(m, volume, balance) : 0;
}
int PLTmovieUpdate(PLTMovie* m) { return m ? g_module.calls->update(m) : 0; }
int PLTmovieFrame(PLTMovie* m, uint8_t* pixels, int32_t pitch, int32_t width, int32_t height) {
  return m ? g_module.calls->frame(m, pixels, pitch, width, height) : 0;
}
int PLTmovieGetEvent(PLTMovie* m, int32_t* code) { return m ? g_module.calls->getEvent(m, code) : 0; }

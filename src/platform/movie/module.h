#pragma once
// The movie module: "mivo_movie.so" beside the executable, the only code linked to FFmpeg, opened at the
// first movie so that a game without movies never loads FFmpeg. Its one entry point takes the host's clock
// and sound buffer calls and hands back its own calls, which platform/movie.h forwards to.
#include <cstdint>

#include "platform/audio.h"
#include "platform/movie.h"

struct PLTMovieHost {
  uint32_t (*timeMs)();
  int (*audioCreate)(const PLTAudioFormat& fmt, uint32_t bytes);
  void (*audioRelease)(int id);
  uint32_t (*audioWrite)(int id, uint32_t offset, const void* src, uint32_t bytes);
  int (*audioPlay)(int id, int looping);
  int (*audioStop)(int id);
  int (*audioSetPosition)(int id, uint32_t byteOffset);
  int (*audioGetStatus)(int id, uint32_t* cursor, int* playing);
  int (*audioSetVolume)(int id, int32_t mB);
  int (*audioSetPan)(int id, int32_t mB);
};

struct PLTMovieCalls {
  PLTMovie* (*open)(const char* path);
  void (*close)(PLTMovie* m);
  int (*videoSize)(PLTMovie* m, int32_t* width, int32_t* height);
  int64_t (*duration)(PLTMovie* m);
  int (*run)(PLTMovie* m);
  int (*pause)(PLTMovie* m);
  int (*stop)(PLTMovie* m);
  int (*seek)(PLTMovie* m, int64_t time);
  int64_t (*position)(PLTMovie* m);
  int (*setAudio)(PLTMovie* m, int32_t volume, int32_t balance);
  int (*update)(PLTMovie* m);
  int (*frame)(PLTMovie* m, uint8_t* pixels, int32_t pitch, int32_t width, int32_t height);
  int (*getEvent)(PLTMovie* m, int32_t* code);
};

inline constexpr char PLT_MOVIE_MODULE[] = "mivo_movie.so";
inline constexpr char PLT_MOVIE_ENTRY[] = "MivoMovieModule";
// The entry point's type: the module's calls, or null when it refuses the host.
using PLTMovieEntry = const PLTMovieCalls* (*)(const PLTMovieHost* host);

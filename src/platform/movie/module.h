#pragma once
// The movie backend is a module of its own, the only code linked to FFmpeg, loaded at the first movie so
// that a game without movies never pays for FFmpeg's libraries at start-up. The engine hands it the few
// services it needs and takes back its table of functions, whose signatures are those of platform/movie.h.
#include <cstdint>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/movie.h"

// The module's file, beside the executable, and its one entry point.
constexpr char PLT_MOVIE_MODULE[] = "libmivo_movie.so";
constexpr char PLT_MOVIE_ENTRY[] = "PLTmovieModule";
// Bumped whenever either table changes, so a stale module beside a newer executable is refused.
constexpr uint32_t PLT_MOVIE_ABI = 1;

struct PLTMovieHost {
  uint32_t abi;
  decltype(&PLTtimeMs) timeMs;
  decltype(&PLTaudioCreate) audioCreate;
  decltype(&PLTaudioRelease) audioRelease;
  decltype(&PLTaudioWrite) audioWrite;
  decltype(&PLTaudioPlay) audioPlay;
  decltype(&PLTaudioStop) audioStop;
  decltype(&PLTaudioSetPosition) audioSetPosition;
  decltype(&PLTaudioGetStatus) audioGetStatus;
  decltype(&PLTaudioSetVolume) audioSetVolume;
  decltype(&PLTaudioSetPan) audioSetPan;
};

struct PLTMovieOps {
  decltype(&PLTmovieOpen) open;
  decltype(&PLTmovieClose) close;
  decltype(&PLTmovieVideoSize) videoSize;
  decltype(&PLTmovieDuration) duration;
  decltype(&PLTmovieRun) run;
  decltype(&PLTmoviePause) pause;
  decltype(&PLTmovieStop) stop;
  decltype(&PLTmovieSeek) seek;
  decltype(&PLTmoviePosition) position;
  decltype(&PLTmovieSetAudio) setAudio;
  decltype(&PLTmovieUpdate) update;
  decltype(&PLTmovieFrame) frame;
  decltype(&PLTmovieGetEvent) getEvent;
};

// The entry point: the module's functions, or null when host speaks another ABI.
using PLTMovieEntry = const PLTMovieOps* (*)(const PLTMovieHost* host);

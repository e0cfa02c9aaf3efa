#pragma once
// Movie files: one open file decodes its first video stream into 32-bit BGRX pictures and plays its first
// audio stream through the sound mixer. Time runs on the platform clock (PLTtimeMs) while the movie runs;
// nothing decodes by itself: PLTmovieUpdate, called once a frame, reads ahead what is due. Main thread only.
#include <cstdint>

struct PLTMovie;

// Times are in 100 ns units, as the engine's media times.
constexpr int64_t PLT_MOVIE_SECOND = 10000000;

enum : int32_t { PLT_MOVIE_EV_COMPLETE = 1 };  // the end of every stream was reached

// Loads the movie module at the first call: 1 when movies can be played. The path names the file that
// call looked for ("" before it).
int PLTmovieAvailable();
const char* PLTmovieModulePath();

// Opens a file by its native path: null when it cannot be read or holds neither video nor audio. The
// movie starts stopped at position 0.
PLTMovie* PLTmovieOpen(const char* path);
// Closes it and releases its sound buffer; null is ignored.
void PLTmovieClose(PLTMovie* m);

// The video's own size; 0 when the file has no video.
int PLTmovieVideoSize(PLTMovie* m, int32_t* width, int32_t* height);
// The length of the longest stream, 0 when unknown.
int64_t PLTmovieDuration(PLTMovie* m);

// Run continues from the position; pause and stop both hold the position (stop also drops queued sound).
int PLTmovieRun(PLTMovie* m);
int PLTmoviePause(PLTMovie* m);
int PLTmovieStop(PLTMovie* m);
// Moves to an absolute time (clamped to 0 and the length); the next pictures and sound start there.
int PLTmovieSeek(PLTMovie* m, int64_t time);
int64_t PLTmoviePosition(PLTMovie* m);

// Sound level in hundredths of a decibel: volume -10000..0 and balance -10000..10000 (negative is quieter
// on the right).
int PLTmovieSetAudio(PLTMovie* m, int32_t volume, int32_t balance);

// Decodes what is due at the current position: the picture to show and the sound ahead of the mixer.
// Returns 1 when the picture changed since the last call.
int PLTmovieUpdate(PLTMovie* m);
// The current picture scaled to width x height into BGRX rows pitch bytes apart; 0 when there is none.
int PLTmovieFrame(PLTMovie* m, uint8_t* pixels, int32_t pitch, int32_t width, int32_t height);
// Takes the next pending event without waiting: 1 and its code, or 0 when none waits.
int PLTmovieGetEvent(PLTMovie* m, int32_t* code);

#pragma once
// Our own software mixer: up to 32 sound buffers (static or streaming), each with its own format,
// mixed to 16-bit stereo at the device rate. The output is SDL audio, or a headless device that
// tests advance frame by frame and that keeps what was mixed.
//
// Thread use: every function may be called from any thread. Notification callbacks run on the
// mixing thread while the mixer is locked: they must only hand the event on (post to a queue)
// and never call back into the mixer.
#include <cstddef>
#include <cstdint>
#include <vector>

enum : int { PLT_AUDIO_BUFFERS = 32, PLT_AUDIO_NOTIFY_MAX = 16 };

struct PLTAudioFormat {
  uint32_t rate;      // samples per second of the buffer
  uint16_t channels;  // 1 or 2
  uint16_t bits;      // 8 (unsigned) or 16 (signed little-endian)
};

// Called with the user word and the index of the position reached.
using PLTAudioNotifyFn = void (*)(void* user, int index);

// Opens the output device (SDL, or the headless device when selected). 1/0.
int PLTaudioOpen();
// Closes the device and frees every buffer.
void PLTaudioClose();
int PLTaudioIsOpen();
uint32_t PLTaudioDeviceRate();

// A new silent, stopped buffer at position 0; -1 when the format is not playable or no id is free.
int PLTaudioCreate(const PLTAudioFormat& fmt, uint32_t bytes);
void PLTaudioRelease(int id);
// Copies up to `bytes` from src at byte offset, wrapping at the end of the buffer; never more than
// the buffer holds. Returns the bytes copied (0 for a bad id or offset).
uint32_t PLTaudioWrite(int id, uint32_t offset, const void* src, uint32_t bytes);
// Plays from the current position, once or looping.
int PLTaudioPlay(int id, int looping);
// Stops; the position is kept.
int PLTaudioStop(int id);
int PLTaudioSetPosition(int id, uint32_t byteOffset);
// Play cursor in bytes and the playing state; either out may be null.
int PLTaudioGetStatus(int id, uint32_t* cursor, int* playing);
// Hundredths of a decibel: volume -10000..0, pan -10000..10000 (negative attenuates the right).
int PLTaudioSetVolume(int id, int32_t mB);
int PLTaudioSetPan(int id, int32_t mB);
// Byte positions reported as the play cursor reaches them (also the position where play starts).
// count 0 removes them; after the call returns no callback of the old set runs.
int PLTaudioSetNotify(int id, const uint32_t* offsets, int count, PLTAudioNotifyFn fn, void* user);

// 10^(mB/2000) in 16.16 fixed point; 0 at -10000 and below, 65536 at 0 and above.
uint32_t PLTaudioGain(int32_t mB);
// Left and right gains in 16.16 for a volume and a pan.
void PLTaudioGains(int32_t volume, int32_t pan, uint32_t* left, uint32_t* right);

// Mixes `frames` stereo frames at the device rate into out (used by the device backends).
void PLTaudioMix(int16_t* out, uint32_t frames);
// PLTaudioMix for a device that throws its output away: first waits while no buffer plays, until one
// plays or the device closes, so its thread does not wake only to mix silence.
void PLTaudioMixOncePlaying(int16_t* out, uint32_t frames);
// Frames the device has taken from the mixer since it opened, silence included.
uint64_t PLTaudioFramesOut();

// Device selection: headless (at the given rate) when selected here or when the platform runs
// headless (PLTuseHeadless), else SDL.
void PLTaudioSelectHeadless(int on, uint32_t rate = 44100);
// Headless device: mixes the next frames and keeps them (keep 0: mix and drop).
void PLTaudioAdvance(uint32_t frames, int keep = 1);
const std::vector<int16_t>& PLTaudioMixed();
void PLTaudioClearMixed();

// Backend entry points (one per device); the mixer calls the selected one.
int PLTaudioSdlOpen(uint32_t* rate);
void PLTaudioSdlClose();

// SDL audio output for the mixer: 44100 Hz, stereo, 16-bit requested; SDL converts to the device.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/audio.h"

namespace {

SDL_AudioDeviceID g_device = 0;
bool g_initedHere = false;

void SDLCALL feed(void*, Uint8* stream, int len) {
  PLTaudioMix(reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4);
}

// The dummy driver discards what it gets: while nothing plays its thread may sleep until a play. A real
// device's callback must never block, or the device underruns.
void SDLCALL feedDiscarded(void*, Uint8* stream, int len) {
  PLTaudioMixOncePlaying(reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4);
}

bool discardsOutput() {
  const char* driver = SDL_GetCurrentAudioDriver();
  return driver && std::strcmp(driver, "dummy") == 0;
}

}  // namespace

int PLTaudioSdlOpen(uint32_t* rate) {
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "PLTaudioSdlOpen : %s\n", SDL_GetError());
      return 0;
    }
    g_initedHere = true;
  }
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 1024;
  want.callback = discardsOutput() ? feedDiscarded : feed;
  SDL_AudioSpec have{};
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!g_device) {
    std::fprintf(stderr, "PLTaudioSdlOpen : %s\n", SDL_GetError());
    if (g_initedHere) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_initedHere = false;
    return 0;
  }
  *rate = uint32_t(have.freq);
  SDL_PauseAudioDevice(g_device, 0);
  return 1;
}

void PLTaudioSdlClose() {
  if (g_device) SDL_CloseAudioDevice(g_device);
  g_device = 0;
  if (g_initedHere) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_initedHere = false;
}

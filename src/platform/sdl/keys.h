#pragma once
// SDL scan codes to the key codes the engine's input speaks: DirectInput scan codes and virtual keys.
#include <SDL.h>

#include <cstdint>

struct PLTKeyCodes {
  uint16_t dik, vk;
};
PLTKeyCodes PLTsdlKeyCodes(SDL_Scancode sc);

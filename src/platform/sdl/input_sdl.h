#pragma once
// What the SDL event pump hands to the input backend.
#include <SDL.h>

// The window whose events are read and whose pointer is moved (null: none).
void PLTsdlInputSetWindow(SDL_Window* window);
// Takes keyboard, mouse, wheel, focus and joystick events; returns 1 when the event was one of them.
// Mouse coordinates are window coordinates (or the renderer's logical ones when it has a logical size).
int PLTsdlInputEvent(const SDL_Event& event);

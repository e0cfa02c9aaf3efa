#pragma once
// Random numbers and 16.16 fixed-point trigonometry (65536 angle units per turn).
#include <cstdint>

void FIXseedRandom();
void FIXsetRandomState(uint32_t s);
uint32_t FIXgetRandomState();
uint32_t FIXrandom(uint32_t n);  // 0..n-1; 0 for n = 0 (the state still advances)

void FIXseedRandom2();
void FIXsetRandom2Seed(uint32_t s);
uint32_t FIXrandom2(uint32_t n);  // MT19937 output mod n; 0 for n = 0

int32_t FIXcos(int32_t angle);
int32_t FIXsin(int32_t angle);
// Angle 0..65535 and 8.8 length of (x, y); either out may be null.
void FIXpolar(int32_t* angle, int32_t* length, int32_t x, int32_t y);
// Back to the start-up state (unseeded second generator, state 0).
void FIXreset();

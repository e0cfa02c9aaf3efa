#pragma once
// The file layer as the sound modules reach it: whole resources by name (packs, then loose files).
#include <cstdint>
#include <vector>

int SNDloadResource(const char* name, std::vector<uint8_t>& out);
int SNDresourceExists(const char* name);

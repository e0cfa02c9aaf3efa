#pragma once
// Seed corpus writers: one file of bytes under the corpus folder.
#include <cstdint>
#include <string>
#include <vector>

void MivoSaveSeed(const std::string& dir, const std::string& name, const std::vector<uint8_t>& data);

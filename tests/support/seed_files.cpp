/*
 * Writes the bytes unchanged over any old file of that name; the folder must exist already.
 */
#include "support/seed_files.h"

#include <fstream>

void MivoSaveSeed(const std::string& dir, const std::string& name, const std::vector<uint8_t>& data) {
  std::ofstream(dir + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

#pragma once
// Builds FPK pack images in memory for tests, benchmarks and seed corpora.
#include <cstdint>
#include <string>
#include <vector>

struct FpkMember {
  std::string name;  // without the pack's folder; at most 12 bytes
  std::vector<uint8_t> data;
  uint32_t flags = 0;  // bit 0: store the data scrambled with the current ScrambleKey
};

struct FpkOptions {
  std::string folder;        // the header's folder string, e.g. "Graph\\"
  bool sort = true;          // sort the directory by folded name, as the packer does
  uint32_t word = 0;         // the header's ignored word
};

std::vector<uint8_t> FpkBuild(const std::vector<FpkMember>& members, const FpkOptions& options = {});

// The scrambled form of data under the current ScrambleKey and ScrambleStamp.
std::vector<uint8_t> FpkScramble(const std::vector<uint8_t>& data);

std::vector<uint8_t> FpkBytes(const std::string& text);

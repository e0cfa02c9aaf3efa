#pragma once
// A test-only FBX packer: greedy LZ matching into the op codes the unpacker reads.
#include <cstddef>
#include <cstdint>
#include <vector>

struct FbxOptions {
  const char* type = "BMP";  // the packed data's extension
  size_t opsPerBlock = 0;    // end a block after this many data ops (0: one block)
  bool matches = true;       // false: literals only
};

std::vector<uint8_t> FbxEncode(const std::vector<uint8_t>& data, const FbxOptions& options = {});
// An FBX file around hand-made coded bytes.
std::vector<uint8_t> FbxWrap(uint32_t unpackedSize, const std::vector<uint8_t>& coded);

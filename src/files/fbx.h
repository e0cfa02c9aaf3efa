#pragma once
// FBX: the engine's compressed files. A 16-byte header, then blocks of a byte-oriented LZ code with 2-bit
// op codes. Every operation is checked against both buffers' ends.
#include <cstddef>
#include <cstdint>

struct FbxHeader {
  uint8_t magic[4];  // 'F' 'B' 'X' 0x01
  char type[3];      // the packed data's extension
  uint8_t unused[5];
  uint32_t size;  // unpacked size
};
static_assert(sizeof(FbxHeader) == 16 && offsetof(FbxHeader, size) == 12);

// Unpacked sizes above this are refused (and above what the coded bytes could ever produce).
constexpr uint32_t FBX_MAX_SIZE = 256u << 20;
// The longest output one coded byte can give (a 3-byte long match of 2083 bytes), rounded up.
constexpr uint32_t FBX_MAX_RATIO = 700;

struct FbxCursor {
  uint8_t* out;
  const uint8_t* in;
  const uint8_t* inEnd;
  uint32_t written;
  uint32_t size;
};

// The unpacked size, or 0 when the data is not FBX (shorter than its header or another magic).
uint32_t FBXgetSize(const uint8_t* data, size_t length);
// 1 when data starts with the FBX magic and a whole header.
int FBXisFbx(const uint8_t* data, size_t length);
// Unpacks into out (capacity bytes); 0 when not FBX, too big for out, or corrupt.
int FBXunpack(uint8_t* out, size_t capacity, const uint8_t* data, size_t length);
// Unpacks into a new buffer (freed with FILfree) after checking the unpacked size against FBX_MAX_SIZE and
// what length coded bytes could give; null when not FBX, too big or corrupt.
uint8_t* FBXunpackAlloc(const uint8_t* data, size_t length, uint32_t* size);
// Decodes one block at the cursor: the bytes written, or -1 for corrupt data (the cursor is then undefined).
int64_t FBXdecodeBlock(FbxCursor* cursor);
void FBXcopyMatch(uint8_t* dst, const uint8_t* src, uint32_t count);

// The FBX forms of FILload and FILreadInto.
uint8_t* FBXload(const char* name, uint32_t* size, uint32_t offset, uint32_t length);
void FBXreadInto(const char* name, void* buffer, uint32_t capacity, uint32_t* size, uint32_t offset,
                 uint32_t length);

/*
 * Lays out a pack as header, directory, then member data. The directory's space is reserved first
 * and each entry is filled in just before its bytes are appended.
 */
#include "support/fpk_writer.h"

#include <algorithm>
#include <cstring>

#include "files/fpk.h"
#include "files/scramble.h"

namespace {

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::string folded(const std::string& name) {
  std::string s = name;
  PLTfoldName(s.data(), s.size());
  return s;
}

}  // namespace

std::vector<uint8_t> FpkBytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> FpkScramble(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out(data);
  // The buffer is grown to the scrambled size beforehand, because the data is scrambled in place.
  out.resize(FILscrambledSize(data.size()));
  uint32_t size = static_cast<uint32_t>(data.size());
  FILscramble(out.data(), &size, static_cast<uint32_t>(out.size()));
  return out;
}

std::vector<uint8_t> FpkBuild(const std::vector<FpkMember>& members, const FpkOptions& options) {
  std::vector<FpkMember> list = members;
  // Names that fold to the same text keep the order they were given in.
  if (options.sort)
    std::stable_sort(list.begin(), list.end(),
                     [](const FpkMember& a, const FpkMember& b) { return folded(a.name) < folded(b.name); });
  // The extra byte is the folder's terminator, zero from the vector's initial fill.
  uint32_t headerSize = static_cast<uint32_t>(sizeof(FpkHeader) + options.folder.size() + 1);
  std::vector<uint8_t> out(headerSize + list.size() * sizeof(PackEntry));
  // The literal is split because "\00100" would be read as the octal escape \001 followed by 00.
  std::memcpy(out.data(), "FPK\0" "0100", 8);
  put32(out, 8, headerSize);
  put32(out, 12, static_cast<uint32_t>(list.size()));
  put32(out, 16, options.word);
  std::memcpy(out.data() + 20, options.folder.data(), options.folder.size());
  for (size_t i = 0; i < list.size(); ++i) {
    std::vector<uint8_t> bytes = (list[i].flags & FPK_SCRAMBLED) ? FpkScramble(list[i].data) : list[i].data;
    size_t entry = headerSize + i * sizeof(PackEntry);
    put32(out, entry, list[i].flags);
    // The current end of the buffer is where this member's data will start; the size stored next
    // is that of the scrambled form when the flag is set.
    put32(out, entry + 4, static_cast<uint32_t>(out.size()));
    put32(out, entry + 8, static_cast<uint32_t>(bytes.size()));
    std::memcpy(out.data() + entry + 12, list[i].name.data(), std::min<size_t>(list[i].name.size(), 12));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

// Seeds for the message-text fuzzer: blocks that reach every tag and escape.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "seeds_message_text : give the corpus folder\n");
    return 1;
  }
  // The first byte of each seed is the target's mode: 0x09, for example, sets bit 1 for the layer
  // effect and bit 8 for replay. It is a literal of its own because a hex escape takes in every
  // hex digit that follows, such as the "a" of "a_b".
  const char* seeds[] = {
      "\x01" "a_b c\\Nd\\Xe\\Ef}\r\n",
      "\x22" "\\Shadow(1,0,23)\\ShadowR(2,0,7)\\FontCol(3,1,2,3,4,5,6,7)\\Col(4,5)\\ColF(0x1F1F,1,2,3,4,5,6,7)x}",
      "\x66" "\\FaceInit(1,16,16,2,0,0,4,4,-1,-100,-1,-1,-1,-1,-1,-100,-1,-1,-1,-1,0xC0,0,0,32,8,15,0,8,8,8,8,0x010000)"
      "\\FaceConv(1,2,2,1,11,3,4)\\Face(1,2)\\E\\N\\Name(0,3)\\NameR(0,3)\\NameGet(0,3,100,2)\\Voice(1,3,4,100)}",
      "\x03" "\\R(\"\x8a\xbf\x8e\x9a\",\"\x82\xa9\x82\xf1\x82\xb6\")\\RA(\"\x81\x45\")\x83\x5c\x83\x5f\x83\x7b\x83\x7d##}",
      "\x09" "\\MD15,3,8,8,8,10;\\MDR15,0,4,4,4,4;\\MS1,-3,0,0,0,0;\\MSR1,0,0,0,0,0;\\M2,3;\\MR2,0;\\V1,2;\\VA3,4;"
      "\\VW10,1,2,3;\\XI1,2;\\XP3,4;\\T2;\\TK2;\\F1;\\$100;\\W\\R\\P\\#\\/\\;\\\\\\_\\{\\}}",
      "\x10" "\\FaceMode(0,0x80)\\PageKind(1)\\Efc(1)\\EfcR(1)\\DifTbl(1,2,3,4,5,6,7,8,9,10)\\DifCur(1,2,3,4,5)\\Q",
  };
  int n = 0;
  for (const char* s : seeds) {
    std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    // The length is counted up to the first 0 byte, so a seed cannot contain one, and the
    // terminator is not written.
    std::fwrite(s, 1, std::string(s).size(), f);
    std::fclose(f);
  }
  return 0;
}

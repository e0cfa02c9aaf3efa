// Writes the seed corpus of the movie fuzzer: short movies with and without sound or pictures.
#include <cstdio>

#include "support/movie_writer.h"
#include "support/seed_files.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 1;
  }
  MovieSpec both, silent, tone, odd;
  both.frames = 4;
  silent.frames = 3;
  silent.audioRate = 0;
  tone.video = false;
  tone.audioRate = 8000;
  odd.width = 18;
  odd.height = 6;
  odd.frames = 2;
  odd.audioRate = 11025;
  int n = 0;
  for (const MovieSpec& s : {both, silent, tone, odd}) MivoSaveSeed(argv[1], "seed" + std::to_string(n++) + ".avi", MVWbytes(s));
  return 0;
}

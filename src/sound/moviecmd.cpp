// MovieS: the scripts' one movie command.
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"
#include "sound/movie.h"

// The surface argument has several meanings: it is the target surface for 0, 2 and 16, the new
// loop or pause value for 3 and 4, and the number of the register that receives the answer for 128
// to 130. In a replay, or for a slot outside 0..7, nothing happens, and a query leaves its
// register as it was.
void SCRcomMovieS(ScrArgs& a) {
  // Declarators are evaluated left to right, unlike function arguments, so the reads keep the
  // script's order.
  const int32_t op = a.calc(0), slot = a.calc(0);
  char file[260];
  a.str(file, sizeof file);
  const int32_t surface = a.calc(0), x = a.calc(0), y = a.calc(0), width = a.calc(0), height = a.calc(0);
  const int32_t show = a.calc(0), loop = a.calc(0);
  if (SCRinReplay() || slot < 0 || slot >= MOV_SLOTS) return;
  const MovieSlot& s = MovieSlots[slot];
  switch (op) {
    case 0: MOVplayFile(slot, file, surface, x, y, width, height, show, loop); break;
    case 1:
      MOVstop(slot);
      MOVclose(slot);
      break;
    case 2: MOVsetGeometry(slot, surface, x, y, width, height, show); break;
    case 3: MOVsetLoop(slot, surface); break;
    case 4: MOVpause(slot, surface); break;
    case 16:
      // The tenth argument doubles as the added stream's opacity: loop 2 is half.
      MOVopenOrAddStream(slot, file, surface, x, y, width, height, show, loop, 1.0f / float(loop));
      break;
    case 32: MOVrun(slot); break;
    case 128: SCRsetReg(surface, s.playing); break;
    case 129: SCRsetReg(surface, s.loop); break;
    case 130: SCRsetReg(surface, s.paused); break;
    default: break;
  }
}

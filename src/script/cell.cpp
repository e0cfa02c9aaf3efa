/*
 * Owns the cell records and the compact list of cells that run script tasks. CELalloc and CELfree
 * keep CellTable and CellSpriteCount in step, while CELstartTask and stopOne keep CellTaskList in
 * step with the call rows, which go by list position. A cell needs a record before its task can
 * start.
 */
#include "script/cell.h"

#include <cstdlib>
#include <cstring>

#include "display/surface.h"
#include "script/interp.h"
#include "script/tasks.h"

Cell* CellTable[SCR_CELL_COUNT];
int32_t CellSpriteCount;
int32_t CellTaskList[SCR_MAX_TASKS];
int32_t CellTaskCount;

namespace {
bool cellValid(int32_t n) { return n >= 0 && n < SCR_CELL_COUNT; }
uint32_t gSerial[SCR_CELL_COUNT];
uint32_t gNextSerial;
}  // namespace

uint32_t CELallocSerial(int32_t n) { return cellValid(n) ? gSerial[n] : 0; }

Cell* CELalloc(int32_t n) {
  if (!cellValid(n)) return nullptr;
  CELfree(n);
  Cell* c = static_cast<Cell*>(std::calloc(1, sizeof(Cell)));
  if (!c) return nullptr;
  c->dstSurf = 1002;
  c->groupMask = c->redrawMask = 0xFFFFFFFFu;
  c->scale[0] = c->scale[1] = 0x10000;
  c->tone = c->alpha = 255;
  c->colourKey = 0xFFFFFFFFu;
  CellTable[n] = c;
  if (n != SCR_MAIN_TASK) ++CellSpriteCount;
  // A freed cell keeps its last serial, and a number never allocated reads 0.
  gSerial[n] = ++gNextSerial;
  return c;
}

void CELfree(int32_t n) {
  if (!cellValid(n) || !CellTable[n]) return;
  // This has to come before the free, since stopOne does nothing once the table entry is null.
  CELstopTask(n);
  std::free(CellTable[n]);
  CellTable[n] = nullptr;
  if (n != SCR_MAIN_TASK) --CellSpriteCount;
}

int32_t CELtaskIndex(int32_t n) {
  for (int32_t i = 0; i < CellTaskCount; ++i)
    if (CellTaskList[i] == n) return i;
  return -1;
}

int CELstartTask(int32_t n, const char* scriptName, uint32_t pc) {
  if (!cellValid(n) || n == SCR_MAIN_TASK || !CellTable[n]) return 0;
  // A cell already listed keeps its place, so a restart does not change the order in which tasks
  // run.
  int32_t i = CELtaskIndex(n);
  if (i < 0) {
    if (CellTaskCount >= SCR_MAX_TASKS) return 0;
    i = CellTaskCount++;
    CellTaskList[i] = n;
  }
  Cell* c = CellTable[n];
  std::memset(c->scriptName, 0, sizeof c->scriptName);
  if (scriptName) std::strncpy(c->scriptName, scriptName, sizeof c->scriptName - 1);
  c->scriptSlot = ScrCurSlot;
  c->pc = pc;
  SCRclearCallRow(i);
  return 1;
}

namespace {
void stopOne(int32_t n) {
  Cell* c = CellTable[n];
  if (!c) return;
  std::memset(c->scriptName, 0, sizeof c->scriptName);
  c->scriptSlot = 0;
  c->pc = 0;
  int32_t i = CELtaskIndex(n);
  if (i < 0) return;
  // Closing the gap keeps the run order: stopping cell 9 in 5, 9, 7 leaves 5, 7, and the call row
  // of 7 moves from position 2 to 1 with it.
  for (int32_t j = i; j + 1 < CellTaskCount; ++j) {
    CellTaskList[j] = CellTaskList[j + 1];
    SCRmoveCallRow(j, j + 1);
  }
  --CellTaskCount;
  SCRclearCallRow(CellTaskCount);
}
}  // namespace

void CELstopTask(int32_t n) {
  if (n == -1) {
    for (int32_t i = 0; i < SCR_MAIN_TASK; ++i) stopOne(i);
  } else if (cellValid(n) && n != SCR_MAIN_TASK) {
    stopOne(n);
  }
}

int DXGLsetSpriteCell(int32_t cell, int32_t k, int32_t surf) {
  if (cell < 0 || cell >= SCR_CELL_COUNT || !CellTable[cell]) return 0;
  Cell& c = *CellTable[cell];
  const DXGLSurf* r = DXGLgetSurf(static_cast<uint32_t>(surf < 0 ? c.srcSurf : surf));
  if (!r || !r->frames || k < 0 || k >= r->frameCount) return 0;
  const SurfFrameRect& f = r->frames[k];
  c.srcRect[0] = f.sx;
  c.srcRect[1] = f.sy;
  c.srcRect[2] = f.sw;
  c.srcRect[3] = f.sh;
  c.origin[0] = f.ox;
  c.origin[1] = f.oy;
  // A hidden cell takes the new frame without being marked dirty.
  if (c.shown) c.dirty = 1;
  return 1;
}

#include "shell/commands.h"

#include "shell/pending.h"

void APPbindCommands() {
  SCRbindCommands();
  CELbindCommands();
  MSGbindCommands();
  DILbindCommands();
  SNDbindCommands();
  SAVbindCommands();
  HISbindCommands();
  EXCbindCommands();
  MNUbindCommands();
  CALbindCommands();
}

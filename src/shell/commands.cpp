#include "shell/commands.h"

#include "shell/pending.h"

void APPbindCommands() {
  SCRbindCommands();
  CELbindCommands();
  MSGbindCommands();
  DILbindCommands();
  SNDbindCommands();
  MOVbindCommands();
  SAVbindCommands();
  EXCbindCommands();
  MNUbindCommands();
  CALbindCommands();
}

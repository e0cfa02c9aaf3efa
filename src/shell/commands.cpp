#include "shell/commands.h"

#include "shell/modules.h"

void APPbindCommands() {
  SCRbindCommands();
  CELbindCommands();
  ChipBindCommands();
  IMGbindCommands();
  MSGbindCommands();
  DILbindCommands();
  SNDbindCommands();
  MOVbindCommands();
  SAVbindCommands();
  HISbindCommands();
  EXCbindCommands();
  MNUbindCommands();
  TIBbindCommands();
  CALbindCommands();
  SYSbindCommands();
}

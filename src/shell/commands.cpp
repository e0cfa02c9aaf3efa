/*
 * Keeps one ordered table of the modules' list functions, used both to bind their script words and
 * to hand the lists out.
 */
#include "shell/commands.h"

#include <iterator>

#include "shell/modules.h"

namespace {
// Every module's list of words, in binding order.
ScrBindingList (*const kLists[])() = {SCRcommandList, CELcommandList, MSGcommandList, DILcommandList,
                                      SNDcommandList, SAVcommandList, HIScommandList, MNUcommandList, CALcommandList,
                                      SYScommandList};
}  // namespace

size_t APPcommandLists(ScrBindingList* out, size_t cap) {
  for (size_t i = 0; i < std::size(kLists) && i < cap; ++i) out[i] = kLists[i]();
  // The full count, even when cap is smaller, so a call with cap 0 tells the size needed.
  return std::size(kLists);
}

void APPbindCommands() {
  for (auto list : kLists) SCRbindList(list());
}

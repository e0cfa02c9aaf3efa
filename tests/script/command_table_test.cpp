/*
 * Checks that the command table, the modules' binding lists and the bound handlers agree: each
 * word stands once in the table, is listed once under the same spelling, and has one handler after
 * start-up. The remaining tests cover what binding refuses and how a command word is found in a
 * line.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "script/command.h"
#include "shell/commands.h"

namespace {

// Unbinding first makes the bind counts start afresh, whichever test ran before.
void bindAtStartUp() {
  SCRunbindAll();
  APPbindCommands();
}

}  // namespace

TEST(CommandTable, HoldsTheWordsOnceEach) {
  std::set<std::string> folded;
  int n = 0;
  for (; ScrCmdTable[n].name; ++n) {
    std::string w = ScrCmdTable[n].name;
    for (char& c : w) c = char(std::tolower(static_cast<unsigned char>(c)));
    folded.insert(w);
    // Getting back the word's own index shows that no earlier entry matches it and that the lookup
    // reads the name to its end.
    EXPECT_EQ(SCRfindCommand(ScrCmdTable[n].name), n) << "not a plain identifier: [" << w << "]";
  }
  EXPECT_EQ(n, SCR_CMD_COUNT);
  EXPECT_EQ(folded.size(), size_t(SCR_CMD_COUNT));
}

TEST(CommandTable, EveryWordIsBoundExactlyOnceAfterStartUp) {
  bindAtStartUp();
  for (int i = 0; i < SCR_CMD_COUNT; ++i) {
    EXPECT_EQ(SCRcmdBindCount(i), 1) << ScrCmdTable[i].name;
    EXPECT_NE(SCRcmdHandler(i), nullptr) << ScrCmdTable[i].name;
  }
}

TEST(CommandTable, TheModulesListsHoldEveryWordOnce) {
  ScrBindingList lists[32];
  const size_t count = APPcommandLists(lists, std::size(lists));
  ASSERT_LE(count, std::size(lists));
  std::vector<int> listed(SCR_CMD_COUNT, 0);
  for (size_t l = 0; l < count; ++l)
    for (size_t e = 0; e < lists[l].count; ++e) {
      const ScrBinding& b = lists[l].entries[e];
      const int32_t i = SCRfindCommand(b.word);
      // An unknown word must stop the test here, because i is used as an index below.
      ASSERT_NE(i, SCR_CMD_NONE) << "not a command word: " << b.word;
      EXPECT_STREQ(ScrCmdTable[i].name, b.word) << "listed under another spelling";
      EXPECT_NE(b.handler, nullptr) << b.word;
      ++listed[size_t(i)];
    }
  for (int i = 0; i < SCR_CMD_COUNT; ++i) EXPECT_EQ(listed[size_t(i)], 1) << ScrCmdTable[i].name;
}

TEST(CommandTable, BindRefusesUnknownAndRepeatedWords) {
  bindAtStartUp();
  EXPECT_EQ(SCRbind("NoSuchWord", SCRcomNop), 0);
  // The lookup would find Wait in this text, but binding wants the bare word.
  EXPECT_EQ(SCRbind("Wait 1", SCRcomNop), 0);
  EXPECT_EQ(SCRbind("DebugS", SCRcomNop), 0);  // bound already
}

TEST(CommandTable, LookupIsCaseBlindOverTheIdentifier) {
  struct Case {
    const char* text;
    const char* word;  // null: not found
  } cases[] = {
      {"Wait 1", "Wait"}, {"WAIT 1", "Wait"}, {"wait", "Wait"}, {"RegSetStr 1,2", "RegSetStr"},
      {"Waitx 1", nullptr}, {"Foo 1, 2", nullptr}, {"", nullptr}, {"If2 @[1]", "If2"}, {"If(1)", "If"},
  };
  for (const Case& c : cases) {
    int32_t i = SCRfindCommand(c.text);
    if (!c.word)
      EXPECT_EQ(i, SCR_CMD_NONE) << c.text;
    else
      EXPECT_STREQ(i == SCR_CMD_NONE ? "(none)" : ScrCmdTable[i].name, c.word) << c.text;
  }
}

// The input method over the headless platform's text events: policy, composition capture and the filter, alone
// and in the whole engine.
#include "input/ime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/events.h"
#include "support/runner.h"

namespace {

class ImeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IMEreset();
    // The fixture's own address serves as the window: IMEfilterMessage is later called with the
    // same pointer.
    IMEattach(this);
    // The tests force a setting off with 0 and on with 1; with -1 each test starts with neither
    // forced.
    ImePolicy[ImePolicyEnable] = ImePolicy[ImePolicyOpen] = ImePolicy[ImePolicySystemUI] = -1;
    // Counted in bytes, not characters; the test of long compositions relies on this value.
    ImePolicy[ImePolicyMaxLength] = 200;
  }
  void TearDown() override { IMEreset(); }
  // The caret travels in field a. Text longer than the event's buffer is cut and still terminated.
  static PLTEvent event(uint32_t type, const char* text, int32_t caret = 0) {
    PLTEvent e{};
    e.type = type;
    e.a = caret;
    std::snprintf(e.text, sizeof e.text, "%s", text);
    return e;
  }
  static std::string segment(int k) { return std::string(ImeCapture.segment[k], ImeCapture.segmentLength[k]); }
};

TEST_F(ImeTest, PoliciesWinOverTheUser) {
  ImePolicy[ImePolicyEnable] = 0;
  // The policy refuses the switch at once, and the return value reports it. The direct write below
  // skips that check, so it takes IMEapplyPolicy to undo it.
  EXPECT_EQ(IMEenable(1), 0);  // refused
  ImeCapture.enabled = 1;      // switched on behind the engine's back
  IMEapplyPolicy();
  EXPECT_EQ(IMEgetEnableStatus(), 0u);
  EXPECT_EQ(ImeCapture.open, 0u);
  ImePolicy[ImePolicyEnable] = 1;
  ImePolicy[ImePolicySystemUI] = 1;
  // The open policy is still -1 here, so the open state seen below results from the system
  // interface alone.
  IMEapplyPolicy();
  EXPECT_EQ(ImeCapture.enabled, 1u);
  EXPECT_EQ(ImeCapture.systemUI, 1u);
  EXPECT_EQ(ImeCapture.open, 1u);  // the system interface opens a closed method
  // Both policies now conflict, as the system interface is still forced on. Closed wins, and the
  // interface goes off with it.
  ImePolicy[ImePolicyOpen] = 0;
  IMEapplyPolicy();
  EXPECT_EQ(IMEgetOpenStatus(), 0u);
  EXPECT_EQ(ImeCapture.systemUI, 0u);  // a closed method shows no interface
}

TEST_F(ImeTest, ForcedModesTakeTheLastRequestBit) {
  // Each case starts from conversion 5 and sentence 7, so those values in the expected columns
  // mean the mode was left alone. The rows with 0x4000 show the precedence: alone it gives 25,
  // together with 0x1 the result is 0.
  struct Case {
    uint32_t conversion, sentence;
    int32_t wantConversion, wantSentence;
  } cases[] = {
      {0x100 | 0x2, 0, 3, 7},
      {0x4000, 0, 25, 7},
      {0x1 | 0x4000, 0, 0, 7},
      {0, 16 | 2, 5, 4},
      {0, 0, 5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conversion * 100 + c.sentence);
    IMEsetConversionStatus(5, 7);
    ImeCapture.conversionRequest = c.conversion;
    ImeCapture.sentenceRequest = c.sentence;
    IMEapplyPolicy();
    int32_t conv = 0, sent = 0;
    ASSERT_TRUE(IMEgetConversionStatus(&conv, &sent));
    EXPECT_EQ(conv, c.wantConversion);
    EXPECT_EQ(sent, c.wantSentence);
  }
}

TEST_F(ImeTest, CompositionIsSplitByClauseAttribute) {
  // The segment depends on the attribute and on what came before it. Attribute 2 goes to segment 0
  // at the start, to 4 after a converted target and to 5 after plain input.
  struct Case {
    const char* what;
    std::vector<uint8_t> attr;
    std::string segments;  // segment per character
  } cases[] = {
      {"converted, target not converted, input", {2, 3, 0}, "013"},
      {"target converted then converted", {1, 2}, "24"},
      {"input error and fixed anywhere", {4, 5}, "56"},
      {"an unknown attribute keeps the segment", {0, 9}, "33"},
      {"an unknown attribute first goes to 5", {9, 0}, "53"},
      {"converted after input is out of place", {0, 2}, "35"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One-byte characters keep byte counts and character counts equal, so the attributes line up
    // with the text.
    const std::string text(c.attr.size(), 'a');
    IMEonComposition(text.c_str(), c.attr.data(), 0, "", 0x18);
    std::string got(c.attr.size(), '?');
    // The expected mask has one bit for each segment in use: "013" gives 1 + 2 + 8 = 11, and "33"
    // gives 8 with a length of 2 in segment 3.
    uint32_t mask = 0;
    for (int k = 0; k < ImeSegments; ++k) {
      size_t at = 0;
      for (size_t i = 0; i < c.segments.size(); ++i)
        if (c.segments[i] - '0' == k) {
          got[i] = char('0' + k);
          mask |= 1u << k;
          ++at;
        }
      EXPECT_EQ(ImeCapture.segmentLength[k], at) << k;
    }
    EXPECT_EQ(got, c.segments);
    EXPECT_EQ(ImeCapture.mask, mask);
    EXPECT_EQ(ImeCapture.changed, 1u);
  }
}

TEST_F(ImeTest, LongCompositionIsCutAtACharacter) {
  const std::string kana = "\x82\xa0";
  std::string odd = "a", even;
  // Both strings are 201 bytes, one over the limit, but the two-byte characters start at odd
  // offsets in one and at even offsets in the other. Only in the first does the limit fall inside
  // a character.
  for (int i = 0; i < 100; ++i) odd += kana, even += kana;
  even += "b";
  ASSERT_EQ(odd.size(), 201u);
  ASSERT_EQ(even.size(), 201u);
  // Without attributes the whole text goes to segment 3.
  IMEonComposition(odd.c_str(), nullptr, 0, "", 0x18);
  EXPECT_EQ(ImeCapture.textLength[ImeCompStr], 199u);  // the kana starting at 199 would end past 200
  EXPECT_EQ(segment(3), odd.substr(0, 199));
  // Here the limit falls between the last kana and the b, so all 200 bytes are kept.
  IMEonComposition(even.c_str(), nullptr, 0, "", 0x18);
  EXPECT_EQ(ImeCapture.textLength[ImeCompStr], 200u);
  EXPECT_EQ(std::strlen(ImeCapture.text[ImeCompStr]), 200u);
}

TEST_F(ImeTest, FilterConsumesTextUnlessTheSystemShowsIt) {
  int32_t result = 1;
  PLTEvent edit = event(PLT_EV_EDIT, "\x82\xa0\x82\xa2", 2);
  // A return of 1 means the event was consumed, and the composition lands in the capture as
  // unconverted input.
  EXPECT_EQ(IMEfilterMessage(this, &edit, &result), 1);
  EXPECT_EQ(segment(3), "\x82\xa0\x82\xa2");
  EXPECT_EQ(ImeCapture.caret, 2);
  PLTEvent text = event(PLT_EV_TEXT, "\x88\x9f");
  EXPECT_EQ(IMEfilterMessage(this, &text, &result), 1);
  EXPECT_EQ(std::string(ImeCapture.result), "\x88\x9f");
  // The mask equals the result bit alone, so the commit has also cleared the composition captured
  // before it.
  EXPECT_EQ(ImeCapture.mask, ImeMaskResult);
  PLTEvent key = event(PLT_EV_KEYDOWN, "");
  // Keys are not text, so they pass on to the window procedure.
  EXPECT_EQ(IMEfilterMessage(this, &key, &result), 0);
  ImePolicy[ImePolicySystemUI] = 1;
  // No IMEapplyPolicy call is needed after changing the policy, because the filter applies it
  // before it decides who gets the event.
  EXPECT_EQ(IMEfilterMessage(this, &edit, &result), 0);  // the policy is applied first
  IMEdetach();
  EXPECT_EQ(IMEfilterMessage(this, &edit, &result), 0);
  char buf[8];
  // After detaching, a query answers -1, which differs from the 0 of an empty string.
  EXPECT_EQ(IMEgetCompositionString(ImeCompStr, buf, sizeof buf), -1);
}

TEST_F(ImeTest, ACommitNotTakenInYetSurvivesLaterEvents) {
  int32_t result = 0;
  PLTEvent text = event(PLT_EV_TEXT, "\x88\x9f");
  PLTEvent more = event(PLT_EV_TEXT, "b");
  PLTEvent end = event(PLT_EV_EDIT, "");
  PLTEvent edit = event(PLT_EV_EDIT, "\x82\xa0", 2);
  // Two commits come with an empty composition between them. The second is appended, 2 + 1 = 3
  // bytes, and neither the empty nor the new composition drops what is waiting.
  for (const PLTEvent* e : {&text, &end, &more, &edit}) IMEfilterMessage(this, e, &result);
  EXPECT_EQ(std::string(ImeCapture.result), "\x88\x9f" "b");
  EXPECT_EQ(ImeCapture.resultLength, 3u);
  EXPECT_EQ(segment(3), "\x82\xa0");  // the new composition is captured beside it
  // Whoever takes the commit has to clear both the text and its length; after that, the next event
  // drops the result bit from the mask too.
  ImeCapture.result[0] = 0;                 // a text box takes it in
  ImeCapture.resultLength = 0;
  IMEfilterMessage(this, &end, &result);
  EXPECT_EQ(ImeCapture.resultLength, 0u);
  EXPECT_EQ(ImeCapture.mask, 0u);
}

TEST_F(ImeTest, NotificationsAskForARedraw) {
  for (int32_t code : {1, 5, 13}) {
    ImeCapture.changed = 0;
    EXPECT_EQ(IMEonNotify(code), 1) << code;
    EXPECT_EQ(ImeCapture.changed, 1u);
  }
  ImeCapture.changed = 0;
  // A code outside the three above returns 0 and leaves changed alone, so it causes no redraw.
  EXPECT_EQ(IMEonNotify(6), 0);
  EXPECT_EQ(ImeCapture.changed, 0u);
}

}  // namespace

namespace {

// The whole engine: start-up forces the method off, so typed text is not delivered; once the policy opens it
// (the engine's text boxes do that), a composition reaches the capture through the window procedure.
TEST(ImeRunner, TextReachesTheCaptureOnlyWhenThePolicyOpensTheMethod) {
  MivoRunOptions o;
  o.ticks = 8;
  o.beforeTick = [](int tick) {
    // The hook runs before its tick, so an event pushed at 2 has been handled by the time tick 3
    // is checked.
    if (tick == 2 || tick == 6) {
      PLTEvent e{};
      e.type = PLT_EV_EDIT;
      e.a = 2;
      std::snprintf(e.text, sizeof e.text, "%s", tick == 2 ? "\x82\xa0" : "\x82\xa0\x82\xa2");
      PLTpushEvent(e);
    }
    // The first text was dropped, not queued: the mask is still empty. The policy is set here,
    // three ticks before the second event, so that the engine has applied it by then.
    if (tick == 3) {
      EXPECT_EQ(ImeCapture.mask, 0u);
      EXPECT_EQ(ImeCapture.open, 0u);
      ImePolicy[ImePolicyEnable] = ImePolicy[ImePolicyOpen] = 1;
    }
  };
  // The script loops on Wait 1, which keeps the engine running for all eight ticks.
  const MivoRun run = MivoRunHeadless(MivoTempGame(":Start\nWait 1\nJump \"Start\"\n"), o);
  EXPECT_EQ(run.ticks, 8);
  // The capture is global and outlives the run. It holds only the second text, with nothing of the
  // first in front of it.
  EXPECT_EQ(std::string(ImeCapture.segment[3]), "\x82\xa0\x82\xa2");
  EXPECT_EQ(ImeCapture.caret, 2);
  // There is no fixture here, so the test itself clears the state and the policies it changed.
  IMEreset();
}

}  // namespace

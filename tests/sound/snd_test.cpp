/*
 * Drives the sound commands and the functions under them, then checks the channel records,
 * registers and mixer state they leave. A name is resolved to a file by format and folder,
 * recorded on its channel, and then played from a slot or, for Ogg music, streamed. Results are
 * format numbers: 3 for a sound meant for a slot, 4 for streamed music, 0 when nothing playable is
 * found. The last two tests put the default hooks back and read real files.
 */
#include <cstring>

#include "ogg_util.h"
#include "files/fileio.h"
#include "script/command.h"
#include "script/interp.h"
#include "script/regs.h"
#include "sound/snd.h"
#include "support/wav_writer.h"

namespace {

// A tenth of a second by default.
std::vector<uint8_t> shortWav(uint32_t frames = 4410) {
  WavSpec w;
  w.rate = 44100;
  w.channels = 2;
  w.pcm = TSTpcmRamp(frames, 2, 16);
  return TSTwavFile(w);
}

std::vector<uint8_t> shortOgg(uint32_t frames = 4410) { return TSToggFile(TSTtone(frames, 2, 44100), 2, 44100); }

class SndTest : public sndtest::SoundTest {
 protected:
  // The sound state is reset on top of an open device, and the commands are bound last so that run
  // can find them by word.
  void SetUp() override {
    SoundTest::SetUp();
    SNDreset();
    SCRreset();
    SndHook = SndHooks{};
    SndHook.exists = sndtest::exists;
    SCRunbindAll();
    SNDbindCommands();
  }
  void TearDown() override {
    SNDreset();
    SndHook = SndHooks{};
    SoundTest::TearDown();
  }
  // Takes a script's route into a command: the text becomes an argument reader for the handler
  // bound to word, which must be one that SNDbindCommands registers.
  static void run(const char* word, const char* args) {
    ScrArgs a(args);
    SCRcmdHandler(SCRfindCommand(word))(a);
  }
  static bool playing(int ch) {
    uint32_t st = 0;
    return DSLgetStatus(ch, &st) && (st & 1);
  }
};

}  // namespace

TEST_F(SndTest, FindsTheBestFormatTheLevelAllows) {
  struct Case {
    const char* what;
    std::vector<const char*> files;
    const char* name;
    int32_t level;  // SE or voice level, by the name
    int32_t result;
    const char* recorded;
  } cases[] = {
      {"SE in the folder", {"Sound\\SEok.WAV"}, "SEok", 4, 3, "Sound\\SEok.WAV"},
      {"Ogg first", {"SEok.WAV", "SEok.ogg"}, "SEok", 4, 3, "SEok.ogg"},
      {"level 3 skips Ogg", {"SEok.WAV", "SEok.ogg"}, "SEok", 3, 3, "SEok.WAV"},
      {"voice only in Ogg at level 3", {"v001.ogg"}, "v001", 3, 0, ""},
      {"as written", {"a.b.WAV"}, "a.b.WAV", 4, 3, "a.b.WAV"},
      {"extension replaced", {"Sound\\x.ogg"}, "x.wav", 4, 3, "Sound\\x.ogg"},
      {"as written, no sound format", {"x.txt"}, "x.txt", 4, 0, ""},
      {"MID recorded, not played", {"m.MID"}, "m", 4, 0, "m."},
      {"nothing", {}, "nothing", 4, 0, ""},
  };
  for (const Case& c : cases) {
    // Starts each case from an empty file set and clean channels; otherwise the first case's
    // Sound\SEok.WAV would still be there for later ones.
    SetUp();
    for (const char* f : c.files) sndtest::addFile(f, std::strstr(f, ".ogg") ? shortOgg() : shortWav());
    SoundFormatLevel[SND_LEVEL_SE] = SoundFormatLevel[SND_LEVEL_VOICE] = c.level;
    // Marks the channel so that a failed lookup can be seen to leave it alone. The MID case also
    // returns 0 but does record a name, hence the test on recorded below.
    std::strcpy(PcmChannels[3].name, "before");
    PcmChannels[3].format = 3;
    int32_t got = SNDpcmPlay(c.name, 3, -1, -1, 100, 100);
    EXPECT_EQ(got, c.result) << c.what;
    if (c.recorded[0] || got) {
      EXPECT_STREQ(PcmChannels[3].name, c.recorded) << c.what;
    } else {
      EXPECT_STREQ(PcmChannels[3].name, "before") << c.what;  // not found: the channel is untouched
    }
    EXPECT_EQ(playing(3), got == 3) << c.what;
    EXPECT_EQ(OggChannelStream[3], nullptr) << c.what;  // a short Ogg sound leaves no stream open
  }
}

// At level 0 the file is found, 3 is returned and the format is recorded, but the slot gets no
// buffer.
TEST_F(SndTest, LevelZeroFindsButPlaysNothing) {
  sndtest::addFile("Sound\\SEok.WAV", shortWav());
  SoundFormatLevel[SND_LEVEL_SE] = 0;
  EXPECT_EQ(SNDpcmPlay("SEok", 3, -1, -1, 100, 100), 3);
  EXPECT_EQ(DSLSlotTable[3].buffer, -1);
  EXPECT_EQ(PcmChannels[3].format, 3);
}

TEST_F(SndTest, PlaysOnceOrLoopsAndStops) {
  sndtest::addFile("Sound\\SEok.WAV", shortWav(100));
  run("PcmPlay", "3, \"SEok\"");
  EXPECT_TRUE(playing(3));
  PLTaudioAdvance(200, 0);
  EXPECT_FALSE(playing(3));
  run("PcmPlay", "3, \"SEok\", 0");
  // Two full passes of the 100-frame sound, so the loop is still running with its cursor back at
  // 0.
  PLTaudioAdvance(200, 0);
  EXPECT_TRUE(playing(3));
  EXPECT_EQ(PcmChannels[3].args[3].loop, 0);
  run("PcmGetPos", "3, 100");
  EXPECT_EQ(RegArea[100], 0);  // 400 frames: twice round, back at the start
  run("PcmStop", "3");
  EXPECT_FALSE(playing(3));
  EXPECT_STREQ(PcmChannels[3].name, "");
  run("PcmGetPos", "3, 100");
  EXPECT_EQ(RegArea[100], -1);
  // Channels run from 0 to 31; 40 is dropped, not clamped to the last one.
  run("PcmPlay", "40, \"SEok\"");  // no such channel: nothing
  EXPECT_EQ(PcmChannels[31].format, 0);
}

TEST_F(SndTest, VolumesFollowTheRecordAndTheMasters) {
  sndtest::addFile("SEa.WAV", shortWav());
  sndtest::addFile("v1.WAV", shortWav());
  SNDpcmPlay("SEa", 1, 0, -1, 80, 60);
  SNDpcmPlay("v1", 0, 0, -1, 100, 100);
  // Bit 0 makes the values percentages of the recorded volume and the top bit stores the result:
  // 80 and 60 at 50 give 40 and 30. Without the top bit the record stays at 40 instead of falling
  // to 20.
  SNDpcmSetVolume(1, 50, 50, 0x80000001);
  EXPECT_EQ(PcmChannels[1].args[3].left, 40);
  EXPECT_EQ(PcmChannels[1].args[3].right, 30);
  SNDpcmSetVolume(1, 50, 50, 1);  // relative without storing
  EXPECT_EQ(PcmChannels[1].args[3].left, 40);
  // A master change re-applies its channels: with no BGM, channel 0 counts as a voice channel.
  auto loudness = [] {
    PLTaudioClearMixed();
    PLTaudioAdvance(4);
    int sum = 0;
    for (int16_t v : PLTaudioMixed()) sum += v < 0 ? -v : v;
    return sum;
  };
  run("SeMVol", "0, 0");
  EXPECT_GT(loudness(), 0);  // the voice on channel 0 still sounds
  run("VoiceMVol", "0, 0");
  EXPECT_EQ(loudness(), 0);
  EXPECT_EQ(SoundMasterVolume[SND_MASTER_SE], 0);
  EXPECT_EQ(SoundMasterVolume[SND_MASTER_VOICE + 1], 0);
}

TEST_F(SndTest, MusicKeepsPlayingWhenAskedAgainAndStopsEverywhere) {
  sndtest::addFile("Sound\\bgm01.WAV", shortWav(44100));
  EXPECT_EQ(SNDbgmPlay("bgm01", 2, 0, -1, 100, 100), 3);
  EXPECT_STREQ(BgmState.name, "Sound\\bgm01.WAV");
  PLTaudioAdvance(1000, 0);
  // Asking for the music already playing updates its arguments but leaves the cursor alone; a
  // restart would put the position back near 0.
  EXPECT_EQ(SNDbgmPlay("bgm01", 2, 0, -1, 70, 70), 3);
  EXPECT_GE(DSLgetPosition(2), 1000);  // not restarted
  EXPECT_EQ(BgmState.args[3].left, 70);  // the new arguments are recorded
  run("MGetPos", "2, 5");
  EXPECT_GE(RegArea[5], 1000);
  // PcmStop -1 stops the BGM through the music path.
  run("PcmStop", "-1");
  EXPECT_FALSE(playing(2));
  EXPECT_STREQ(BgmState.name, "");
  EXPECT_EQ(BgmState.format, 0);
}

TEST_F(SndTest, OggMusicStreamsAndLoadingOverItStopsTheStreamFirst) {
  sndtest::addFile("Sound\\bgm02.ogg", shortOgg(44100 * 4));
  sndtest::addFile("SEx.WAV", shortWav());
  run("MLoad", "5, \"bgm02\"");
  ASSERT_EQ(BgmState.format, 4);
  // The defaults settle like other negative values: the start at -1, the end at the full length of
  // 176400 frames.
  EXPECT_EQ(OggChannelStream[5]->loopStart(), -1);  // -2 and -2 when not given
  EXPECT_EQ(OggChannelStream[5]->loopEnd(), 44100 * 4);
  run("MLPlay", "5, \"bgm02\", 0, -1, 100, 100");
  ASSERT_TRUE(OGGisStreaming(5));
  // A sound loaded onto the music's channel must not replace the buffer under the decoder.
  EXPECT_EQ(SNDpcmPlay("SEx", 5, -1, -1, 100, 100), 3);
  EXPECT_FALSE(OGGisStreaming(5));
  EXPECT_TRUE(playing(5));
  run("MStop", "5");
  EXPECT_EQ(BgmState.format, 0);
}

TEST_F(SndTest, FormatLevelsAreExchangedThroughRegisters) {
  run("Config", "0, 10, 11, 12, 13");
  EXPECT_EQ(RegArea[11], 4);
  EXPECT_EQ(RegArea[12], 4);
  EXPECT_EQ(RegArea[13], 4);
  sndtest::addFile("SEpage.WAV", shortWav(100));
  // The text takes registers 1850 to 1853 and the channel follows in 1854, which is why the sound
  // turns up on channel 9.
  SCRputRegText(1850, 4, "SEpage", 6);
  RegArea[1854] = 9;
  RegArea[1855] = -1;
  RegArea[1857] = RegArea[1858] = 100;
  RegArea[12] = 3;
  run("Config", "1, 10, 11, 12, 13");
  EXPECT_EQ(SoundFormatLevel[SND_LEVEL_SE], 3);
  EXPECT_STREQ(PcmChannels[9].name, "SEpage.WAV");  // the page's sound effect plays again
  EXPECT_TRUE(playing(9));
}

TEST_F(SndTest, SystemVoices) {
  sndtest::addFile("sv1.WAV", shortWav());
  sndtest::addFile("sv2.WAV", shortWav());
  // The fourth value is the entry's weight in the draw. With sv1 at 0 nothing can be drawn; once
  // sv2 has 5 it is the only candidate, so the result is fixed at 2.
  run("SysVoice", "1, 3, 1, 0, 1, \"sv1\"");
  run("SysVoice", "16, 7, 3, -1, 20");
  EXPECT_EQ(RegArea[20], 0);  // every weight 0: nothing eligible
  run("SysVoice", "1, 3, 2, 5, 1, \"sv2\"");
  run("SysVoice", "16, 7, 3, -1, 20");
  EXPECT_EQ(RegArea[20], 2);
  run("SysVoice", "17, 21, 0");
  EXPECT_EQ(RegArea[21], 1);
  EXPECT_EQ(SNDsysVoicePlay(7, 3, -2), 2);
  EXPECT_EQ(SNDsysVoicePlay(7, 9, -3), 0);  // the last index overall names an empty entry of group 9
  EXPECT_EQ(SNDsysVoicePlay(7, 0, 1), 0);
  EXPECT_EQ(SNDsysVoicePlay(7, 256, 1), 0);
  EXPECT_EQ(SNDsysVoicePlay(7, 3, 16), 0);  // past the group's 16 entries
  EXPECT_EQ(SNDsysVoicePlay(7, 255, 1000), 0);
  run("SysVoice", "0");
  EXPECT_EQ(SysVoiceTable[3][2].weight, 0);
}

TEST_F(SndTest, InterfaceSoundsAndReplayGuard) {
  sndtest::addFile("Sound\\SEok.WAV", shortWav());
  sndtest::addFile("Sound\\SEcmove.WAV", shortWav());
  EXPECT_EQ(SNDpcmLoad("SEcmove", 31), 3);
  EXPECT_FALSE(playing(31));
  EXPECT_EQ(SNDplayInterfaceSound(SND_UI_MOVE), 3);
  EXPECT_TRUE(playing(31));
  EXPECT_EQ(SNDplayInterfaceSound(SND_UI_OK), 3);
  EXPECT_TRUE(playing(30));
  EXPECT_EQ(SNDplayInterfaceSound(SND_UI_CANCEL), 0);  // no such file
  // While a back-log page replays in the running task, commands read their arguments and do nothing.
  Cell task{};
  ScrCurTask = ReplayTask = &task;
  // The guard is set up with both the mode bit and a running task that is the replaying one; once
  // these are undone the same PcmStop works again.
  EngineMode |= ENG_REPLAY;
  run("PcmStop", "31");
  EXPECT_TRUE(playing(31));
  EngineMode &= ~ENG_REPLAY;
  // The task lives on this stack frame, so the globals must let go of it before the test returns.
  ScrCurTask = ReplayTask = nullptr;
  run("PcmStop", "31");
  EXPECT_FALSE(playing(31));
}

TEST_F(SndTest, VoiceRecords) {
  run("VoiceInit", "\"a\", \"b\", 10, 11, 12, 13");
  EXPECT_EQ(VoiceConfig.cells[3], 13);
  EXPECT_STREQ(VoiceConfig.text[1], "b");
  run("VoiceChrSet", "5, 1, 2, \"n0\", \"n1\", \"n2\", \"n3\", \"n4\", \"n5\", \"n6\", \"n7\"");
  EXPECT_STREQ(VoiceCharTable[5].strings[7], "n7");
  EXPECT_EQ(VoiceCharTable[5].numbers[1], 2);
  // Character numbers stop at 127, so this record is dropped. Reading it, or string 8 of a valid
  // one, gives an empty string.
  run("VoiceChrSet", "128, 1, 2, \"x\"");
  EXPECT_STREQ(SNDvoiceCharString(5, 3), "n3");
  EXPECT_STREQ(SNDvoiceCharString(128, 0), "");
  EXPECT_STREQ(SNDvoiceCharString(5, 8), "");
  EXPECT_EQ(SNDvoiceCharNumber(5, 0), 1);
  EXPECT_EQ(SNDvoiceCharNumber(-1, 0), 0);
  // Only slot 2 maps to a channel, 4, where v9 plays. Asking for -1 covers all slots and finds it,
  // while slots 1 and 7 have no channel.
  SndHook.voiceWaitOn = [] { return 1; };
  SndHook.voiceSlotChannel = [](int32_t s) { return s == 2 ? 4 : -1; };
  sndtest::addFile("v9.WAV", shortWav());
  SNDpcmPlay("v9", 4, -1, -1, 100, 100);
  EXPECT_EQ(SNDvoiceIsPlaying(-1), 1);
  EXPECT_EQ(SNDvoiceIsPlaying(1), 0);
  EXPECT_EQ(SNDvoiceIsPlaying(7), 0);
}

TEST_F(SndTest, LoadsThroughTheFileLayerByDefault) {
  std::string dir = sndtest::tempPath("game");
  std::string mk = "rm -rf " + dir + " && mkdir -p " + dir + "/Sound";
  ASSERT_EQ(std::system(mk.c_str()), 0);
  std::vector<uint8_t> wav = shortWav();
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded. It is written as SEok.wav but found as SEok.WAV, so the file layer has to match
  // without regard to case.
  std::ofstream(dir + "/Sound/SEok.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
  std::vector<uint8_t> ogg = shortOgg();
  std::ofstream(dir + "/Sound/bgm.ogg", std::ios::binary)
      .write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
  FILreset();
  FILsetProgramDir(dir.c_str());
  // Empty hook sets fall back to the file layer; the next SetUp installs the in-memory loaders
  // again.
  SndHook = SndHooks{};
  OggHost = OggHostHooks{};
  DSLload = FILloadWhole;
  EXPECT_EQ(SNDpcmPlay("SEok", 3, -1, -1, 100, 100), 3);
  EXPECT_STREQ(PcmChannels[3].name, "Sound\\SEok.WAV");
  EXPECT_TRUE(playing(3));
  // Even a tenth of a second of Ogg music is format 4, whereas a sound effect of that length is
  // decoded into its slot and gives 3.
  EXPECT_EQ(SNDbgmLoad("bgm", 4), 4);
  EXPECT_STREQ(BgmState.name, "Sound\\bgm.ogg");
  FILreset();
  std::system(("rm -rf " + dir).c_str());
}

TEST_F(SndTest, TheDemoSoundsPlay) {
  FILreset();
  FILsetProgramDir(MIVO_SOURCE_DIR "/demo");
  SndHook = SndHooks{};
  OggHost = OggHostHooks{};
  DSLload = FILloadWhole;
  EXPECT_EQ(SNDbgmPlay("bgm01", 0, 0, -1, 80, 80), 4);
  EXPECT_TRUE(OGGisStreaming(0));
  // Each sound replaces the previous one on channel 5 while the music has channel 0 to itself;
  // stopping the music returns its format, 4.
  for (const char* se : {"SEclick", "SEok", "SEcancel", "SEcmove", "voice01"})
    EXPECT_EQ(SNDpcmPlay(se, 5, -1, -1, 100, 100), 3) << se;
  EXPECT_EQ(SNDbgmStop(0), 4);
  FILreset();
}

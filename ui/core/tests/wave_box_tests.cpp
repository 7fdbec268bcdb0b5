// The sound player over the recording sink: loading and the refused forms,
// channels in use at once, delays on the clock, and the WAV-file sink.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/text/unicode.h"
#include "platform/wave/wave_out.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_bytes.h"
#include "ui/core/wave_box.h"
#include "ui/core/tests/cstring_text.h"

namespace {

using delvo_test::wav_bytes;
using delvo_test::wav_form;

// Each test gets its own recording sink in place of a sound device and a clock that moves only
// when the test advances it, so start times can be checked to the millisecond.
class Sounds : public ::testing::Test {
 protected:
  void SetUp() override { plat_wave_set_sink(sink); }
  void TearDown() override { plat_wave_set_sink(nullptr); }
  CString file(const std::string& name, const std::string& bytes) {
    dir.write(name, bytes);
    return cs(dir.file(name));
  }

  delvo_test::temp_dir dir;
  delvo_test::scoped_manual_clock clock;
  std::shared_ptr<plat_wave_recording_sink> sink = std::make_shared<plat_wave_recording_sink>();
};

TEST_F(Sounds, LoadsOncePerNameAndRefusesWhatIsNotPlainPcm) {
  CWaveBox box;
  const CString path = file("beep.wav", wav_bytes(std::string(800, '\x40')));
  EXPECT_EQ(box.LoadWave(path, u"Beep.wav", 0), 0);
  // With the file gone, the second load can give 0 only from the sound already held.
  std::filesystem::remove(dir.file("beep.wav"));
  EXPECT_EQ(box.LoadWave(path, u"BEEP.WAV", 0), 0) << "a known name is not read again";
  EXPECT_EQ(box.FindWave(u"beep.WAV"), 0);
  EXPECT_EQ(box.FindWave(u"other.wav"), -1);

  struct refused {
    const char* what;
    std::string bytes;
  };
  wav_form extensible;
  extensible.fmt_length = 40;
  wav_form floats;
  floats.tag = 3;
  // A plain PCM header takes 44 bytes, so 43 is one short, and an empty sample string leaves a
  // header with nothing to play.
  const refused cases[] = {
      {"extensible format chunk", wav_bytes("abcd", extensible)},
      {"float samples", wav_bytes("abcd", floats)},
      {"not RIFF", "RIFX" + wav_bytes("abcd").substr(4)},
      {"shorter than a header", wav_bytes("abcd").substr(0, 43)},
      {"header without samples", wav_bytes("")},
  };
  // The file name is reused, but each case has its own sound name, so no answer can come from a
  // name already held.
  for (const auto& c : cases)
    EXPECT_EQ(box.LoadWave(file("bad.wav", c.bytes), cs(c.what), 0), -1) << c.what;
  EXPECT_EQ(box.LoadWave(cs(dir.file("missing.wav")), u"missing", 0), -1);
  EXPECT_EQ(box.GetSoundCount(), 1) << "a refused sound uses no slot";
}

TEST_F(Sounds, AHeaderClaimingMoreThanTheFileHoldsKeepsWhatIsThere) {
  CWaveBox box;
  wav_form lying;
  // The header claims 0x7FFFFFF0 bytes and 100 follow, so the length has to come down to what the
  // file holds.
  lying.claimed = 0x7FFFFFF0;
  const int sound = box.LoadWave(file("lie.wav", wav_bytes(std::string(100, '\x11'), lying)), u"lie", 0);
  ASSERT_EQ(sound, 0);
  wav_form listed;
  listed.data_id = "LIST";  // no data chunk where expected: RIFF length + 16
  ASSERT_EQ(box.LoadWave(file("list.wav", wav_bytes(std::string(60, '\x22'), listed)), u"list", 0), 1);
  EXPECT_EQ(box.QueuePlay(0, 0xFFFFFFFF, 0), 1);
  EXPECT_EQ(box.QueuePlay(1, 0xFFFFFFFF, 0), 1);
  // The worker starts queued sounds, so the records are read only after its pass.
  box.WaitForWorkerPass();
  const auto played = sink->records();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].bytes, std::vector<uint8_t>(100, 0x11));
  EXPECT_EQ(played[1].bytes, std::vector<uint8_t>(60, 0x22));
}

TEST_F(Sounds, WithoutAnOutputDeviceNothingLoads) {
  plat_wave_set_sink(nullptr);
  delvo_test::scoped_env no_files("DELVO_WAVE_DIR", std::nullopt);
  CWaveBox box;
  EXPECT_EQ(box.LoadWave(file("beep.wav", wav_bytes("abcd")), u"beep", 0), -1);
}

TEST_F(Sounds, ThirtyPlayAtOnceAndTheThirtyFirstIsDropped) {
  CWaveBox box;
  const CString path = file("tone.wav", wav_bytes(std::string(8000, '\x30')));
  // The names differ because a known name would give back its old slot. Sounds 0 to 30 are queued
  // now and 31 is kept for later.
  for (int i = 0; i < 32; ++i) ASSERT_EQ(box.LoadWave(path, cs("tone" + std::to_string(i)), 0), i);
  // QueuePlay accepts all 31 requests with 1; the limit of 30 shows only after the worker's pass,
  // where one request leaves no record.
  for (int i = 0; i < 31; ++i) ASSERT_EQ(box.QueuePlay(i, 0xFFFFFFFF, 0), 1);
  box.WaitForWorkerPass();
  auto played = sink->records();
  ASSERT_EQ(played.size(), 30u);
  std::set<DWORD_PTR> channels;
  std::set<HWAVEOUT> devices;
  for (const auto& r : played) {
    channels.insert(r.user);
    devices.insert(r.device);
  }
  EXPECT_EQ(channels.size(), 30u);
  EXPECT_EQ(devices.size(), 30u);

  // Once they have ended, the channels take new sounds on the open devices.
  clock.clock().advance(1000);
  // The 30 sounds started at the same clock time, so 1000 ms later they end together and free
  // their channels.
  EXPECT_EQ(sink->finish_due(), 30);
  ASSERT_EQ(box.QueuePlay(31, 0x80008000, 0), 1);
  box.WaitForWorkerPass();
  played = sink->records();
  ASSERT_EQ(played.size(), 31u);
  // The user value tells the channels apart: channel 0 is taken again, on a device from the
  // earlier set and with the new volume.
  EXPECT_EQ(played.back().user, 0u);
  EXPECT_TRUE(devices.count(played.back().device));
  EXPECT_EQ(played.back().volume, 0x80008000u);
}

TEST_F(Sounds, ADelayedSoundStartsWhenTheClockReachesIt) {
  CWaveBox box;
  ASSERT_EQ(box.LoadWave(file("beep.wav", wav_bytes("abcd")), u"beep", 0), 0);
  clock.clock().advance(1000);
  EXPECT_EQ(box.QueuePlay(0, 0xFFFFFFFF, 500), 1);
  EXPECT_EQ(box.QueuePlay(0, 0xFFFFFFFF, 500), 0) << "the same request waits once";
  EXPECT_EQ(box.QueuePlay(7, 0xFFFFFFFF, 0), -1);
  // Queued at 1000 with a delay of 500, the sound is due at 1500: at 1499 nothing plays, and one
  // more millisecond starts it.
  clock.clock().advance(499);
  box.WaitForWorkerPass();
  EXPECT_TRUE(sink->records().empty());
  clock.clock().advance(1);
  box.WaitForWorkerPass();
  const auto played = sink->records();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].started_ms, 1500u);
}

TEST_F(Sounds, FormatsAreSharedAndAThirtyFirstIsRefused) {
  CWaveBox box;
  for (uint32_t i = 0; i < 30; ++i) {
    wav_form f;
    f.rate = 8000 + i;
    ASSERT_EQ(box.LoadWave(file("f.wav", wav_bytes("abcd", f)), cs("f" + std::to_string(i)), 0), int(i));
  }
  // The default form has the rate 8000 of the first sound, so no new format is needed and the
  // sound takes slot 30.
  EXPECT_EQ(box.LoadWave(file("same.wav", wav_bytes("efgh")), u"same rate as the first", 0), 30);
  wav_form extra;
  extra.rate = 44100;
  // The limit met here is on formats, not sounds: 44100 would be the thirty-first format, while 32
  // sounds load in the test of thirty channels.
  EXPECT_EQ(box.LoadWave(file("new.wav", wav_bytes("abcd", extra)), u"a new format", 0), -1);
}

TEST(SoundFiles, TheFileSinkWritesWavFilesThePlayerReadsAgain) {
  delvo_test::temp_dir dir;
  auto files = std::make_shared<plat_wave_file_sink>(dir.path());
  plat_wave_set_sink(files);
  {
    // The inner block ends the box before the sink is taken away.
    CWaveBox box;
    dir.write("in.wav", wav_bytes("samples!"));
    ASSERT_EQ(box.LoadWave(cs(dir.file("in.wav")), u"in", 0), 0);
    ASSERT_EQ(box.QueuePlay(0, 0xFFFFFFFF, 0), 1);
    box.WaitForWorkerPass();
    EXPECT_EQ(files->written(), 1);
    // Loading the written file back shows that its header has the plain form the player accepts.
    EXPECT_EQ(box.LoadWave(cs(dir.file("sound-001.wav")), u"again", 0), 1);
  }
  plat_wave_set_sink(nullptr);
  EXPECT_EQ(dir.read("sound-001.wav"), wav_bytes("samples!"));
}

}  // namespace

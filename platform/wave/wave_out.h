#pragma once
// Waveform output in place of the system's wave-out devices. Nothing here
// makes a sound: every device writes into a sink, which decides when a
// buffer has finished. The recording sink (tests) notes which buffer started
// on which device and when, on the layer's clock; the WAV-file sink
// (command-line runs) writes each buffer into a WAV file of its own. With no
// sink there is no device: waveOutGetNumDevs answers 0 and every open fails.
//
// A buffer that finishes is marked WHDR_DONE and reported to the device's
// callback (WOM_DONE) on the thread that finished it, with no lock of this
// layer held, so the callback may unprepare the header and write again.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/types.h"

using MMRESULT = UINT;
struct plat_wave_device;
using HWAVEOUT = plat_wave_device*;

#pragma pack(push, 1)
// 18 bytes, as the header of a WAV file's format chunk plus the extra size.
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

struct WAVEHDR {
  char* lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};

using plat_wave_callback = void (*)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                    DWORD_PTR param2);

constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;
constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;
constexpr UINT WOM_OPEN = 0x3BB;
constexpr UINT WOM_CLOSE = 0x3BC;
constexpr UINT WOM_DONE = 0x3BD;
constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_INQUEUE = 0x10;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

UINT waveOutGetNumDevs();
// Only WAVE_MAPPER and device 0 exist; only PCM of 1 or 2 channels and 8 or
// 16 bits with a consistent block alignment opens (WAVERR_BADFORMAT).
MMRESULT waveOutOpen(HWAVEOUT* device, UINT device_id, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutClose(HWAVEOUT device);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size);
// Finishes every waiting buffer of the device at once.
MMRESULT waveOutReset(HWAVEOUT device);
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);
MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume);

// What a sink is told of one buffer.
struct plat_wave_play {
  HWAVEOUT device = nullptr;
  WAVEHDR* header = nullptr;
  WAVEFORMATEX format{};
  DWORD volume = 0xFFFFFFFF;
};

class plat_wave_sink {
 public:
  virtual ~plat_wave_sink() = default;
  // A buffer was written. The sink finishes it now or later with
  // plat_wave_finish (never twice).
  virtual void start(const plat_wave_play& play) = 0;
};

// Installs the sink (null: none, unless DELVO_WAVE_DIR names a folder, which
// gives a WAV-file sink there).
void plat_wave_set_sink(std::shared_ptr<plat_wave_sink> sink);
std::shared_ptr<plat_wave_sink> plat_wave_get_sink();
// Finishes a buffer the sink was given; false when it is no longer waiting
// (reset, or finished before).
bool plat_wave_finish(HWAVEOUT device, WAVEHDR* header);

// The tests' sink: every start is kept. A buffer plays for its length at its
// byte rate on the layer's clock; finish_due finishes those whose time is
// up, finish_all every one.
class plat_wave_recording_sink : public plat_wave_sink {
 public:
  struct record {
    HWAVEOUT device = nullptr;
    WAVEHDR* header = nullptr;
    DWORD_PTR user = 0;  // the header's user value (a caller's channel number)
    WAVEFORMATEX format{};
    DWORD volume = 0;
    std::vector<uint8_t> bytes;
    uint64_t started_ms = 0;
    uint64_t ends_ms = 0;
    bool finished = false;
  };
  void start(const plat_wave_play& play) override;
  // Copies of the records, oldest first.
  std::vector<record> records() const;
  size_t playing() const;
  int finish_due();
  int finish_all();
  // Waits (real time, at most `timeout_ms`) until `count` buffers have
  // started; false on time-out. For callers whose writes come from a worker.
  bool wait_for_starts(size_t count, unsigned timeout_ms) const;

 private:
  int finish_where(bool only_due);
  mutable std::mutex mutex_;
  mutable std::condition_variable started_;
  std::vector<record> records_;
};

// Command-line runs: each buffer becomes folder/sound-NNN.wav (numbered from
// 1 in the order written) and finishes at once.
class plat_wave_file_sink : public plat_wave_sink {
 public:
  explicit plat_wave_file_sink(std::string native_folder);
  void start(const plat_wave_play& play) override;
  int written() const;

 private:
  std::string folder_;
  int count_ = 0;
};

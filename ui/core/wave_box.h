#pragma once
// CWaveBox: Delvo's sound player. Short PCM WAV sounds are loaded once (from
// the project's package or folders) and kept for the life of the library;
// queued requests are played by a worker thread when they fall due, each on
// one of 30 output channels, several at once. Channels stay open between
// sounds and are reused when their format matches.
//
// Threads: loading, queueing and destruction on the user-interface thread;
// the worker takes due requests and starts them; the device's callback
// frees channels. The queue is guarded by a lock, the channels' busy flags
// are atomic, everything else of a channel is the worker's.
#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <vector>

#include "platform/framework/afx.h"
#include "platform/wave/wave_out.h"
#include "platform/win32/thread.h"

struct WAVE_QUEUE {
  int nSound = 0;
  DWORD dwVolume = 0xFFFFFFFF;  // low word left, high word right; 0xFFFF full
  DWORD dwDue = 0;              // tick count when it falls due
};

class CWaveBox {
 public:
  static constexpr int MAX_SOUNDS = 99;
  static constexpr int MAX_CHANNELS = 30;
  static constexpr int MAX_FORMATS = 30;
  static constexpr DWORD JOIN_MS = 5000;

  CWaveBox();
  virtual ~CWaveBox();
  CWaveBox(const CWaveBox&) = delete;
  CWaveBox& operator=(const CWaveBox&) = delete;

  // The sound of that name (case ignored), or -1.
  int FindWave(const CString& name) const;
  // Loads a PCM WAV file (from the package search path when `from_package`
  // is not 0) under `name`; its index, or -1: bank full, no output device,
  // no file, a header that is not plain 16-byte PCM, no sample bytes, or a
  // 31st distinct format. The sample length is what the header claims, but
  // never more than the file holds.
  int LoadWave(const CString& path, const CString& name, int from_package);
  // 1 queued; 0 when the same sound, volume and due time already wait; -1
  // for a sound that is not loaded.
  int QueuePlay(int sound, DWORD volume, DWORD delay_ms);
  // Starts a sound on a free channel: 1, or 0 when none could take it.
  int PlayNow(int sound, DWORD volume);
  // The number of an identical format record (all 18 bytes), else a new
  // slot's; -1 when the table is full.
  int AddFormat(const WAVEFORMATEX& format);

  int GetSoundCount() const { return int(m_sounds.size()); }
  const CString& GetSoundName(int index) const { return m_sounds[size_t(index)].name; }
  // Returns once the worker has looked at the queue after this call (tests
  // move the clock, then let the worker see it).
  void WaitForWorkerPass();

 private:
  struct channel {
    HWAVEOUT device = nullptr;
    std::atomic<int> busy{0};
    WAVEHDR header{};
    int format = -1;
  };
  struct sound {
    std::vector<char> data;  // zeroed before the file fills it
    int format = -1;
    CString name;
  };

  static DWORD ThreadEntry(LPVOID self);
  static void DeviceCallback(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);
  void Worker();
  bool OpenChannel(int index, int format);
  void CloseChannel(int index);

  channel m_channels[MAX_CHANNELS];
  std::vector<sound> m_sounds;
  std::vector<WAVEFORMATEX> m_formats;

  CRITICAL_SECTION m_lock{};
  std::list<WAVE_QUEUE> m_queue;
  HANDLE m_wake = nullptr;
  HANDLE m_worker = nullptr;
  std::atomic<int> m_running{1};

  // Worker passes, for WaitForWorkerPass.
  std::mutex m_passMutex;
  std::condition_variable m_passDone;
  uint64_t m_passAsked = 0;
  uint64_t m_passSeen = 0;
};

// The library's one sound player: made by the application object at
// start-up (or by the first sound asked for), ended at shutdown, when its
// worker is joined within JOIN_MS.
CWaveBox* DelvoSoundPlayer();
void DelvoReleaseSoundPlayer();

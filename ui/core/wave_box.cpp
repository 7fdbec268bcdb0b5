/*
 * Holds PCM WAV samples in memory and plays them through waveOut from a background thread.
 * LoadWave checks the header, stores the samples and returns the index that QueuePlay needs.
 * QueuePlay adds a request with its due tick under m_lock and sets the wake event; Worker removes
 * due requests and passes them to PlayNow, which picks a channel. The device callback clears that
 * channel's busy flag when the sound ends. A separate mutex with two counters lets
 * WaitForWorkerPass wait for a scan of the queue.
 */
#include "ui/core/wave_box.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/time/clock.h"
#include "platform/win32/file_handles.h"
#include "ui/core/physfs_layer.h"

namespace {

constexpr size_t HEADER_BYTES = 44;
constexpr DWORD READ_PIECE = 32768;

// WAV numbers are little-endian, so they are built byte by byte: 44 AC 00 00 gives 0xAC44, which
// is 44100.
uint32_t u32_at(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t u16_at(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// One open sound file, from disk or from the package search path.
class wave_source {
 public:
  wave_source(const CString& path, bool from_package) {
    if (from_package) {
      m_package = UCODE_PHYSFS_openRead(path);
      // A negative length counts as 0; LoadWave then finds no sample bytes and refuses the file.
      if (m_package) m_size = uint64_t(std::max<int64_t>(0, UCODE_PHYSFS_fileLength(m_package)));
    } else {
      m_file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      // CreateFileW reports failure with INVALID_HANDLE_VALUE, which is not null. It is turned
      // into null because is_open and the destructor test only for that.
      if (m_file == INVALID_HANDLE_VALUE) {
        m_file = nullptr;
      } else {
        DWORD high = 0;
        const DWORD low = GetFileSize(m_file, &high);
        m_size = uint64_t(high) << 32 | low;
      }
    }
  }
  ~wave_source() {
    if (m_package) UCODE_PHYSFS_close(m_package);
    if (m_file) CloseHandle(m_file);
  }
  bool is_open() const { return m_package || m_file; }
  uint64_t size() const { return m_size; }
  // Bytes read (0 at the end or on failure).
  DWORD read(void* buffer, DWORD count) {
    if (m_package) {
      const int64_t n = UCODE_PHYSFS_read(m_package, buffer, 1, count);
      return n > 0 ? DWORD(n) : 0;
    }
    DWORD n = 0;
    return ReadFile(m_file, buffer, count, &n, nullptr) ? n : 0;
  }

 private:
  PHYSFS_File* m_package = nullptr;
  HANDLE m_file = nullptr;
  uint64_t m_size = 0;
};

// Signed distance from `now` to `due` on the wrapping 32-bit tick count.
int32_t ticks_until(DWORD due, DWORD now) { return int32_t(due - now); }

}  // namespace

CWaveBox::CWaveBox() {
  InitializeCriticalSection(&m_lock);
  m_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_worker = CreateThread(nullptr, 0, &CWaveBox::ThreadEntry, this, 0, nullptr);
}

CWaveBox::~CWaveBox() {
  // The flag must fall before the event is set: a worker woken earlier would still see 1 and could
  // go back to an endless wait.
  m_running.store(0);
  SetEvent(m_wake);
  bool joined = true;
  if (m_worker) {
    // The worker waits only on the wake event, so it ends at once; should it
    // not, its data is left alive rather than freed under it.
    joined = WaitForSingleObject(m_worker, JOIN_MS) == WAIT_OBJECT_0;
    CloseHandle(m_worker);
  }
  if (!joined) return;
  // The worker has ended, so its channels may be touched here. Closing them stops sounds still
  // playing before their sample buffers are destroyed.
  for (int i = 0; i < MAX_CHANNELS; ++i) CloseChannel(i);
  CloseHandle(m_wake);
  DeleteCriticalSection(&m_lock);
}

int CWaveBox::FindWave(const CString& name) const {
  for (size_t i = 0; i < m_sounds.size(); ++i)
    if (m_sounds[i].name.CompareNoCase(name) == 0) return int(i);
  return -1;
}

// Equal formats share one index, so PlayNow can match a channel to a sound by comparing two
// integers.
int CWaveBox::AddFormat(const WAVEFORMATEX& format) {
  for (size_t i = 0; i < m_formats.size(); ++i)
    if (std::memcmp(&m_formats[i], &format, sizeof format) == 0) return int(i);
  if (int(m_formats.size()) >= MAX_FORMATS) return -1;
  m_formats.push_back(format);
  return int(m_formats.size()) - 1;
}

int CWaveBox::LoadWave(const CString& path, const CString& name, int from_package) {
  // A name already in the bank wins without its file being opened, even if `path` differs from the
  // one first loaded.
  const int known = FindWave(name);
  if (known >= 0) return known;
  if (int(m_sounds.size()) >= MAX_SOUNDS || waveOutGetNumDevs() == 0) return -1;
  wave_source file(path, from_package != 0);
  if (!file.is_open()) return -1;
  uint8_t head[HEADER_BYTES];
  DWORD got = 0;
  // A read may return fewer bytes than asked for, so this goes on until all 44 are in; a shorter
  // file fails.
  while (got < HEADER_BYTES) {
    const DWORD n = file.read(head + got, DWORD(HEADER_BYTES - got));
    if (n == 0) return -1;
    got += n;
  }
  // A format chunk of exactly 16 bytes puts the fields read below at fixed offsets and the next
  // chunk at 12 + 8 + 16 = 36.
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVEfmt", 7) != 0 || u32_at(head + 16) != 16 ||
      u16_at(head + 20) != WAVE_FORMAT_PCM)
    return -1;
  // Without "data" at 36 the length comes from the RIFF size and is usually cut by the next step:
  // a 1044-byte file with RIFF size 1036 gives 1052, cut to 1000.
  uint64_t length = std::memcmp(head + 36, "data", 4) == 0 ? u32_at(head + 40) : uint64_t(u32_at(head + 4)) + 16;
  // A header may claim more than the file holds: only what is there is kept.
  length = std::min<uint64_t>(length, file.size() > HEADER_BYTES ? file.size() - HEADER_BYTES : 0);
  if (length == 0) return -1;

  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = u16_at(head + 22);
  format.nSamplesPerSec = u32_at(head + 24);
  format.nAvgBytesPerSec = u32_at(head + 28);
  format.nBlockAlign = u16_at(head + 32);
  format.wBitsPerSample = u16_at(head + 34);
  format.cbSize = 0;

  sound s;
  try {
    s.data.assign(size_t(length), 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  s.format = AddFormat(format);
  if (s.format < 0) return -1;
  for (uint64_t at = 0; at < length;) {
    const DWORD n = file.read(s.data.data() + at, DWORD(std::min<uint64_t>(READ_PIECE, length - at)));
    // A file that ends early is still kept; the rest of its buffer stays zero.
    if (n == 0) break;
    at += n;
  }
  s.name = name;
  m_sounds.push_back(std::move(s));
  return int(m_sounds.size()) - 1;
}

int CWaveBox::QueuePlay(int sound, DWORD volume, DWORD delay_ms) {
  if (sound < 0 || sound >= GetSoundCount()) return -1;
  // The sum may wrap, which ticks_until allows for: 0xFFFFFFF0 plus 32 gives 0x10, still 32 ticks
  // ahead. A delay must stay below 2^31 ms, or the request counts as due at once.
  const DWORD due = GetTickCount() + delay_ms;
  EnterCriticalSection(&m_lock);
  for (const WAVE_QUEUE& q : m_queue) {
    if (q.nSound == sound && q.dwVolume == volume && q.dwDue == due) {
      LeaveCriticalSection(&m_lock);
      return 0;
    }
  }
  m_queue.push_back(WAVE_QUEUE{sound, volume, due});
  LeaveCriticalSection(&m_lock);
  // Wakes the worker even if it is sleeping towards a later request, so that it works out its
  // timeout again.
  SetEvent(m_wake);
  return 1;
}

bool CWaveBox::OpenChannel(int index, int format) {
  channel& c = m_channels[index];
  CloseChannel(index);
  HWAVEOUT device = nullptr;
  if (waveOutOpen(&device, WAVE_MAPPER, &m_formats[size_t(format)], reinterpret_cast<DWORD_PTR>(&DeviceCallback),
                  reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
    return false;
  c.device = device;
  c.format = format;
  return true;
}

void CWaveBox::CloseChannel(int index) {
  channel& c = m_channels[index];
  if (!c.device) return;
  // The reset hands back buffers still playing; waveOutClose would fail while any were queued.
  waveOutReset(c.device);
  waveOutClose(c.device);
  c.device = nullptr;
  c.format = -1;
  c.busy.store(0);
}

int CWaveBox::PlayNow(int sound, DWORD volume) {
  if (sound < 0 || sound >= GetSoundCount()) return 0;
  const struct sound& s = m_sounds[size_t(sound)];
  int first_free = -1, taken = -1;
  // Takes the first idle channel that already has the format or that can be newly opened for it.
  // An idle channel open in another format is passed over, so the scan may open channel 1 and
  // leave channel 0 as it was.
  for (int i = 0; i < MAX_CHANNELS && taken < 0; ++i) {
    channel& c = m_channels[i];
    if (c.busy.load()) continue;
    if (first_free < 0) first_free = i;
    if (c.device && c.format == s.format)
      taken = i;
    else if (!c.device && OpenChannel(i, s.format))
      taken = i;
  }
  // Nothing fitted, so the first idle channel is reopened in this format. If that fails too, the
  // result is 0 and Worker, which has already removed the request, does not retry it.
  if (taken < 0) {
    if (first_free < 0 || !OpenChannel(first_free, s.format)) return 0;
    taken = first_free;
  }
  channel& c = m_channels[taken];
  // Set before waveOutWrite, because the callback may clear it before that call returns; setting
  // it afterwards could leave the channel busy for good.
  c.busy.store(1);
  c.header = WAVEHDR{};
  // The device reads straight from the bank's buffer, so the samples and the channel's header must
  // stay in place until WOM_DONE.
  c.header.lpData = const_cast<char*>(s.data.data());
  c.header.dwBufferLength = DWORD(s.data.size());
  c.header.dwUser = DWORD_PTR(taken);
  waveOutSetVolume(c.device, volume);
  if (waveOutPrepareHeader(c.device, &c.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
    c.busy.store(0);
    return 0;
  }
  if (waveOutWrite(c.device, &c.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
    waveOutUnprepareHeader(c.device, &c.header, sizeof(WAVEHDR));
    c.busy.store(0);
    return 0;
  }
  return 1;
}

void CWaveBox::DeviceCallback(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  if (message != WOM_DONE) return;
  auto* self = reinterpret_cast<CWaveBox*>(instance);
  auto* header = reinterpret_cast<WAVEHDR*>(param1);
  // Unprepared before the flag is cleared, since the worker may overwrite the header as soon as
  // the channel looks free. dwUser carries the channel index set in PlayNow.
  waveOutUnprepareHeader(device, header, sizeof(WAVEHDR));
  if (header->dwUser < DWORD_PTR(MAX_CHANNELS)) self->m_channels[header->dwUser].busy.store(0);
}

DWORD CWaveBox::ThreadEntry(LPVOID self) {
  static_cast<CWaveBox*>(self)->Worker();
  return 0;
}

void CWaveBox::Worker() {
  DWORD timeout = INFINITE;
  for (;;) {
    uint64_t asked;
    {
      std::lock_guard lock(m_passMutex);
      asked = m_passAsked;
    }
    // Skips the wait when a pass has been asked for but not yet answered.
    if (asked == m_passSeen) WaitForSingleObject(m_wake, timeout);
    if (!m_running.load()) break;
    {
      // Read again after the wait and before the scan, so that only tickets issued before this
      // scan are reported as seen.
      std::lock_guard lock(m_passMutex);
      asked = m_passAsked;
    }
    // Play every request that is due, one at a time, outside the lock.
    for (;;) {
      EnterCriticalSection(&m_lock);
      const DWORD now = GetTickCount();
      auto due = std::find_if(m_queue.begin(), m_queue.end(),
                              [&](const WAVE_QUEUE& q) { return ticks_until(q.dwDue, now) <= 0; });
      if (due == m_queue.end()) {
        timeout = INFINITE;
        // Nothing is due here, so the distances are positive and the smallest becomes the wait:
        // requests 40 and 250 ms ahead give 40. An empty queue leaves INFINITE.
        for (const WAVE_QUEUE& q : m_queue) timeout = std::min<DWORD>(timeout, DWORD(ticks_until(q.dwDue, now)));
        LeaveCriticalSection(&m_lock);
        break;
      }
      const WAVE_QUEUE request = *due;
      m_queue.erase(due);
      LeaveCriticalSection(&m_lock);
      PlayNow(request.nSound, request.dwVolume);
    }
    {
      std::lock_guard lock(m_passMutex);
      m_passSeen = asked;
    }
    m_passDone.notify_all();
  }
  // Releases callers still waiting for a pass when the worker stops.
  std::lock_guard lock(m_passMutex);
  m_passSeen = m_passAsked;
  m_passDone.notify_all();
}

void CWaveBox::WaitForWorkerPass() {
  std::unique_lock lock(m_passMutex);
  // The worker may answer several tickets in one pass, so the wait tests for "at least" this
  // number, not for equality.
  const uint64_t ticket = ++m_passAsked;
  SetEvent(m_wake);
  m_passDone.wait(lock, [&] { return m_passSeen >= ticket || !m_running.load(); });
}

namespace {

// First made by the application object's constructor, so it outlives that
// object and goes with the library when it is unloaded.
std::unique_ptr<CWaveBox>& sound_player() {
  static std::unique_ptr<CWaveBox> player;
  return player;
}

}  // namespace

// After DelvoReleaseSoundPlayer a further call makes a new player with an empty bank.
CWaveBox* DelvoSoundPlayer() {
  if (!sound_player()) sound_player() = std::make_unique<CWaveBox>();
  return sound_player().get();
}

void DelvoReleaseSoundPlayer() { sound_player().reset(); }

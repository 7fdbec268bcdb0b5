// Wave-out devices over sinks: the device table, the buffer states and the
// callbacks. Buffers finish outside the table's lock, so a callback may
// write again at once.
#include "platform/wave/wave_out.h"

#include <cstdlib>
#include <list>
#include <mutex>

// Hands buffers to a sink and tracks them until they are done. waveOutOpen adds a device to the
// table, waveOutPrepareHeader marks a buffer as ready, waveOutWrite queues it and starts the sink,
// and plat_wave_finish takes it off the queue and reports WOM_DONE. waveOutReset finishes what is
// waiting, and waveOutClose refuses while the queue is not empty. One mutex guards the table and
// the queues; it is released before sinks and callbacks run, since they may call back in and it is
// not recursive. Buffers stay the caller's and must remain valid while queued.
struct plat_wave_device {
  WAVEFORMATEX format{};
  plat_wave_callback callback = nullptr;
  DWORD_PTR instance = 0;
  DWORD volume = 0xFFFFFFFF;
  std::list<WAVEHDR*> waiting;  // written, not yet finished
  std::shared_ptr<plat_wave_sink> sink;
};

namespace {

// The table outlives the program's static objects: a library that is
// unloaded only at exit closes its devices from its own statics'
// destructors, which may run after this file's would have.
std::mutex& table_mutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::shared_ptr<plat_wave_sink>& installed_sink() {
  static auto* sink = new std::shared_ptr<plat_wave_sink>;
  return *sink;
}

std::list<plat_wave_device*>& devices() {
  static auto* list = new std::list<plat_wave_device*>;
  return *list;
}

// Under the table's lock.
bool known(HWAVEOUT device) {
  // Compares pointers without following them, so a handle that was closed and freed is not read.
  for (auto* d : devices())
    if (d == device) return true;
  return false;
}

std::shared_ptr<plat_wave_sink> current_sink_locked() {
  auto& sink = installed_sink();
  // The environment is consulted while no sink is set; the file sink made from it then stays until
  // plat_wave_set_sink replaces it.
  if (!sink) {
    const char* folder = std::getenv("DELVO_WAVE_DIR");
    if (folder && *folder) sink = std::make_shared<plat_wave_file_sink>(folder);
  }
  return sink;
}

bool format_playable(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f.nChannels < 1 || f.nChannels > 2) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  // 16-bit stereo needs a block of 2 * 16 / 8 = 4 bytes, 8-bit mono a block of 1.
  if (f.nSamplesPerSec == 0 || f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return false;
  return true;
}

void notify(HWAVEOUT device, plat_wave_callback callback, DWORD_PTR instance, UINT message, DWORD_PTR param) {
  if (callback) callback(device, message, instance, param, 0);
}

}  // namespace

void plat_wave_set_sink(std::shared_ptr<plat_wave_sink> sink) {
  std::lock_guard lock(table_mutex());
  installed_sink() = std::move(sink);
}

std::shared_ptr<plat_wave_sink> plat_wave_get_sink() {
  std::lock_guard lock(table_mutex());
  return current_sink_locked();
}

UINT waveOutGetNumDevs() { return plat_wave_get_sink() ? 1 : 0; }

MMRESULT waveOutOpen(HWAVEOUT* device, UINT device_id, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
  if (!device || !format) return MMSYSERR_INVALPARAM;
  *device = nullptr;
  auto sink = plat_wave_get_sink();
  if (!sink) return MMSYSERR_NODRIVER;
  if (device_id != WAVE_MAPPER && device_id != 0) return MMSYSERR_BADDEVICEID;
  if (!format_playable(*format)) return WAVERR_BADFORMAT;
  auto* d = new plat_wave_device;
  d->format = *format;
  // The copy holds just the fixed structure, so no extra format bytes follow it.
  d->format.cbSize = 0;
  if ((flags & 0x00070000) == CALLBACK_FUNCTION) {
    d->callback = reinterpret_cast<plat_wave_callback>(callback);
    d->instance = instance;
  }
  // The device keeps this sink until it is closed; plat_wave_set_sink affects later opens.
  d->sink = std::move(sink);
  {
    std::lock_guard lock(table_mutex());
    devices().push_back(d);
  }
  *device = d;
  // Comes after the handle is stored and registered, so the callback can already use it.
  notify(d, d->callback, d->instance, WOM_OPEN, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
  plat_wave_callback callback;
  DWORD_PTR instance;
  {
    std::lock_guard lock(table_mutex());
    if (!known(device)) return MMSYSERR_INVALHANDLE;
    if (!device->waiting.empty()) return WAVERR_STILLPLAYING;
    // From here on other calls refuse the handle, while its memory stays valid until the WOM_CLOSE
    // callback has returned.
    devices().remove(device);
    callback = device->callback;
    instance = device->instance;
  }
  notify(device, callback, instance, WOM_CLOSE, 0);
  delete device;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
  std::lock_guard lock(table_mutex());
  if (!known(device)) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
  std::lock_guard lock(table_mutex());
  if (!known(device)) return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size) {
  plat_wave_play play;
  std::shared_ptr<plat_wave_sink> sink;
  {
    std::lock_guard lock(table_mutex());
    if (!known(device)) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    device->waiting.push_back(header);
    // Format and volume are copied at this moment, so a later waveOutSetVolume reaches only
    // buffers written after it.
    play = plat_wave_play{device, header, device->format, device->volume};
    sink = device->sink;
  }
  // The buffer is already queued, so a sink that finishes it inside start finds it in the list.
  // The local reference keeps the sink alive even if the device is closed meanwhile.
  sink->start(play);
  return MMSYSERR_NOERROR;
}

bool plat_wave_finish(HWAVEOUT device, WAVEHDR* header) {
  plat_wave_callback callback;
  DWORD_PTR instance;
  {
    std::lock_guard lock(table_mutex());
    if (!known(device)) return false;
    auto it = device->waiting.begin();
    while (it != device->waiting.end() && *it != header) ++it;
    // A buffer that is no longer waiting was finished before, for example by waveOutReset;
    // returning here prevents a second WOM_DONE for it.
    if (it == device->waiting.end()) return false;
    device->waiting.erase(it);
    // The buffer leaves the queue and loses WHDR_INQUEUE before the callback runs; otherwise
    // waveOutWrite would answer a rewrite from the callback with WAVERR_STILLPLAYING.
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    callback = device->callback;
    instance = device->instance;
  }
  notify(device, callback, instance, WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
  return true;
}

MMRESULT waveOutReset(HWAVEOUT device) {
  std::list<WAVEHDR*> waiting;
  {
    std::lock_guard lock(table_mutex());
    if (!known(device)) return MMSYSERR_INVALHANDLE;
    // plat_wave_finish takes the lock and edits the list itself, so the loop below works on a
    // copy, outside the lock. A buffer that its own callback writes again is not finished a second
    // time and stays queued.
    waiting = device->waiting;
  }
  for (WAVEHDR* header : waiting) plat_wave_finish(device, header);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume) {
  std::lock_guard lock(table_mutex());
  if (!known(device)) return MMSYSERR_INVALHANDLE;
  device->volume = volume;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume) {
  std::lock_guard lock(table_mutex());
  if (!known(device)) return MMSYSERR_INVALHANDLE;
  if (!volume) return MMSYSERR_INVALPARAM;
  *volume = device->volume;
  return MMSYSERR_NOERROR;
}

// The two sinks: the tests' record on the layer's clock, and WAV files for
// command-line runs.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/files/file_io.h"
#include "platform/time/clock.h"
#include "platform/wave/wave_out.h"

void plat_wave_recording_sink::start(const plat_wave_play& play) {
  record r;
  r.device = play.device;
  r.header = play.header;
  r.user = play.header->dwUser;
  r.format = play.format;
  r.volume = play.volume;
  // The samples are copied because the caller may reuse or free its buffer once it is finished,
  // while the record stays.
  r.bytes.assign(play.header->lpData, play.header->lpData + play.header->dwBufferLength);
  r.started_ms = GetTickCount64();
  // A format with a zero byte rate counts as 1 byte per second, which avoids a division by zero.
  const uint64_t rate = play.format.nAvgBytesPerSec ? play.format.nAvgBytesPerSec : 1;
  // Rounds up to a whole millisecond, in 64 bits so the product cannot overflow: 1000 bytes at
  // 22050 bytes per second take 46 ms, not 45.
  r.ends_ms = r.started_ms + (uint64_t(play.header->dwBufferLength) * 1000 + rate - 1) / rate;
  {
    std::lock_guard lock(mutex_);
    records_.push_back(std::move(r));
  }
  started_.notify_all();
}

std::vector<plat_wave_recording_sink::record> plat_wave_recording_sink::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

size_t plat_wave_recording_sink::playing() const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& r : records_) n += r.finished ? 0 : 1;
  return n;
}

// Marks the chosen records finished under the lock, so a concurrent or nested call cannot pick
// them again, then finishes their headers. The result counts only those plat_wave_finish accepted;
// a buffer already reset is marked but not counted. Buffers written by callbacks meanwhile wait
// for the next call.
int plat_wave_recording_sink::finish_where(bool only_due) {
  // The headers are finished outside the lock: the device's callback may
  // write again, which comes back here.
  std::vector<std::pair<HWAVEOUT, WAVEHDR*>> due;
  const uint64_t now = GetTickCount64();
  {
    std::lock_guard lock(mutex_);
    for (auto& r : records_) {
      if (r.finished || (only_due && r.ends_ms > now)) continue;
      r.finished = true;
      due.emplace_back(r.device, r.header);
    }
  }
  int finished = 0;
  for (auto& [device, header] : due) finished += plat_wave_finish(device, header) ? 1 : 0;
  return finished;
}

int plat_wave_recording_sink::finish_due() { return finish_where(true); }
int plat_wave_recording_sink::finish_all() { return finish_where(false); }

// `count` is compared with all starts since the sink was made, finished ones included, so a number
// already reached returns at once.
bool plat_wave_recording_sink::wait_for_starts(size_t count, unsigned timeout_ms) const {
  std::unique_lock lock(mutex_);
  return started_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return records_.size() >= count; });
}

plat_wave_file_sink::plat_wave_file_sink(std::string native_folder) : folder_(std::move(native_folder)) {}

int plat_wave_file_sink::written() const { return count_; }

namespace {

// Low byte first, as RIFF needs: 0x1234 is stored as 34 12.
void put16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

void plat_wave_file_sink::start(const plat_wave_play& play) {
  const WAVEFORMATEX& f = play.format;
  const uint32_t length = play.header->dwBufferLength;
  std::string bytes = "RIFF";
  // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk, 8 for the
  // data chunk's header, then the samples.
  put32(bytes, 36 + length);
  bytes += "WAVEfmt ";
  put32(bytes, 16);
  put16(bytes, f.wFormatTag);
  put16(bytes, f.nChannels);
  put32(bytes, f.nSamplesPerSec);
  put32(bytes, f.nAvgBytesPerSec);
  put16(bytes, f.nBlockAlign);
  put16(bytes, f.wBitsPerSample);
  bytes += "data";
  put32(bytes, length);
  bytes.append(play.header->lpData, length);
  char name[32];
  std::snprintf(name, sizeof name, "/sound-%03d.wav", ++count_);
  plat_write_file_replacing(folder_ + name, bytes);
  // Comes last because the callback it triggers may reuse the header or write again, re-entering
  // start.
  plat_wave_finish(play.device, play.header);
}

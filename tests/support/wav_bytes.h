#pragma once
// WAV files for tests: a RIFF header with a plain PCM format chunk and the
// given sample bytes. The fields a test wants wrong can be set.
#include <cstdint>
#include <string>

namespace delvo_test {

struct wav_form {
  uint32_t fmt_length = 16;
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 8000;
  uint16_t bits = 8;
  const char* data_id = "data";
  int64_t claimed = -1;  // the data length the header claims; -1: the true one
};

inline std::string wav_bytes(const std::string& samples, const wav_form& f = {}) {
  std::string out = "RIFF";
  auto u16 = [&](uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  u32(uint32_t(36 + samples.size()));
  out += "WAVEfmt ";
  u32(f.fmt_length);
  u16(f.tag);
  u16(f.channels);
  u32(f.rate);
  u32(f.rate * f.channels * f.bits / 8);
  u16(f.channels * f.bits / 8);
  u16(f.bits);
  out += f.data_id;
  u32(uint32_t(f.claimed >= 0 ? f.claimed : int64_t(samples.size())));
  return out + samples;
}

}  // namespace delvo_test

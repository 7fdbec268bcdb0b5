// JPEG 2000 (JP2 files and bare codestreams) through OpenJPEG: grey, grey
// with alpha, RGB and RGBA at any precision, every component at full size.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>

#include "platform/imagekit/image_support.h"

namespace imagekit {

namespace {

struct memory_input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

OPJ_SIZE_T read_input(void* buf, OPJ_SIZE_T n, void* user) {
  auto* in = static_cast<memory_input*>(user);
  if (in->at >= in->size) return OPJ_SIZE_T(-1);
  const size_t take = std::min(size_t(n), in->size - in->at);
  std::memcpy(buf, in->data + in->at, take);
  in->at += take;
  return take;
}
OPJ_OFF_T skip_input(OPJ_OFF_T n, void* user) {
  auto* in = static_cast<memory_input*>(user);
  if (n < 0 || uint64_t(n) > in->size - in->at) return -1;
  in->at += size_t(n);
  return n;
}
OPJ_BOOL seek_input(OPJ_OFF_T to, void* user) {
  auto* in = static_cast<memory_input*>(user);
  if (to < 0 || uint64_t(to) > in->size) return OPJ_FALSE;
  in->at = size_t(to);
  return OPJ_TRUE;
}
void quiet(const char*, void*) {}

// Pictures may have at most this many tiles. OpenJPEG sets up every tile
// while it reads the header, before any size can be asked: an 82-byte
// codestream asking for 62,000 tiles took six seconds. 4096 tiles leave a
// picture at the caps tiles of 128 x 128 pixels.
constexpr uint64_t max_tiles = 4096;

// The tiles the codestream's size marker asks for (the codestream of a JP2
// file is its "jp2c" box); 0 when there is no readable size marker, which
// OpenJPEG then refuses itself.
uint64_t tile_count(const uint8_t* data, size_t size) {
  const bytes b{data, size};
  size_t at = 0;
  if (b.be16(0) != 0xFF4F) {
    for (;;) {
      if (!b.has(at, 8)) return 0;
      uint64_t length = b.be32(at);
      size_t head = 8;
      if (length == 1) {
        if (!b.has(at, 16)) return 0;
        length = uint64_t(b.be32(at + 8)) << 32 | b.be32(at + 12);
        head = 16;
      } else if (length == 0) {
        length = size - at;
      }
      if (b.be32(at + 4) == 0x6A703263) {  // "jp2c"
        at += head;
        break;
      }
      if (length < head || length > size - at) return 0;
      at += size_t(length);
    }
  }
  if (!b.has(at, 4 + 36) || b.be16(at) != 0xFF4F || b.be16(at + 2) != 0xFF51) return 0;
  const size_t siz = at + 4;
  const uint64_t x1 = b.be32(siz + 4), y1 = b.be32(siz + 8);
  const uint64_t tile_width = b.be32(siz + 20), tile_height = b.be32(siz + 24);
  const uint64_t tile_x0 = b.be32(siz + 28), tile_y0 = b.be32(siz + 32);
  if (!tile_width || !tile_height || x1 <= tile_x0 || y1 <= tile_y0) return 0;
  return ((x1 - tile_x0 + tile_width - 1) / tile_width) * ((y1 - tile_y0 + tile_height - 1) / tile_height);
}

struct jp2_state {
  opj_stream_t* stream = nullptr;
  opj_codec_t* codec = nullptr;
  opj_image_t* picture = nullptr;
  ~jp2_state() {
    if (picture) opj_image_destroy(picture);
    if (codec) opj_destroy_codec(codec);
    if (stream) opj_stream_destroy(stream);
  }
};

uint32_t sample(const opj_image_comp_t& c, size_t i) {
  int64_t v = c.data[i];
  if (c.sgnd) v += int64_t(1) << (c.prec - 1);
  const int64_t max = (int64_t(1) << c.prec) - 1;
  v = std::clamp<int64_t>(v, 0, max);
  return uint32_t((v * 255 + max / 2) / max);
}

}  // namespace

bool decode_jp2(const uint8_t* data, size_t size, image& out) {
  if (!library_bound(delvo_lazy_openjp2, "JPEG 2000")) return false;
  if (tile_count(data, size) > max_tiles) return fail("too many tiles");
  memory_input in{data, size};
  const bool codestream = size >= 4 && data[0] == 0xFF && data[1] == 0x4F;
  jp2_state s;
  s.stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  if (!s.stream) return fail("out of memory");
  opj_stream_set_user_data(s.stream, &in, nullptr);
  opj_stream_set_user_data_length(s.stream, size);
  opj_stream_set_read_function(s.stream, read_input);
  opj_stream_set_skip_function(s.stream, skip_input);
  opj_stream_set_seek_function(s.stream, seek_input);
  s.codec = opj_create_decompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  opj_set_error_handler(s.codec, quiet, nullptr);
  opj_set_warning_handler(s.codec, quiet, nullptr);
  opj_set_info_handler(s.codec, quiet, nullptr);
  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  if (!opj_setup_decoder(s.codec, &params) || !opj_read_header(s.stream, s.codec, &s.picture) || !s.picture)
    return fail("not a JPEG 2000 picture");
  const opj_image_t& p = *s.picture;
  const int64_t width = int64_t(p.x1) - p.x0, height = int64_t(p.y1) - p.y0;
  if (p.numcomps < 1 || p.numcomps > 4) return fail("unsupported component count");
  image probe;
  if (!allocate(probe, width, height)) return false;
  if (!opj_decode(s.codec, s.stream, s.picture) || !opj_end_decompress(s.codec, s.stream))
    return fail("damaged JPEG 2000 data");
  for (OPJ_UINT32 c = 0; c < p.numcomps; ++c) {
    const opj_image_comp_t& comp = p.comps[c];
    if (!comp.data || comp.w != uint32_t(width) || comp.h != uint32_t(height) || comp.prec < 1 || comp.prec > 31)
      return fail("unsupported component layout");
  }
  out = std::move(probe);
  const bool colour = p.numcomps >= 3, alpha = p.numcomps == 2 || p.numcomps == 4;
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint32_t r = sample(p.comps[0], i);
    const uint32_t g = colour ? sample(p.comps[1], i) : r, b = colour ? sample(p.comps[2], i) : r;
    const uint32_t a = alpha ? sample(p.comps[p.numcomps - 1], i) : 0xFF;
    out.pixels[i] = argb(a, r, g, b);
  }
  note_alpha(out);
  return true;
}

}  // namespace imagekit

#pragma once
// Enhanced metafiles as bytes: a display list written as the header, the
// object, attribute, clipping and drawing records and the end record; and
// bytes read back by playing their records onto a recording context. Every
// record's length, point count, text and bitmap is checked against the
// record and the record against the bytes before it is played; bytes that
// fail a check are refused whole. Paths, regions and world transforms are
// drawn (emf_player.cpp); palettes and the records no picture needs are
// skipped.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/metafile/display_list.h"

namespace metafile {

// `frame` in 0.01 mm; `pixels` the frame in the list's device pixels;
// `description` with its zeros (may be empty).
std::string display_list_emf(const display_list& list, const RECT& frame, const std::u16string& description);

struct emf_picture {
  RECT frame{};   // 0.01 mm
  RECT pixels{};  // the frame in the reference device's pixels
  std::u16string description;
  std::shared_ptr<display_list> list;
};

// False (with `why` set) for bytes that are not a sound enhanced metafile.
bool read_emf(const uint8_t* data, size_t size, emf_picture& out, std::string* why = nullptr);

}  // namespace metafile

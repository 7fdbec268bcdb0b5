// The binary language file:
//   header (15 words): version bytes, check value, type 101, text-area size,
//     0, message count m, resource count r, then zeros
//   m message offsets (from the start of the header; unused numbers and
//     entry 0 point at the empty text that opens the text area)
//   r resource offsets (from the start of the file; 0 for an unused index)
//   lower-case, upper-case and sort-weight tables (1416 x 16 bits each)
//   class table (1416 bytes)
//   text area (UTF-8 texts, each ended by a zero byte)
//   resource records, each on a 4-byte boundary: kind, payload length,
//     check value, payload
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tools/langc/byte_writer.h"
#include "tools/langc/catalogue.h"

namespace langc {

void finish_catalogue(catalogue& cat) {
  derive_sort_weights(cat.tables);
  for (const auto& [index, res] : cat.resources)
    for (uint32_t number : res.message_refs)
      if (number != 0 && !cat.messages.count(number))
        cat.errors.push_back(where(res.pos) + ": resource " + std::to_string(index) + " names message " +
                             std::to_string(number) + ", which no catalogue file defines");
}

std::vector<uint8_t> write_image(const catalogue& cat, const build_options& options) {
  uint32_t m = cat.messages.empty() ? 1 : cat.messages.rbegin()->first + 1;
  uint32_t r = cat.resources.empty() ? 0 : cat.resources.rbegin()->first + 1;

  byte_writer text;
  text.u8(0);  // the empty text
  std::vector<uint32_t> text_at(m, 0);
  for (const auto& [number, message] : cat.messages) {
    if (message.text.empty()) continue;
    text_at[number] = static_cast<uint32_t>(text.size());
    for (char c : message.text) text.u8(static_cast<uint8_t>(c));
    text.u8(0);
  }
  uint32_t text_start = HEADER_BYTES + 4 * (m + r) + TABLE_BYTES;

  byte_writer out;
  for (uint8_t b : options.version) out.u8(b);
  out.u32(CHECK_VALUE);
  out.u32(FILE_TYPE);
  out.u32(static_cast<uint32_t>(text.size()));
  out.u32(0);
  out.u32(m);
  out.u32(r);
  for (int word = 7; word < 15; ++word) out.u32(0);
  for (uint32_t n = 0; n < m; ++n) out.u32(text_start + text_at[n]);
  size_t resource_table = out.size();
  for (uint32_t k = 0; k < r; ++k) out.u32(0);  // patched below
  for (uint16_t v : cat.tables.lower) out.u16(v);
  for (uint16_t v : cat.tables.upper) out.u16(v);
  for (uint16_t v : cat.tables.sort) out.u16(v);
  for (uint8_t v : cat.tables.classes) out.u8(v);
  out.append(text.bytes());
  for (const auto& [index, res] : cat.resources) {
    out.align(4);
    out.patch_u32(resource_table + 4 * index, static_cast<uint32_t>(out.size()));
    out.u32(res.kind);
    out.u32(static_cast<uint32_t>(res.payload.size()));
    out.u32(CHECK_VALUE);
    out.append(res.payload);
  }
  return std::move(out.bytes());
}

std::string resource_map(const catalogue& cat) {
  std::string map = "# Resources of the language file: index, kind, payload bytes, source, summary.\n";
  for (const auto& [index, res] : cat.resources) {
    char line[96];
    std::snprintf(line, sizeof line, "%5u  %-7s %6zu  ", index,
                  res.kind == KIND_CURSOR ? "cursor" : res.kind == KIND_DIALOG ? "dialog" : "bitmap",
                  res.payload.size());
    map += line + where(res.pos) + "  " + res.summary + "\n";
  }
  return map;
}

build_result compile_sources(const std::vector<source_text>& sources, const build_options& options) {
  catalogue cat;
  for (const source_text& source : sources) read_source(cat, source);
  finish_catalogue(cat);
  build_result result;
  result.errors = cat.errors;
  if (!result.errors.empty()) return result;
  result.image = write_image(cat, options);
  result.resource_map = resource_map(cat);
  result.ok = true;
  return result;
}

bool write_file_atomic(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::string temp = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      *error = "cannot write " + temp;
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    *error = "cannot rename " + temp + " to " + path;
    return false;
  }
  return true;
}

}  // namespace langc

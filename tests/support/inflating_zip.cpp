/*
 * Builds zip files in two passes. First minizip writes the parts, the inflating entries and the
 * padding in order, feeding zeros and padding from a buffer of 1 MiB. Once the archive is closed,
 * the file is opened again and declare_size() patches the stated size of those entries that ask
 * for a false one. Failures are thrown as std::runtime_error, which can leave an incomplete file
 * behind.
 */
#include "tests/support/inflating_zip.h"

#include <minizip/zip.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace delvo_test {

namespace {

// Deflated at the fastest level: the zeros of an entry of gigabytes
// compress as far at it as at any.
void open_entry(zipFile zip, const std::string& name, int method) {
  // Method 0 stores the bytes as they are. The negative window size selects raw deflate, as zip
  // entries need, and flag bit 11 marks the name as UTF-8.
  zip_fileinfo info{};
  if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                              method ? Z_BEST_SPEED : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                              Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1 << 11, 0) != ZIP_OK)
    throw std::runtime_error("cannot add " + name);
}

void put(zipFile zip, const void* bytes, size_t size) {
  if (size && zipWriteInFileInZip(zip, bytes, unsigned(size)) != ZIP_OK) throw std::runtime_error("cannot write");
}

// The entry deflated by minizip a piece at a time.
void write_entry(zipFile zip, const inflating_entry& e) {
  open_entry(zip, e.name, Z_DEFLATED);
  put(zip, e.head.data(), e.head.size());
  const std::vector<char> zeros(size_t(1) << 20, 0);
  // For 2.5 MiB of zeros the pieces are 1, 1 and 0.5 MiB; for none the entry holds just its head.
  for (uint64_t written = 0; written < e.zeros;) {
    const size_t n = size_t(std::min<uint64_t>(zeros.size(), e.zeros - written));
    put(zip, zeros.data(), n);
    written += n;
  }
  if (zipCloseFileInZip(zip) != ZIP_OK) throw std::runtime_error("cannot close " + e.name);
}

// Each byte goes through uint8_t first: a plain char of 0x80 or more could be negative and would
// smear ones over the higher bits.
uint32_t le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
void put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (8 * i));
}

// The size `declared` written over the uncompressed size that the central
// directory and the local header give for `name` (the file's sizes are
// below 4 GB: no zip64 fields).
void declare_size(std::fstream& file, const std::string& name, uint32_t declared) {
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  // The central directory is found from its end record, in the last 64 KB.
  const std::streamoff tail = std::min<std::streamoff>(size, 65536 + 22);
  std::string end(size_t(tail), '\0');
  file.seekg(size - tail);
  file.read(end.data(), tail);
  // The last signature is taken, since the same four bytes may occur earlier in the tail, in entry
  // data. The record gives the directory's size at 12 and its file offset at 16.
  const size_t record = end.rfind(std::string("PK\x05\x06", 4));
  if (record == std::string::npos) throw std::runtime_error("no end record");
  const uint32_t directory_size = le32(end, record + 12), directory_at = le32(end, record + 16);
  std::string directory(directory_size, '\0');
  file.seekg(directory_at);
  file.read(directory.data(), directory_size);
  // A directory header is 46 fixed bytes, then name, extra field and comment, whose lengths stand
  // at 28, 30 and 32. An 8-byte name with neither of the others puts the next header 54 bytes on.
  for (size_t at = 0; at + 46 <= directory.size();) {
    const uint16_t name_length = le16(directory, at + 28);
    const size_t next = at + 46 + name_length + le16(directory, at + 30) + le16(directory, at + 32);
    if (directory.compare(at + 46, name_length, name) == 0) {
      put32(directory, at + 24, declared);
      std::string local(4, '\0');
      put32(local, 0, declared);
      // The size is at 22 in the local header, whose offset the directory gives at 42, and at 24
      // in the directory header. Only these four bytes change in each, so the data still inflates
      // to its true length.
      file.seekp(std::streamoff(le32(directory, at + 42)) + 22);
      file.write(local.data(), 4);
      file.seekp(directory_at + std::streamoff(at) + 24);
      file.write(directory.data() + at + 24, 4);
      return;
    }
    at = next;
  }
  throw std::runtime_error("no entry " + name);
}

}  // namespace

void write_inflating_zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts,
                         const std::vector<inflating_entry>& entries, uint64_t padding,
                         const std::string& padding_folder) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) throw std::runtime_error("cannot create " + path);
  for (const auto& [name, bytes] : parts) {
    open_entry(zip, name, Z_DEFLATED);
    put(zip, bytes.data(), bytes.size());
    if (zipCloseFileInZip(zip) != ZIP_OK) throw std::runtime_error("cannot write " + name);
  }
  for (const inflating_entry& e : entries) write_entry(zip, e);
  if (padding) {
    open_entry(zip, padding_folder + "/padding.bin", 0);
    std::vector<unsigned char> piece(size_t(1) << 20);
    // A fixed seed gives the same padding on every run.
    uint32_t state = 12345;
    for (uint64_t written = 0; written < padding;) {
      for (unsigned char& b : piece) {
        state = state * 1103515245u + 12345u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        b = static_cast<unsigned char>(state >> 24);
      }
      const size_t n = size_t(std::min<uint64_t>(piece.size(), padding - written));
      put(zip, piece.data(), n);
      written += n;
    }
    if (zipCloseFileInZip(zip) != ZIP_OK) throw std::runtime_error("cannot write the padding");
  }
  if (zipClose(zip, nullptr) != ZIP_OK) throw std::runtime_error("cannot close " + path);
  // Only after zipClose, which writes the central directory to be patched. Opening for both
  // reading and writing keeps the contents.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  for (const inflating_entry& e : entries)
    if (e.declared) declare_size(file, e.name, uint32_t(e.declared));
  // Stream errors stick, so this one check covers the patches above.
  if (!file) throw std::runtime_error("cannot declare the sizes in " + path);
}

}  // namespace delvo_test

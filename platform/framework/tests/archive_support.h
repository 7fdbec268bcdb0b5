#pragma once
// Helpers of the archive tests: bytes written through an archive into
// memory, an archive loading from given bytes, and bytes from hex text.
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/afx.h"

namespace archive_test {

using bytes = std::vector<BYTE>;

// "FF FE FF 00" -> the bytes.
inline bytes hex(const std::string& text) {
  bytes out;
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<BYTE>(std::stoi(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

inline bytes ascii(const std::string& text) { return bytes(text.begin(), text.end()); }

inline bytes operator+(bytes a, const bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Runs `store` on a storing archive and answers the bytes written.
template <class F>
bytes stored(F&& store) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    store(ar);
    ar.Close();
  }
  const BYTE* p = file.GetBuffer();
  return bytes(p, p + file.GetLength());
}

// An archive that loads `data` (kept alive by the object).
class loader {
 public:
  explicit loader(bytes data) : data_(std::move(data)), file_(data_.data(), static_cast<UINT>(data_.size())),
                                ar_(&file_, CArchive::load) {}
  CArchive& ar() { return ar_; }
  ULONGLONG remaining() const { return ar_.BytesRemaining(); }

 private:
  bytes data_;
  CMemFile file_;
  CArchive ar_;
};

}  // namespace archive_test

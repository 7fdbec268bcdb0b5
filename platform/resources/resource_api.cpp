// FindResourceW and its family, and LoadStringW, over the resource tables.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/win32/error.h"
#include "platform/win32/resources.h"

// A found resource: interned per module, type and name, so the handles stay
// valid for the run and finding the same resource twice gives one handle.
// The view keeps a registered resource's bytes alive.
struct plat_found_resource {
  plat_resource_view view;
};

namespace {

std::mutex mu;

std::u16string key_text(LPCWSTR id) {
  if (IS_INTRESOURCE(id)) return u"#" + std::u16string(1, char16_t(uintptr_t(id)));
  return std::u16string(u"$") + id;
}

}  // namespace

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD) {
  if (!type || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  plat_resource_view view = plat_resource_view_of(module, type, name);
  if (!view) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  static auto* interned = new std::map<std::tuple<HMODULE, std::u16string, std::u16string>, plat_found_resource*>;
  std::lock_guard<std::mutex> g(mu);
  plat_found_resource*& found = (*interned)[{module, key_text(type), key_text(name)}];
  if (!found) found = new plat_found_resource;
  found->view = std::move(view);  // a replaced registration shows its new bytes
  return reinterpret_cast<HRSRC>(found);
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) { return FindResourceExW(module, type, name, 0); }

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return resource;
}

LPVOID LockResource(HGLOBAL loaded) {
  if (!loaded) return nullptr;
  std::lock_guard<std::mutex> g(mu);
  return const_cast<uint8_t*>(reinterpret_cast<plat_found_resource*>(loaded)->view.data);
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::lock_guard<std::mutex> g(mu);
  return DWORD(reinterpret_cast<plat_found_resource*>(resource)->view.size);
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

namespace {

// The string's units inside its block (bounds checked: a registered block
// may be short or damaged).
bool find_string(HINSTANCE module, UINT id, plat_resource_view& block, const char16_t** text, size_t* length) {
  if (id > 0xFFFF) return false;
  block = plat_resource_view_of(module, MAKEINTRESOURCEW(PLAT_RT_STRING), MAKEINTRESOURCEW(id / 16 + 1));
  if (!block) return false;
  size_t at = 0;
  for (UINT k = 0; k <= id % 16; ++k) {
    if (at + 2 > block.size) return false;
    const size_t n = size_t(block.data[at]) | size_t(block.data[at + 1]) << 8;
    at += 2;
    if (n > (block.size - at) / 2) return false;
    if (k == id % 16) {
      *text = reinterpret_cast<const char16_t*>(block.data + at);
      *length = n;
      return n > 0;
    }
    at += 2 * n;
  }
  return false;
}

}  // namespace

std::u16string plat_load_string(HINSTANCE module, UINT id, bool* found) {
  plat_resource_view block;
  const char16_t* text = nullptr;
  size_t length = 0;
  const bool ok = find_string(module, id, block, &text, &length);
  if (found) *found = ok;
  if (!ok) return {};
  std::u16string out(length, u'\0');
  std::memcpy(out.data(), text, length * 2);  // the block need not be aligned for char16_t
  return out;
}

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size) {
  if (!buffer || size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  plat_resource_view block;
  const char16_t* text = nullptr;
  size_t length = 0;
  if (!find_string(module, id, block, &text, &length)) {
    if (size > 0) buffer[0] = u'\0';
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  if (size == 0) {
    // The pointer itself: only a compiled table's text outlives this call.
    std::memcpy(buffer, &text, sizeof text);
    return int(length);
  }
  const size_t n = std::min(length, size_t(size - 1));
  std::memcpy(buffer, text, n * 2);
  buffer[n] = u'\0';
  return int(n);
}

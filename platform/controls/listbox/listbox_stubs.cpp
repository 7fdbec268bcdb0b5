// Placeholder until the list box's folder listing is built.
#include "platform/controls/common/dir_listing.h"
#include "platform/win32/controls.h"

int DlgDirListW(HWND, LPWSTR, int, int, UINT) { return 0; }
bool plat_dir_listing(const char16_t*, UINT, std::vector<std::u16string>*) { return false; }
bool plat_wildcard_match(std::u16string_view, std::u16string_view) { return false; }

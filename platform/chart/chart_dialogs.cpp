// The chart's file dialogs: where to save a template, and the export of a
// picture (PNG, BMP or metafile), each answered by whoever answers the
// layer's save dialog (a person, or the responder headless).
#include <cctype>
#include <cstring>

#include "platform/chart/chart_ctrl.h"
#include "platform/files/file_io.h"
#include "platform/gdi/png.h"
#include "platform/metafile/wmf_recorder.h"
#include "platform/text/unicode.h"
#include "platform/win32/common_dialogs.h"

namespace chart {

namespace {

std::string ask_save_path(HWND owner, const char16_t* filter, size_t filter_size, const char16_t* ext,
                          const char16_t* title, DWORD* chosen_filter) {
  std::u16string buffer(1024, u'\0');
  OPENFILENAMEW o{};
  o.lStructSize = sizeof o;
  o.hwndOwner = owner;
  const std::u16string filters(filter, filter_size);
  o.lpstrFilter = filters.c_str();
  o.nFilterIndex = 1;
  o.lpstrFile = buffer.data();
  o.nMaxFile = DWORD(buffer.size());
  o.lpstrDefExt = ext;
  o.lpstrTitle = title;
  o.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  if (!GetSaveFileNameW(&o)) return std::string();
  if (chosen_filter) *chosen_filter = o.nFilterIndex;
  buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
  return plat_utf16_to_utf8(buffer);
}

// A 24-bit BMP file of the chart's picture.
std::string bmp_of(HBITMAP bm, int w, int h) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;  // bottom-up, as files keep it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  std::string bits(stride * size_t(h), '\0');
  HDC dc = CreateCompatibleDC(HDC{});
  GetDIBits(dc, bm, 0, UINT(h), bits.data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  std::string file(14, '\0');
  const uint32_t total = uint32_t(14 + 40 + bits.size()), offset = 54;
  file[0] = 'B', file[1] = 'M';
  std::memcpy(&file[2], &total, 4);
  std::memcpy(&file[10], &offset, 4);
  info.bmiHeader.biSizeImage = DWORD(bits.size());
  file.append(reinterpret_cast<const char*>(&info.bmiHeader), 40);
  return file + bits;
}

}  // namespace

std::string CChartCtrl::AskTemplatePath(HWND owner) const {
  static const char16_t filter[] = u"Chart templates (*.tee)\0*.tee\0All files (*.*)\0*.*\0";
  return ask_save_path(owner, filter, sizeof filter / sizeof filter[0], u"tee", u"Save chart template", nullptr);
}

std::string CChartCtrl::ExportDialog(HWND owner) {
  static const char16_t filter[] =
      u"PNG pictures (*.png)\0*.png\0Bitmaps (*.bmp)\0*.bmp\0Metafiles (*.wmf)\0*.wmf\0";
  DWORD kind = 1;
  const std::string path = ask_save_path(owner, filter, sizeof filter / sizeof filter[0], u"png", u"Export chart", &kind);
  if (path.empty()) return path;
  // The file's own extension wins over the filter the dialog ended on.
  const auto ends = [&](const char* e) {
    const size_t n = std::strlen(e);
    if (path.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != e[i]) return false;
    return true;
  };
  if (ends(".png")) kind = 1;
  else if (ends(".bmp")) kind = 2;
  else if (ends(".wmf")) kind = 3;
  HBITMAP bm = MakeBitmap();
  if (!bm) throw chart_error("cannot draw the chart for export");
  bool ok = false;
  if (kind == 2 || kind == 3) {
    const std::string bmp = bmp_of(bm, width_, height_);
    if (kind == 2) {
      ok = plat_write_file_replacing(path, bmp);
    } else {
      // The picture as one DIB record in a placeable metafile at 96 per inch.
      metafile::wmf_recorder r;
      r.set_window_org(0, 0);
      r.set_window_ext(width_, height_);
      r.stretch_dib(0, 0, width_, height_, 0, 0, width_, height_, bmp.substr(14), SRCCOPY);
      ok = plat_write_file_replacing(path, r.placeable_bytes(0, 0, width_, height_, 96));
    }
  } else {
    ok = save_png(bm, path);
  }
  DeleteObject(bm);
  if (!ok) throw chart_error("cannot write " + path);
  return path;
}

}  // namespace chart

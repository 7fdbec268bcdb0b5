#pragma once
// External-link libraries as the rest of Delvo drives them: CExternalDll is
// the interface, CExternalDll_impl binds one library at run time by name
// (entries under their "EXDLL_" names, else their plain names) and forwards
// each call, CDllWnd is the grey child window the library's object lives
// in. A binding that cannot load its library, or whose library lacks
// CreateEmbeddedObject, Destroy or OnResizeEmbeddedObject, stays unloaded:
// Create answers 0, Destroy and every value forwarder -1. Nothing here is
// shown to the user. User-interface thread only.
#include "common/external_link.h"
#include "platform/framework/afxwin.h"

// The window the library's object lives in: "DllWnd", painted grey.
class CDllWnd {
 public:
  CDllWnd() = default;
  ~CDllWnd() { DestroyWindow(); }
  BOOL Create(HWND parent, const RECT& rect, UINT id);
  void DestroyWindow();
  HWND GetSafeHwnd() const { return m_hWnd; }

 private:
  HWND m_hWnd = nullptr;
};

class CExternalDll {
 public:
  virtual ~CExternalDll() = default;
  virtual int Create(HWND parent) = 0;
  virtual int Destroy() = 0;
  virtual int IsLoadedAtStartup() = 0;
  virtual int HasPlacement() = 0;
  virtual const RECT* GetPlacement() = 0;
  virtual const char16_t* GetName() = 0;
  virtual void Resize(int right, int bottom) = 0;
  virtual void Show(int show, CString text) = 0;
};

class CExternalDll_impl : public CExternalDll {
 public:
  // What the libraries are handed and where they are looked for, set once
  // by the library that uses the bindings: the ten-argument callback, and
  // the model folder (with its closing separator) of the open project.
  static void SetCallback(void* script_callback);
  static void SetModelFolderSource(CString (*model_folder)());

  CExternalDll_impl() = default;
  explicit CExternalDll_impl(const CString& display_name) : m_strDisplayName(display_name) {}
  ~CExternalDll_impl() override;
  CExternalDll_impl(const CExternalDll_impl&) = delete;
  CExternalDll_impl& operator=(const CExternalDll_impl&) = delete;

  int Create(HWND parent) override;
  int Destroy() override;
  int IsLoadedAtStartup() override { return m_bStartup; }
  int HasPlacement() override { return m_bPlacementSet; }
  const RECT* GetPlacement() override { return m_pPlacement; }
  const char16_t* GetName() override { return m_strDisplayName; }
  void Resize(int right, int bottom) override;
  void Show(int show, CString text) override;

  void SetStartup(int flag) { m_bStartup = flag; }
  void SetRectEmpty();
  void SetPlacement(int x, int y, int width, int height);
  // Up to four integers separated by blanks or commas: left, top, right,
  // bottom; a missing one leaves its side.
  void SetPlacementText(const CString& text);
  void SetParameterText(const CString& text) { m_strParameterText = text; }
  const CString& GetParameterText() const { return m_strParameterText; }
  void SetLibraryPath(const CString& path) { m_strLibraryPath = path; }

  // 1 when the library is loaded with its three required entries.
  int Load();
  void Unload();
  bool IsLoaded() const { return m_hModule != nullptr; }

  // The value entries: the library's answer, -1 without the entry.
  int Command(void* p);
  int RequestInfo(void* p, int a);
  int SendString(void* p, int a);
  int Update(void* p, float value);
  int UpdateSS(void* p, int a, int b, float value);
  int RequestInfoSS(void* p, int a, int b, int c);
  int RequestInfoFromArray_XD(void* p, int a, int b, int c);
  int RequestInfoFromArray_SXD(void* p, int a, int b, int c);
  int UpdateArray_XD(void* p, int a, int b, int c);
  // The float the caller's pointer gives is passed as a float.
  int UpdateArray_SXD(void* p, const float* value, int a, int b);

 private:
  int m_bStartup = 0;
  int m_bPlacementSet = 0;
  RECT* m_pPlacement = nullptr;
  CString m_strParameterText;
  CString m_strLibraryPath;
  CString m_strDisplayName;
  CDllWnd* m_pWnd = nullptr;
  HMODULE m_hModule = nullptr;
  external_link_entries m_entries;
};

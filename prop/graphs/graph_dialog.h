#pragma once
// The base of every graph format page, of the nested page sets and of the
// chart element editors: a dialog that exchanges its controls with records
// it does not own, commits every change at once and recomputes which
// controls are usable.
//
// Most pages are nothing but a table of bindings (control, kind, field):
// CGraphFormatPage runs the exchange, the up-down ranges, the word lists,
// the colour pickers and the live notifications from that one table, and a
// page adds only its enabling rules and its buttons.
#include <functional>
#include <memory>
#include <vector>

#include "common/colour_dialogs.h"
#include "platform/framework/afx_dataexchange.h"
#include "platform/framework/afxwin.h"
#include "platform/win32/dialogs.h"
#include "prop/graphs/graph_words.h"

class CDlgDelvoGraphSettings;

class CDelvoGraphDialog : public CDialog {
 public:
  CDelvoGraphDialog(UINT template_id, CWnd* parent);

  // Asks the settings dialog that holds the page to reload every page from
  // its row (a page inside a nested set reaches no settings dialog).
  virtual void NotifySettingsChanged();
  // TRUE: the controls into the records; FALSE: the records into the
  // controls. FALSE back when a field failed its check.
  virtual BOOL ExchangeData(BOOL save) = 0;
  virtual void UpdateControlStates() = 0;
  // Once initialised: the exchange into the records, then the enabling.
  virtual void CommitChanges();
  // Enter pressed inside the page (its IDOK command): nothing, so that an
  // embedded page never closes.
  virtual void OnEnterKey() {}
  // The tab label a page gives itself; empty when its owner names it.
  virtual CString PageCaption() { return CString(); }

  // Creates the window from the template as a hidden child of `parent`,
  // placed at `rect` (in the parent's client coordinates).
  BOOL CreatePage(CWnd* parent, const CRect& rect);

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnCancel() override;

  BOOL m_bInitialised = FALSE;
  UINT m_nTemplate;
  // The settings dialog holding the page directly (null inside a nested
  // page set and outside the dialog).
  CDlgDelvoGraphSettings* m_pSettings = nullptr;
};

// A page driven by its table of bindings.
class CGraphFormatPage : public CDelvoGraphDialog {
 public:
  CGraphFormatPage(UINT template_id, CWnd* parent) : CDelvoGraphDialog(template_id, parent) {}

  BOOL ExchangeData(BOOL save) override;
  void UpdateControlStates() override {}
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  void DoDataExchange(CDataExchange* dx) override;

 protected:
  enum class kind { check, integer, real32, real64, text, list, combo_text, colour };
  struct binding {
    int id;
    kind what;
    void* field;
    const word_list* words = nullptr;
    int spin = 0;
    int low = 0, high = 100;
    bool live = true;
    bool checked = false;  // the range is checked on every save
  };

  // The bindings, in exchange order (each returns itself to be adjusted).
  binding& Check(int id, BOOL* field, bool live = true);
  binding& Int(int id, int* field, int spin = 0, int low = 0, int high = 100, bool live = true);
  binding& Float(int id, float* field, bool live = true);
  binding& Double(int id, double* field, int spin = 0, int low = 0, int high = 100, bool live = true);
  binding& Text(int id, CString* field, bool live = true);
  binding& List(int id, int* field, const word_list& words, bool live = true);
  binding& ComboText(int id, CString* field, const word_list* words = nullptr, bool live = false);
  binding& Colour(int id, COLORREF* field);
  void Button(int id, std::function<void()> action);

  void Enable(int id, BOOL enable);
  void EnableAll(std::initializer_list<int> ids, BOOL enable);
  void SetText(int id, const CString& text);
  CDelvoColourPicker* Picker(int id);

  std::vector<binding> m_bindings;
  std::vector<std::pair<int, std::function<void()>>> m_buttons;
  std::vector<std::pair<int, std::unique_ptr<CDelvoColourPicker>>> m_pickers;
  // The automatic choice of the pickers reads as this colour (none: the
  // pickers offer no automatic row).
  bool m_bAutomaticIsButtonFace = false;
};

// Fills a drop-down list: emptied first, then the words in order.
void FillComboFromList(CWnd* page, int id, const word_list& words);
// Appends (no emptying) the words to a combo box.
void AppendComboWords(CWnd* page, int id, const word_list& words);

// The text of entry `index` of a list box (empty when there is none).
CString ListBoxText(HWND list, int index);

// The point size of a font height on the screen ("%d").
CString FontPointSize(const LOGFONTW& font);

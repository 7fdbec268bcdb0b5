#pragma once
// Subscript name mapping: display names for the elements of a model's
// subscript ranges, either a fixed text or a string variable's value
// ("@name@"). They live in "SubscriptMapping.ini" in the model folder,
// section "Subscript Mappings": per mapped element its name as the key with
// the mapped text, and "<name>_ACTION" with the action.
//
// CDlgSubscriptNameMap (template 535) edits them per range; a mapping made
// in one range reaches every other range holding an element of that name.
// Saving merges into the file: what the dialog knows replaces its entries
// (an element put back to "No Mapping" loses them), entries of elements the
// model no longer has stay, a dialog without ranges (no model) writes
// nothing, values keep their whole length and every character, and the file
// is written under a temporary name and renamed over the old one.
#include "platform/framework/afx_array.h"
#include "platform/framework/afx_typed_array.h"
#include "platform/framework/afxwin.h"

enum subscript_actions { SUBSCRIPT_NO_MAPPING = 1, SUBSCRIPT_STRING_VAR = 2, SUBSCRIPT_CONSTANT = 3 };

class CSubscriptMapping : public CObject {
 public:
  explicit CSubscriptMapping(const CString& range) : m_strRange(range) {}
  int m_nState = 1;  // 1 elements not fetched yet, 2 fetched
  CString m_strRange;
  CStringArray m_arrMapped;
  CStringArray m_arrElements;
  CArray<int, int> m_arrActions;
};

class CDlgSubscriptNameMap : public CDialog {
 public:
  enum { IDD = 535 };
  static constexpr int IDC_RANGES = 1352, IDC_ELEMENTS = 1353, IDC_MAPPING = 1354, IDC_CONSTANT = 1355,
                       IDC_STRING_VAR = 1357, IDC_NO_MAPPING = 1358, IDC_CONSTANT_TYPE = 1359, IDC_MORE = 1059,
                       IDC_VARIABLES = 1060;
  // A file beyond this is not read (and not rewritten): no project keeps
  // that many mappings.
  static constexpr size_t MAX_FILE_UNITS = size_t(4) << 20;

  explicit CDlgSubscriptNameMap(CWnd* parent = nullptr);
  ~CDlgSubscriptNameMap() override;

  // The ranges and their elements from the model (steps run at opening).
  void FetchRanges();
  // The mapped texts and actions from the file.
  void LoadFile();
  // Merges the dialog's mappings into the file: TRUE when written (or
  // nothing to write), FALSE after a message.
  BOOL SaveFile();
  CString MappingFile() const;
  CSubscriptMapping* FindMapping(const CString& range) const;
  // Copies a row's mapping to the same element of every other range.
  void Propagate(const CString& range, int row);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void OnOK() override;

  // The dialog's handlers (tests drive them as the controls do).
  void OnRangeChosen();
  void OnElementChosen(int row);
  void OnMappingType(int action);
  void OnConstantTyped();
  void OnVariableChosen(bool from_list);

  CStringArray m_arrRanges;
  CTypedPtrArray<CObArray, CSubscriptMapping*> m_arrMappings;
  int m_bUpdating = 0;

 private:
  CString CurrentRange() const;
  int CurrentRow() const;
  void ReplaceMappingRow(int row, const CString& text);
  void ShowElement(int row);
};

// One line per element of every range ("name:^:S:^:M:^:text:^:S:^:M:^:action");
// the index of the last line (-1 without ranges). CommandProc code 125.
int SubscriptMappingList(CStringArray* lines);
// CommandProc code 124: the dialog, modally; 1.
int RunSubscriptNameMap();

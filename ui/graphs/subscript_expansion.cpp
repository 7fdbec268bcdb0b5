/*
 * Asks the engine for each subscript's elements, then steps through their combinations like an
 * odometer, one index per subscript.
 */
#include "ui/graphs/subscript_expansion.h"

#include <vector>

#include "ui/controls/control_services.h"

int ExpandSubscriptCombinations(CTrevikVarAttrib& request, int attribute) {
  std::vector<std::vector<CString>> elements;
  for (INT_PTR i = 0; i < request.arrSubscripts.GetSize(); ++i) {
    CString text = request.arrSubscripts[i];
    int code = attribute;
    if (text.GetLength() > 0 && text[text.GetLength() - 1] == u'!') {
      text = text.Left(text.GetLength() - 1);
      code = 9;
    }
    CTrevikVarAttrib question(0, text, code);
    std::vector<CString> list;
    if (ControlServices().CommandProc(109, 12, &question) == -1) {
      // The original text is kept here, including any trailing "!" cut from the question.
      list.push_back(request.arrSubscripts[i]);
    } else {
      for (INT_PTR k = 0; k < question.arrItems.GetSize(); ++k) list.push_back(question.arrItems[k]);
    }
    elements.push_back(std::move(list));
  }
  if (elements.empty()) return 1;
  size_t total = 1;
  // Lists of 2 and 3 elements give 6 entries; one empty list makes the product 0, so the request
  // ends with no items.
  for (const auto& list : elements) total *= list.size();
  request.arrItems.RemoveAll();
  std::vector<size_t> at(elements.size(), 0);
  for (size_t n = 0; n < total; ++n) {
    CString entry = u"[";
    for (size_t k = 0; k < elements.size(); ++k) {
      if (k) entry += u",";
      entry += elements[k][at[k]];
    }
    entry += u"]";
    request.arrItems.Add(entry);
    // The last subscript varies fastest.
    for (size_t k = elements.size(); k-- > 0;) {
      // An index that runs out returns to 0 and carries left: with sizes 2 and 3, {0,2} becomes
      // {1,0}.
      if (++at[k] < elements[k].size()) break;
      at[k] = 0;
    }
  }
  return 1;
}

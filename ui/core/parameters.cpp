// The model's name lists (see parameters.h).
#include "ui/core/parameters.h"

#include <algorithm>
#include <memory>

#include "common/general_container.h"
#include "platform/framework/afxwin.h"
#include "ui/core/delvo_base.h"
#include "ui/core/trevik_dll.h"

namespace {

// Fills the constant, variable and subscript lists from the engine in Reload, then serves them
// through Query, whose minor code also decides what the untyped data pointer must point to. Reload
// has to run first: before it the lists are empty and there is no engine to ask. Names are stored
// in the form FullName gives, so the membership tests bring their argument to that form before
// comparing. Some codes still ask the engine while answering, so the engine must live as long as
// requests can arrive.
void add_to(void* window, UINT message, const CString& text) {
  if (window) static_cast<CWnd*>(window)->SendMessage(message, 0, reinterpret_cast<LPARAM>(text.GetString()));
}

// The caller picks the message to suit the control, list box or combo box, because the window's
// kind is not checked here.
void reset(void* window, UINT message) {
  if (window) static_cast<CWnd*>(window)->SendMessage(message, 0, 0);
}

// The text before the first "[" outside double quotes, unless that is the
// first character.
CString without_subscripts(const CString& name) {
  // A quoted name may itself contain brackets: "a[b]"[x] is cut to "a[b]" with its quotes, because
  // the first bracket is met while quoted is true.
  bool quoted = false;
  for (int i = 0; i < name.GetLength(); ++i) {
    if (name[i] == u'"') quoted = !quoted;
    else if (name[i] == u'[' && !quoted) return i > 0 ? name.Left(i) : name;
  }
  return name;
}

}  // namespace

CParameters* GetParameters() {
  static CParameters parameters;
  // Clear leaves the engine pointer alone, but a second call empties lists that an earlier caller
  // may still be reading. Keep the pointer after Reload instead of fetching it again.
  parameters.Clear();
  return &parameters;
}

void CParameters::Clear() {
  m_subscripts.clear();
  m_constants.RemoveAll();
  m_variables.RemoveAll();
}

bool CParameters::Contains(const CStringArray& list, const CString& name) {
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if (list[i].CompareNoCase(name) == 0) return true;
  return false;
}

int CParameters::NameList(int selector, CStringArray& out) {
  // Without an engine this is 0 and out stays as passed, while Attribute answers -1, which codes
  // 12 and 13 of Query hand on as a failure.
  if (!m_engine) return 0;
  return m_engine->GetVarNameList(u"*", selector, out);
}

int CParameters::Attribute(const CString& name, int attribute, CStringArray& out) {
  if (!m_engine) return -1;
  return m_engine->GetAttributeList(name.str(), attribute, out);
}

CString CParameters::FullName(const CString& name) {
  // A closing bracket at the end means the name already carries subscripts, so the engine is not
  // asked and nothing is appended twice.
  if (name.IsEmpty() || name[name.GetLength() - 1] == u']') return name;
  CStringArray ranges;
  // The entry is appended as it comes, so it must bring its own brackets: Price with the single
  // entry [Region] becomes Price[Region]. With no entry or several, the name stays bare.
  if (Attribute(name, 8, ranges) == 1 && ranges.GetSize() == 1 && ranges[0].CompareNoCase(name) != 0)
    return name + ranges[0];
  return name;
}

void CParameters::Reload(CTrevikDll* engine) {
  Clear();
  // The engine is borrowed, not owned. An unbound one is stored as null, so later requests take
  // the no-engine paths.
  m_engine = engine && engine->IsBound() ? engine : nullptr;
  if (!m_engine) return;
  for (int selector : {5, 12}) {
    CStringArray names;
    NameList(selector, names);
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
      if (!names[i].IsEmpty()) {
        const CString full = FullName(names[i]);
        m_constants.Add(full.IsEmpty() ? names[i] : full);
      }
  }
  CStringArray ranges;
  NameList(8, ranges);
  // Keys run on across ranges without a gap: a range of two elements followed by one of three
  // takes 33000 to 33004.
  uint32_t key = FIRST_KEY;
  for (INT_PTR i = 0; i < ranges.GetSize(); ++i) {
    CStringArray elements;
    Attribute(ranges[i], 9, elements);
    for (INT_PTR e = 0; e < elements.GetSize(); ++e) m_subscripts[key++] = tagSUBSCRIPT{ranges[i], elements[e]};
  }
  CStringArray lookups;
  NameList(6, lookups);
  CStringArray all;
  NameList(0, all);
  for (INT_PTR i = 0; i < all.GetSize(); ++i) {
    const CString full = FullName(all[i]);
    const CString name = full.IsEmpty() ? all[i] : full;
    bool is_range = false;
    for (const auto& entry : m_subscripts) is_range |= entry.second.strRange.CompareNoCase(name) == 0;
    // Lookups are compared in both forms, since that list holds names as the engine gave them
    // while name may have gained subscripts.
    if (!is_range && !Contains(lookups, name) && !Contains(lookups, all[i])) m_variables.Add(name);
  }
}

int CParameters::Query(int minor, void* data) {
  // Only some codes receive a GENERALCONTAINER; the others cast data themselves, so request must
  // not be read before the code is known.
  auto* request = static_cast<GENERALCONTAINER*>(data);
  switch (minor) {
    case 0: {
      if (!data) return 1;
      auto* name = static_cast<CString*>(data);
      const CString full = FullName(*name);
      if (!full.IsEmpty()) *name = full;
      return 1;
    }
    case 1: {
      if (!data) return int(m_variables.GetSize());
      auto* out = static_cast<CStringArray*>(data);
      out->RemoveAll();
      out->Append(m_constants);
      out->Append(m_variables);
      // Sorted in a copy and written back by index. The stable sort keeps a constant ahead of a
      // variable whose name differs only in case.
      std::vector<CString> sorted(out->GetData(), out->GetData() + out->GetSize());
      std::stable_sort(sorted.begin(), sorted.end(),
                       [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
      for (size_t i = 0; i < sorted.size(); ++i) (*out)[INT_PTR(i)] = sorted[i];
      // Counts the variables alone: with 3 constants and 5 variables the array receives 8 names
      // and the answer is 5.
      return int(m_variables.GetSize());
    }
    case 2: {
      if (!data) return 0;
      // An element is traded for its range before the search: Price[north] is cut to Price, then
      // completed to Price[Region], the form the lists hold.
      const CString full = FullName(without_subscripts(static_cast<const char16_t*>(data)));
      return Contains(m_constants, full) || Contains(m_variables, full) ? 1 : 0;
    }
    // The caller gets the live map, not a copy: it must not free it, and its entries go with the
    // next Clear or Reload.
    case 3:
      // The map's address does not fit the answer: it goes into `data`.
      if (data) *static_cast<const std::map<uint32_t, tagSUBSCRIPT>**>(data) = &m_subscripts;
      return data ? 1 : 0;
    case 4:
      // Here data is the combo box itself, not a request; with null only the count is returned.
      reset(data, CB_RESETCONTENT);
      for (INT_PTR i = 0; i < m_constants.GetSize(); ++i) add_to(data, CB_ADDSTRING, m_constants[i]);
      return int(m_constants.GetSize());
    case 5:
    case 10: {
      if (!request) return 0;
      // For these codes nCode carries the address of an array, so it must be zero when no array is
      // wanted.
      auto* list = reinterpret_cast<CStringArray*>(request->nCode);
      if (list) list->RemoveAll();
      reset(request->pName, LB_RESETCONTENT);
      reset(request->pData, CB_RESETCONTENT);
      auto add = [&](const CString& text) {
        if (list) list->Add(text);
        add_to(request->pName, LB_ADDSTRING, text);
        add_to(request->pData, CB_ADDSTRING, text);
      };
      for (INT_PTR i = 0; i < m_variables.GetSize(); ++i) {
        if (minor == 5) {
          add(m_variables[i]);
          continue;
        }
        const CString cut = without_subscripts(m_variables[i]);
        CStringArray elements;
        // Code 10 lists one row per element: Stock[Region] with elements [north] and [south] gives
        // Stock[north] and Stock[south]. A variable without elements gives its bare name.
        if (Attribute(cut, 9, elements) > 0 && elements.GetSize() > 0) {
          for (INT_PTR e = 0; e < elements.GetSize(); ++e) add(cut + elements[e]);
        } else {
          add(cut);
        }
      }
      // The number of variables, which for code 10 can differ from the number of rows added.
      return int(m_variables.GetSize());
    }
    case 6:
    case 14: {
      if (!request) return 0;
      auto* list = static_cast<CStringArray*>(request->pName);
      if (list) list->RemoveAll();
      reset(request->pData, CB_RESETCONTENT);
      int n = 0;
      for (INT_PTR i = 0; i < m_constants.GetSize(); ++i) {
        const CString& c = m_constants[i];
        const int close = c.Find(u']');
        // Keeps constants whose first closing bracket is their last character: A[x] and A[x,y]
        // pass, while A and A[x][y] are left out.
        if (close < 0 || close != c.GetLength() - 1) continue;
        if (list) list->Add(c);
        add_to(request->pData, CB_ADDSTRING, c);
        ++n;
      }
      return n;
    }
    // Unlike code 2, subscripts are not cut first, so a constant given with an element is compared
    // as it stands.
    case 7: return data && Contains(m_constants, FullName(static_cast<const char16_t*>(data))) ? 1 : 0;
    case 8: {
      if (!request) return 0;
      reset(request->pData, CB_RESETCONTENT);
      for (INT_PTR i = 0; i < m_variables.GetSize(); ++i)
        add_to(request->pData, CB_ADDSTRING, without_subscripts(m_variables[i]));
      return int(m_variables.GetSize());
    }
    case 9: return 1;
    case 11: {
      if (!request) return 1;
      auto* list = static_cast<CStringArray*>(request->pName);
      if (list) list->RemoveAll();
      reset(request->pData, CB_RESETCONTENT);
      CStringArray ranges;
      // Ranges are fetched from the engine again, not taken from the subscript records; without an
      // engine the targets end up empty and the answer is still 1.
      NameList(8, ranges);
      for (INT_PTR i = 0; i < ranges.GetSize(); ++i) {
        if (list) list->Add(ranges[i]);
        add_to(request->pData, CB_ADDSTRING, ranges[i]);
      }
      return 1;
    }
    case 12:
    case 13: {
      if (!request || !request->pName) return -1;
      CStringArray elements;
      // Here pName is a CString to read, not an array to fill as in codes 6, 11 and 14.
      if (Attribute(*static_cast<CString*>(request->pName), minor == 12 ? 9 : 10, elements) < 0) return -1;
      for (INT_PTR e = 0; e < elements.GetSize(); ++e) {
        // nCode says what pData is: 1 a combo box, 2 a list box, 3 a string array. The target is
        // not emptied first, so rows add to what it holds; another nCode adds nothing but still
        // returns the count.
        switch (request->nCode) {
          case 1: add_to(request->pData, CB_ADDSTRING, elements[e]); break;
          case 2: add_to(request->pData, LB_ADDSTRING, elements[e]); break;
          case 3:
            if (request->pData) static_cast<CStringArray*>(request->pData)->Add(elements[e]);
            break;
        }
      }
      return int(elements.GetSize());
    }
    default: throw CDelvoBase::CDelvoException();
  }
}

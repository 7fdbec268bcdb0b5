/*
 * Reads and writes model values and run series through ControlServices() and turns the answers
 * into text for controls. A run read builds a CTrevikData, fills it through FetchTrevikData and
 * then goes by nPoints, not by the return value. Texts carry references between @ signs;
 * CollectMacroTokens cuts them out and its callers replace them one by one. The subscript test
 * keeps its answers in a list shared by all callers until ClearSubscriptElementCache empties it.
 */
#include "ui/controls/run_data.h"

#include <cmath>
#include <vector>

#include "ui/controls/control.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/string_table.h"
#include "ui/controls/text_macros.h"

namespace {
struct element_answer {
  CString variable;
  CString text;
  BOOL answer;
};
std::vector<element_answer> g_elementCache;
}  // namespace

CString RunFileName(const CString& run) {
  if (run.GetLength() >= 4 && run.Right(4).CompareNoCase(u".qdf") == 0) return run;
  return run + u".qdf";
}

int FetchTrevikData(CTrevikData* data) {
  if (!data || data->strRunFile.IsEmpty() || data->strVariable.IsEmpty()) return -1;
  // A nonzero nNoFetch leaves the record's points as they are, without asking the engine.
  if (data->nNoFetch != 0) return 0;
  return ControlServices().FetchData(data);
}

// The search resumes after the closing @, so one @ never serves two references: "a@x@b@y@" gives
// "@x@" and "@y@". An empty pair "@@" is skipped and an @ without a partner ends the scan. Tokens
// keep their @ signs, and a repeated reference is listed again.
int CollectMacroTokens(const CString& text, CStringArray* tokens) {
  tokens->RemoveAll();
  int at = text.Find(u'@');
  while (at >= 0) {
    const int close = text.Find(u'@', at + 1);
    if (close < 0) break;
    if (close > at + 1) tokens->Add(text.Mid(at, close - at + 1));
    at = text.Find(u'@', close + 1);
  }
  return static_cast<int>(tokens->GetSize());
}

int SetModelValue(CControl* control, const CString& name, float value, BOOL no_rebalance) {
  CString target = name;
  if (target.Find(u'@') >= 0) {
    CStringArray tokens;
    CollectMacroTokens(target, &tokens);
    for (INT_PTR i = 0; i < tokens.GetSize(); ++i) ReplaceStringVariable(&target, tokens[i], tokens[i]);
  }
  const BOOL update = control ? control->m_prop.bUpdateOthers : 1;
  const int result = ControlServices().SetValueAndLog(target, value, update);
  // The result handed back is that of the set above; the outcome of a rebalance is not reported.
  if (!no_rebalance && control) {
    if (control->m_prop.nSumMode == 2) RebalanceSumGroup(control, TRUE);
    if (control->m_prop.nSumMode == 3) RebalanceSumGroup(control, FALSE);
  }
  return result;
}

int GetModelValue(const CString& name, float* value) { return ControlServices().GetValueByName(name, value); }

// The run name counts only when *run_index is -1; with another index the run list decides. Given a
// name, index -2 picks the last loaded run and writes its position back, so with three runs
// *run_index becomes 2. Returns -1 when no run is found, 0 when the series has no points, else 1.
int GetRunValue(const CString& variable, float* value, float* time, const CString* run_name, int* run_index,
                int kind) {
  CString run;
  if (!run_name || run_name->IsEmpty()) {
    if (*run_index < 0) return -1;
  }
  if (run_name && !run_name->IsEmpty() && *run_index == -1) {
    run = *run_name;
  } else {
    CStringArray runs;
    GetRunList(&runs);
    if (*run_index == -2) {
      if (runs.IsEmpty()) return -1;
      *run_index = static_cast<int>(runs.GetSize()) - 1;
    }
    // Indices below -2 name no run either.
    if (*run_index < 0 || *run_index >= runs.GetSize()) return -1;
    run = runs[*run_index];
  }
  CTrevikData data(-1, run, variable, u"Time", 0, 0);
  FetchTrevikData(&data);
  const int n = data.nPoints;
  // A single point answers for every kind, before any time is looked up, so *time stays as it was.
  if (n == 1) {
    *value = data.GetValue(0);
    return 1;
  }
  if (n < 1) return 0;
  // The looked-up time is also handed back to the caller through *time, then the search goes on as
  // for kind 3.
  if (kind >= 0 && kind <= 2) {
    float axis[3] = {0, 0, 0};
    ControlServices().EngineOperation(20, axis);
    *time = axis[kind];
    kind = 3;
  }
  switch (kind) {
    case 3: {
      // A value holds from its own time up to, but not including, the next one. With points at 0,
      // 10 and 20, time 15 reads the value at 10, and 20 or later reads the last. A time before
      // the first point leaves *value as the caller passed it.
      for (int i = 0; i + 1 < n; ++i) {
        if (data.GetTime(i) <= *time && *time < data.GetTime(i + 1)) {
          *value = data.GetValue(i);
          return 1;
        }
      }
      if (data.GetTime(n - 1) <= *time) *value = data.GetValue(n - 1);
      return 1;
    }
    case 4:
      *value = data.GetValue(0);
      return 1;
    case 5:
      *value = data.GetValue(n - 1);
      return 1;
    default:
      if (data.GetTime(n - 1) <= *time) *value = data.GetValue(n - 1);
      return 1;
  }
}

// With a count below 1 the number of points comes from the run's own Time series. The early
// returns for an empty pattern or no points happen before `out` is cleared, so it then keeps its
// old texts.
int BuildTimeSeriesTexts(CStringArray* out, const CString& run, int count, const CString& pattern) {
  if (pattern.IsEmpty()) return -1;
  CStringArray refs;
  CollectMacroTokens(pattern, &refs);
  if (count < 1) {
    CTrevikData times(-1, run, u"Time", u"Time", 0, 0);
    FetchTrevikData(&times);
    count = times.nPoints;
    if (count < 1) return 0;
  }
  out->RemoveAll();
  // Each point gets its own copy of the pattern, because the references are then filled in one
  // after another across all the copies.
  for (int j = 0; j < count; ++j) out->Add(pattern);
  for (INT_PTR r = 0; r < refs.GetSize(); ++r) {
    const CString token = refs[r];
    const CString body = token.Mid(1, token.GetLength() - 2);
    CString variable = body;
    CString format = u"%.2f";
    // The last comma parts name from format, so commas inside subscripts stay in the name when a
    // format follows: "x[a,b],%.0f" gives "x[a,b]" and "%.0f". Without a comma the format is
    // "%.2f".
    const int comma = body.ReverseFind(u',');
    if (comma >= 0) {
      variable = body.Left(comma);
      format = body.Mid(comma + 1);
    }
    CTrevikData data(-1, run, variable, u"Time", 0, 0);
    FetchTrevikData(&data);
    for (int j = 0; j < count; ++j) {
      // A series of one point repeats its value in every text.
      float v = data.nPoints == 1 ? data.GetValue(0) : data.GetValue(j);
      CString text;
      // A reference whose format is not one floating conversion stays.
      if (!FormatControlNumber(&text, format, v)) continue;
      out->ElementAt(j).Replace(token, text);
    }
  }
  return count;
}

// An element counts when it occurs anywhere in the text, without regard to case, so "north" is
// found in "Northern". Negative answers are kept as well, so the cache has to be cleared when a
// variable's elements may have changed.
BOOL HasSubscriptElement(const CString& variable, const CString& text) {
  // Answers are kept per variable and text: another variable's elements
  // give another answer.
  for (const element_answer& e : g_elementCache)
    if (e.text == text && e.variable == variable) return e.answer;
  CTrevikVarAttrib attrib(-1, variable, 9);
  ControlServices().EngineOperation(12, &attrib);
  CString upper = text;
  upper.MakeUpper();
  BOOL answer = FALSE;
  for (INT_PTR i = 0; i < attrib.arrItems.GetSize() && !answer; ++i) {
    CString element = attrib.arrItems[i];
    element.MakeUpper();
    if (!element.IsEmpty() && upper.Find(element) >= 0) answer = TRUE;
  }
  g_elementCache.push_back({variable, text, answer});
  return answer;
}

void ClearSubscriptElementCache() { g_elementCache.clear(); }

// Form 0 demands the brackets and puts them back; other forms accept a list with or without them
// and write it without. At most nine items are kept, and on -1 the text is unchanged.
int MapSubscriptList(CString* text, int form) {
  CString list = *text;
  list.Trim();
  if (list.IsEmpty()) return -1;
  if (form == 0 && (list[0] != u'[' || list[list.GetLength() - 1] != u']')) return -1;
  if (!list.IsEmpty() && list[0] == u'[') list = list.Mid(1);
  if (!list.IsEmpty() && list[list.GetLength() - 1] == u']') list = list.Left(list.GetLength() - 1);
  CStringArray items;
  SplitString(list, u',', &items);
  while (items.GetSize() > 9) items.RemoveAt(9);
  if (items.IsEmpty()) return -1;
  CString joined;
  for (INT_PTR i = 0; i < items.GetSize(); ++i) {
    CString item = items[i];
    CTrevikVarAttrib attrib(-1, item, 10);
    // The engine's answer, when there is one, is what the action mapping then works on; if either
    // step gives nothing, the item goes on as it stood.
    if (ControlServices().EngineOperation(12, &attrib) > 0 && attrib.arrItems.GetSize() > 0) item = attrib.arrItems[0];
    CString mapped;
    if (MapSubscriptTextWithActions(item, &mapped) >= 0) item = mapped;
    item.Trim();
    if (i) joined += u",";
    joined += item;
  }
  *text = form == 0 ? u"[" + joined + u"]" : joined;
  return 1;
}

namespace {
bool EndsWithNoCase(const CString& text, const CString& end) {
  return text.GetLength() >= end.GetLength() && text.Right(end.GetLength()).CompareNoCase(end) == 0;
}
bool StartsWithNoCase(const CString& text, const char16_t* start) {
  const CString s(start);
  return text.GetLength() >= s.GetLength() && text.Left(s.GetLength()).CompareNoCase(s) == 0;
}
// Digits only: atoi alone would read "12x" as 12 and accept a sign.
bool ReadIndex(const CString& text, int* index) {
  if (text.IsEmpty()) return false;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] < u'0' || text[i] > u'9') return false;
  *index = std::atoi(text.ToUtf8().c_str());
  return true;
}
}  // namespace

// The token comes in without its @ signs and is overwritten by its expansion, while `macro`
// receives the form with them, for the caller to search for. Returns 0 when the token is not one
// of these macros or its number cannot be read; an absent run or item still returns 1, with a
// placeholder text.
int ExpandFileMacro(CString* token, const char16_t* keyword, int operation, const char16_t* extension,
                    CString* macro) {
  control_services& s = ControlServices();
  if (token->CompareNoCase(keyword) == 0) {
    CStringArray answer;
    CString text;
    if (operation == 6 || operation == 7 || operation == 9) {
      // These operations fill a wide buffer.
      char16_t buffer[260] = {};
      s.EngineOperation(operation, buffer);
      buffer[259] = 0;
      text = buffer;
    } else {
      s.EngineOperation(operation, &answer);
      if (!answer.IsEmpty()) text = answer[0];
    }
    *token = text.Left(256);
    macro->Format(u"@%s@", keyword);
    if (operation != 6 && !EndsWithNoCase(*token, extension)) *token += extension;
    return 1;
  }
  if (StartsWithNoCase(*token, u"RUN")) {
    *macro = u"@" + *token + u"@";
    int index = 0;
    // Only the last character is read, so these macros reach runs 0 to 9.
    if (!ReadIndex(token->Right(1), &index)) return 0;
    CStringArray runs;
    GetRunList(&runs);
    if (index < runs.GetSize()) {
      const bool no_path = token->GetLength() == 14;
      CString name = runs[index];
      if (!EndsWithNoCase(name, extension)) name += extension;
      if (no_path) {
        // Drops the folder: "dir\base.qdf" becomes "base.qdf".
        const int slash = name.ReverseFind(u'\\');
        if (slash >= 0) name = name.Mid(slash + 1);
      }
      *token = name;
    } else {
      *token = u"NOT LOADED";
    }
    return 1;
  }
  const bool cin = StartsWithNoCase(*token, u"CIN");
  if (cin || StartsWithNoCase(*token, u"DAT")) {
    int index = 0;
    // The number starts at the fifth character, and it may have more than one digit. Only the
    // first 13 items are kept below, so an index of 13 or more gives "N/A".
    if (!ReadIndex(token->Mid(4), &index)) return 0;
    *macro = u"@" + *token + u"@";
    CStringArray answer;
    s.EngineOperation(cin ? 0 : 3, &answer);
    if (answer.IsEmpty() || answer[0].IsEmpty()) {
      *token = u"N/A";
      return 1;
    }
    CStringArray items;
    SplitString(answer[0], u',', &items);
    while (items.GetSize() > 13) items.RemoveAt(13);
    *token = index < items.GetSize() ? items[index] : CString(u"N/A");
    return 1;
  }
  return 0;
}

// A name without brackets gets the engine's ranges appended to strName itself, so the caller sees
// the name changed. "x[a,b]" then yields "a" and "b".
int SplitSubscripts(CTrevikVarAttrib* attrib) {
  attrib->arrSubscripts.RemoveAll();
  int p = attrib->strName.Find(u'[');
  if (p < 1) {
    CTrevikVarAttrib ranges(-1, attrib->strName, 8);
    if (ControlServices().EngineOperation(12, &ranges) == 1 && ranges.arrItems.GetSize() > 0 &&
        ranges.arrItems[0].CompareNoCase(attrib->strName) != 0)
      attrib->strName += ranges.arrItems[0];
    p = attrib->strName.Find(u'[');
    if (p < 1) return -1;
  }
  const CString& n = attrib->strName;
  int start = p + 1;
  for (;;) {
    const int comma = n.Find(u',', start);
    if (comma < 0) break;
    attrib->arrSubscripts.Add(n.Mid(start, comma - start));
    start = comma + 1;
  }
  // The last subscript runs up to the final character, which is taken to be the closing bracket.
  attrib->arrSubscripts.Add(n.Mid(start, n.GetLength() - 1 - start));
  return static_cast<int>(attrib->arrSubscripts.GetSize());
}

BOOL FormatControlNumber(CString* out, const CString& pattern, double value) {
  CString format = pattern;
  bool grouping = false;
  // "%THOU.2f" becomes "%.2f" for the conversion and the digits are grouped afterwards: with a
  // comma as separator, 1234.5 gives "1234.50" and then "1,234.50".
  if (format.GetLength() >= 5 && format.Left(5).CompareNoCase(u"%THOU") == 0) {
    format = u"%" + format.Mid(5);
    grouping = true;
  }
  CString text;
  if (!text.FormatNumber(format, value)) return FALSE;
  if (grouping) text = GroupThousands(text);
  *out = text;
  return TRUE;
}

CString GroupThousands(const CString& text) {
  const control_globals& g = ControlGlobals();
  const CString& decimal = g.decimal_separator;
  const int n = text.GetLength();
  int first = 0;
  while (first < n && !(text[first] >= u'0' && text[first] <= u'9')) ++first;
  if (first == n) return text;
  // Digits straight after the decimal separator are a fraction (".12345").
  if (!decimal.IsEmpty() && first >= decimal.GetLength() &&
      text.Mid(first - decimal.GetLength(), decimal.GetLength()) == decimal)
    return text;
  int end = first;
  while (end < n && text[end] >= u'0' && text[end] <= u'9') ++end;
  CString out = text;
  // Working from the right keeps the remaining positions valid: "1234567" gets separators at 4 and
  // then at 1. Stopping above `first` keeps "123" from getting one in front.
  for (int at = end - 3; at > first; at -= 3) out.Insert(at, g.thousands_separator);
  return out;
}

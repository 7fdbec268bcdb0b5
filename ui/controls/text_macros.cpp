/*
 * Replaces macros in control texts, written as @name@ or @%format,name@, by values from the
 * engine, the model, runs, the string table and string variables. ProcessControlText collects the
 * tokens and passes them to ExpandControlText, which edits the source in place, tries the meanings
 * of a token in a fixed order and copies the result to the output. ExpandEquationMacros and
 * ExpandGraphSeriesText are separate passes for EQUATION[...] and for the labels of graph series.
 * Nothing is kept between calls here; CONTROL_NA stands for a value that could not be had.
 */
#include "ui/controls/text_macros.h"

#include <cmath>
#include <cstdlib>

#include "common/delvo_utilities.h"
#include "ui/controls/control.h"
#include "ui/controls/control_services.h"
#include "ui/controls/run_data.h"
#include "ui/controls/string_table.h"
#include "ui/core/expression.h"

namespace {

bool StartsNoCase(const CString& text, const char16_t* prefix) {
  const CString p(prefix);
  return text.GetLength() >= p.GetLength() && text.Left(p.GetLength()).CompareNoCase(p) == 0;
}

// A whole text read as a number; false for anything else.
bool ParseNumber(const CString& text, double* value) {
  const std::string s = text.ToUtf8();
  if (s.empty()) return false;
  char* end = nullptr;
  // strtod stops at the first character it cannot use, so end must be at the closing zero: "12" is
  // a number, "12abc" is not. On failure value is left alone.
  const double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str() || *end != '\0') return false;
  *value = v;
  return true;
}

struct attribute_prefix {
  const char16_t* prefix;
  int attribute;
};
const attribute_prefix k_attributes[] = {
    {u"COMMENT:", 2}, {u"UNITS:", 1},        {u"EQUATIONS:", 3},   {u"CAUSES:", 4},
    {u"USES:", 5},    {u"INITCAUSES:", 6},   {u"ACTIVECAUSES:", 7}, {u"SUBFAMILY:", 8},
    {u"SUBALL:", 9},  {u"SUBWORK:", 10},     {u"GROUP:", 15},
};

struct file_keyword {
  const char16_t* keyword;
  int operation;
  const char16_t* extension;
};
const file_keyword k_files[] = {
    {u"RUNNAME", 7, u".qdf"}, {u"RUNNAMENOPATH", 7, u".qdf"}, {u"MODELNAME", 6, u".qpm"},
    {u"TOOLSET", 9, u".qts"}, {u"CINFILE", 0, u".cin"},       {u"DATAFILE", 3, u".dat"},
};

CString AfterLastBackslash(const CString& name) {
  const int at = name.ReverseFind(u'\\');
  return at > 0 ? name.Mid(at + 1) : name;
}

// A time word of the run-value macro or a number.
float ReadMacroTime(const CString& text) {
  CString t = text;
  t.Trim();
  const char16_t* words[] = {u"SPECIAL TIME", u"SPECIAL_TIME", u"INITIAL TIME", u"INITIAL_TIME",
                             u"FINAL TIME", u"FINAL_TIME"};
  for (const char16_t* w : words) {
    if (t.CompareNoCase(w) == 0) {
      // Both spellings ask the model for the same name: SPECIAL_TIME becomes SPECIAL TIME. v
      // starts as CONTROL_NA, so a lookup that writes nothing makes ExpandRunValue give up.
      CString name(w);
      name.Replace(u'_', u' ');
      float v = CONTROL_NA;
      GetModelValue(name, &v);
      return v;
    }
  }
  double v = 0;
  // Text that is not wholly a number is read as far as it goes: "12abc" gives 12 and "abc" gives
  // 0, not CONTROL_NA.
  if (!ParseNumber(t, &v)) return static_cast<float>(std::atof(t.ToUtf8().c_str()));
  return static_cast<float>(v);
}

// The run-value macro: 1 done, 0 ends the whole expansion.
int ExpandRunValue(CString* source, const CString& name) {
  // The form is QDF:run:format,time:variable, with format and time optional. "QDF:2:%.1f,50:Stock"
  // gives run "2", index 2, format "%.1f", time 50 and variable "Stock".
  const CString rest = name.Mid(4);
  const int colon = rest.Find(u':');
  if (colon < 0) return -1;  // nothing happens
  const CString run = rest.Left(colon);
  int index = std::atoi(run.ToUtf8().c_str());
  CString after = rest.Mid(colon + 1);
  CString format = u"%.2f";
  const int comma = after.Find(u',');
  if (!after.IsEmpty() && after[0] == u'%' && comma > 0) {
    format = after.Left(comma);
    after = after.Mid(comma + 1);
  }
  CString variable;
  float time;
  const int time_colon = after.Find(u':');
  if (time_colon >= 0) {
    time = ReadMacroTime(after.Left(time_colon));
    variable = after.Mid(time_colon + 1);
  } else {
    time = CONTROL_NA;
    GetModelValue(u"FINAL TIME", &time);
    variable = after;
  }
  float value = CONTROL_NA;
  // time goes in by address and is checked after the call, so a time that was not found ends here
  // as well. The 0 makes ExpandControlText stop at once.
  if (GetRunValue(variable, &value, &time, &run, &index, 3) != 1 || value == CONTROL_NA || time == CONTROL_NA)
    return 0;
  CString text;
  if (!FormatControlNumber(&text, format, value)) return 1;  // the token stays as written
  source->Replace(u"@" + name + u"@", text);
  return 1;
}

}  // namespace

CString EngineStatusText(int status) {
  switch (status) {
    case 0: return u"Idle";
    case 1: return u"In simulation";
    case 2: return u"Simulation frozen";
    case 3: return u"Action blocked (error)";
    case 4: return u"Unable to free memory (error)";
    case 5: return u"In game";
    case 6: return u"Need free";
    case 7: return u"Trevik no loaded";
    case 16: case 32: return u"Flexitune idle";
    case 17: case 33: return u"Flexitune simulating";
    case 18: case 34: return u"Flexitune frozen (error)";
    case 19: case 35: return u"Flexitune blocked action (error)";
    case 20: case 36: return u"Flexitune mem lock (error)";
    case 21: case 37: return u"Flexitune in game";
    case 22: case 38: return u"Flexitune need free (error)";
    // An unknown status gives an empty text, so the status macro disappears from the control text.
    default: return CString();
  }
}

BOOL FormatMacroValue(CString* out, const CString& pattern, double value) {
  CString text;
  // The pattern comes from a screen text: it is checked before anything
  // is formatted with it, whichever form is finally used.
  if (!FormatControlNumber(&text, pattern, value)) return FALSE;
  // Large values of either sign switch to exponent form whatever the pattern says: 12345678
  // becomes 1.234568e+07.
  if (std::fabs(value) > 9999999.0) text.FormatNumber(u"%e", value);
  // At most 16 characters are shown: 1234.5 with "%.12f" has 17 and loses its last digit.
  text = text.Left(16);
  *out = text.IsEmpty() ? CString(u"Error!") : text;
  return TRUE;
}

void ReplaceStringVariable(CString* text, const CString& token, const CString& pattern) {
  if (token.IsEmpty() || token[0] != u'@') return;
  CString value;
  ControlServices().GetStringVariable(token, &value);
  // An empty value counts as not found and the text stays as written; ExpandStringVariables, in
  // contrast, drops such a token.
  if (value.IsEmpty()) return;
  // token is the name to look up, pattern the text to replace; they differ when the token in the
  // text carries a format. A bare "Name" is searched as "@Name@".
  const CString find = (!pattern.IsEmpty() && pattern[0] == u'@') ? pattern : u"@" + pattern + u"@";
  text->Replace(find, value);
}

int ExpandAtReferences(CString* text) {
  if (text->Find(u'@') < 0) return -1;
  CStringArray tokens;
  // The tokens are collected before anything is replaced, so an "@" pair brought in by a value
  // gets no lookup of its own. The result counts tokens found, replaced or not.
  CollectMacroTokens(*text, &tokens);
  for (INT_PTR i = 0; i < tokens.GetSize(); ++i) ReplaceStringVariable(text, tokens[i], tokens[i]);
  return static_cast<int>(tokens.GetSize());
}

int GetValueWithReferences(const CString& name, float* value) {
  // A copy is expanded so that the caller's name stays as it is: with @REGION@ set to North,
  // "Stock[@REGION@]" asks for "Stock[North]".
  CString target = name;
  if (target.Find(u'@') >= 0) ExpandAtReferences(&target);
  return ControlServices().GetValue(target, value);
}

CString ExpandStringVariables(const CString& text) {
  // One pass from left to right: a value is never searched again, so a
  // value that holds its own token cannot expand for ever.
  CString out;
  int pos = 0;
  for (;;) {
    // With @USER@ set to Ann, "Hi @USER@, 5@" gives "Hi Ann, 5@": the last "@" has no partner, so
    // the rest is copied unchanged.
    const int open = text.Find(u'@', pos);
    const int close = open < 0 ? -1 : text.Find(u'@', open + 1);
    if (close < 0) {
      out += text.Mid(pos);
      return out;
    }
    const CString name = text.Mid(open + 1, close - open - 1);
    CString value;
    ControlServices().GetStringVariable(u"@" + name + u"@", &value);
    out += text.Mid(pos, open - pos);
    out += value;
    pos = close + 1;
  }
}

int ExpandControlText(const CStringArray& tokens, CString* output, CString* source, const float* graph_time) {
  control_services& s = ControlServices();
  for (INT_PTR k = 0; k < tokens.GetSize(); ++k) {
    const CString& t = tokens[k];
    // Tokens come with an "@" at both ends. "@%.1f,Stock@" gives the format "%.1f" and the name
    // "Stock"; without a leading "%" the whole body is the name, commas included.
    const CString body = t.Mid(1, t.GetLength() - 2);
    CString format = u"%.2f";
    CString name = body;
    const int comma = body.Find(u',');
    if (!body.IsEmpty() && body[0] == u'%' && comma > 0) {
      format = body.Left(comma);
      name = body.Mid(comma + 1);
    }
    bool handled = false;
    if (name.CompareNoCase(u"WB VAR") == 0 || name.CompareNoCase(u"WBVAR") == 0) {
      source->Replace(u"@" + name + u"@", s.GetEngineInfo(13).Left(255));
      handled = true;
    } else if (name.CompareNoCase(u"TrevikStatus") == 0 || name.CompareNoCase(u"Trevik Status") == 0) {
      source->Replace(u"@" + name + u"@", EngineStatusText(s.GetEngineStatus()));
      handled = true;
    } else {
      for (const file_keyword& f : k_files) {
        CString expanded = name;
        CString macro;
        if (!ExpandFileMacro(&expanded, f.keyword, f.operation, f.extension, &macro)) continue;
        const CString kw(f.keyword);
        if (kw == u"RUNNAMENOPATH") {
          source->Replace(macro, AfterLastBackslash(expanded));
        } else if (kw == u"MODELNAME" || kw == u"TOOLSET") {
          source->Replace(u"@" + kw + u"@", expanded);
        } else if (kw == u"CINFILE" || kw == u"DATAFILE") {
          expanded.Replace(u',', u'\n');
          source->Replace(macro, expanded);
        } else {
          source->Replace(macro, expanded);
        }
        handled = true;
        break;
      }
    }
    if (!handled) {
      if (name.CompareNoCase(u"SPECIAL TIME") == 0 || name.CompareNoCase(u"SPECIAL_TIME") == 0) {
        // v starts at 0 here, not CONTROL_NA: a lookup that writes nothing shows "0.00" with the
        // default format.
        float v = 0.0f;
        GetModelValue(u"\u00AB\u00ABDELVO\u00BBSPECIAL TIME\u00BB", &v);
        CString text;
        if (FormatMacroValue(&text, format, v)) source->Replace(t, text);
        handled = true;
      } else if (name.CompareNoCase(u"GRAPHTIME") == 0 || name.CompareNoCase(u"GRAPHDISPLAYTIME") == 0) {
        CString text;
        if (graph_time && FormatMacroValue(&text, format, *graph_time)) source->Replace(t, text);
        handled = true;
      } else {
        float v = CONTROL_NA;
        // The name is tried as a model value first and as a plain number second, so "@%.0f,12@"
        // can give "12". With neither, handled stays false and the steps below get their turn.
        if (GetValueWithReferences(name, &v) < 1) {
          double number = 0;
          if (ParseNumber(name, &number)) v = static_cast<float>(number);
        }
        if (v != CONTROL_NA) {
          CString text;
          // A refused format leaves the token as written.
          if (FormatMacroValue(&text, format, v)) source->Replace(t, text);
          handled = true;
        }
      }
    }
    // The prefix forms.
    if (StartsNoCase(name, u"ST:") || StartsNoCase(name, u"@ST:")) {
      CString n = name;
      if (!n.IsEmpty() && n[0] == u'@') n = n.Mid(1);
      if (!n.IsEmpty() && n[n.GetLength() - 1] == u'@') n = n.Left(n.GetLength() - 1);
      CString entry;
      LookupStringTable(std::atoi(n.Mid(3).ToUtf8().c_str()), &entry);
      ReplaceNoCase(source, t, entry);
      handled = true;
    } else if (StartsNoCase(name, u"SUBSCRIPT:") || StartsNoCase(name, u"SUBSC:")) {
      CString list = name.Mid(name.Find(u':') + 1);
      if (!list.IsEmpty() && list[list.GetLength() - 1] == u'@') list = list.Left(list.GetLength() - 1);
      if (MapSubscriptList(&list, 1) == 1) ReplaceNoCase(source, t, list);
      handled = true;
    }
    for (const attribute_prefix& a : k_attributes) {
      if (handled) break;
      if (!StartsNoCase(name, a.prefix)) continue;
      CString variable = name.Mid(CString(a.prefix).GetLength());
      if (variable.CompareNoCase(u"WBVAR") == 0) variable = s.GetEngineInfo(13);
      CTrevikVarAttrib attrib(-1, variable, a.attribute);
      // Only the first item is shown. If the engine has none, handled stays false and the name is
      // still tried as a string variable.
      if (s.EngineOperation(12, &attrib) > 0 && attrib.arrItems.GetSize() > 0) {
        ReplaceNoCase(source, t, attrib.arrItems[0]);
        handled = true;
      }
    }
    if (StartsNoCase(name, u"QDF:")) {
      const int r = ExpandRunValue(source, name);
      // Leaves before the output is written; replacements already made stay in source.
      if (r == 0) return 0;
      if (r == 1) handled = true;
    }
    if (!handled) {
      // The last resort asks for the name without its format but replaces the whole token:
      // "@%.1f,Name@" looks up "@Name@". The length test gives a lone "@" its second one.
      CString token = name;
      if (token.IsEmpty() || token[0] != u'@') token = u"@" + token;
      if (token[token.GetLength() - 1] != u'@' || token.GetLength() == 1) token += u"@";
      ReplaceStringVariable(source, token, t);
    }
  }
  // Runs after the replacements so that subscripts inside the inserted values are mapped too.
  MapSubscriptsInText(source, TRUE);
  if (output != source && output->CompareNoCase(*source) != 0) *output = *source;
  return 1;
}

int ProcessControlText(CString* output, CString* source, BOOL use_string_table, const float* graph_time) {
  try {
    CStringArray tokens;
    CollectMacroTokens(*source, &tokens);
    const int result = ExpandControlText(tokens, output, source, graph_time);
    // The finished text is itself read as a number: "12" is replaced by entry 12, and text without
    // a leading number by entry 0.
    if (use_string_table) {
      CString entry;
      LookupStringTable(std::atoi(output->ToUtf8().c_str()), &entry);
      *output = entry;
    }
    return result;
  } catch (...) {
    return -1;
  }
}

void ExpandEquationMacros(CString* text) {
  int from = 0;
  for (;;) {
    const int open = text->Find(u"EQUATION[", from);
    if (open < 0) return;
    const int close = text->Find(u']', open + 9);
    if (close < 0) return;
    // "EQUATION[" is 9 characters long. "EQUATION[2*3,%.0f]" has the content "2*3,%.0f", which
    // gives the format "%.0f", the expression "2*3" and the text "6".
    CString content = text->Mid(open + 9, close - open - 9);
    content.Remove(u'\n');
    content.Remove(u'\r');
    CString format = u"%.2f";
    // The last comma starts the format, so commas in an argument list stay with the expression,
    // which then needs a format after it.
    const int comma = content.ReverseFind(u',');
    if (comma >= 0) {
      format = content.Mid(comma + 1);
      content = content.Left(comma);
    }
    CExpression expression;
    double value = 0;
    CString result;
    // SetText returns -1 for success.
    if (expression.SetText(content) != -1 || expression.Evaluate(&value) != EXPR_OK ||
        !FormatControlNumber(&result, format, value))
      return;  // this one stays, and so do the ones after it
    *text = text->Left(open) + result + text->Mid(close + 1);
    // Go on after the value: it is never searched again.
    from = open + result.GetLength();
  }
}

void ExpandGraphSeriesText(const CString& series_in, CString* output, const CString& pattern, int kind) {
  CString series = series_in;
  if (series.Left(12) == u"DelvoSeries_") {
    const int comma = series.Find(u',');
    if (comma > 0) {
      series = series.Mid(comma + 1);
      series.Trim();
    }
  }
  if (pattern.IsEmpty()) {
    *output = series;
    MapSubscriptsInText(output, TRUE);
    return;
  }
  CString subscripts, run, axis, param;
  CString items[8];
  CString joined;
  float bound = 0.0f;
  // Other kinds leave the parts empty, so @PARAM@, @RUNNAME@ and the like vanish from the pattern.
  if (kind >= 1 && kind <= 6) {
    CString s = series;
    if (kind == 5 || kind == 6) {
      const int eq = s.Find(u'=');
      if (eq >= 0) {
        bound = static_cast<float>(std::atof(s.Mid(eq + 1).ToUtf8().c_str()));
        // The "=" goes together with the eight characters before it: with "=" at position 19 the
        // first 11 characters stay, and with eight or fewer before it nothing does.
        s = s.Left(eq - 8 > 0 ? eq - 8 : 0);
      }
    }
    int cut = 0;
    const int n = s.GetLength();
    // cut is the length of the word plus two, which takes a comma and a blank with it: "Stock,
    // base, LHS" has 16 characters, and the first 11, "Stock, base", stay.
    if (n >= 3 && s.Right(3).CompareNoCase(u"LHS") == 0) { axis = s.Right(3); cut = 5; }
    if (n >= 3 && s.Right(3).CompareNoCase(u"RHS") == 0) { axis = s.Right(3); cut = 5; }
    if (n >= 4 && s.Right(4).CompareNoCase(u"BOTH") == 0) { axis = s.Right(4); cut = 6; }
    if (n >= 6 && s.Right(6).CompareNoCase(u"CUSTOM") == 0) { axis = s.Right(6); cut = 8; }
    int axis_pos;
    if (cut) {
      s = s.Left(n - cut > 0 ? n - cut : 0);
      axis_pos = s.ReverseFind(u',');
      // with an axis word the run ends at the series' last comma
      axis_pos = s.GetLength();
    } else {
      axis_pos = s.GetLength();
    }
    // The run is what follows the last comma, so commas between subscripts do not disturb it:
    // "Stock[a,b], base" gives "Stock[a,b]" and "base".
    const int last_comma = s.Left(axis_pos).ReverseFind(u',');
    if (last_comma >= 0) {
      param = s.Left(last_comma);
      run = s.Mid(last_comma + 1, axis_pos - last_comma - 1);
      const int open = param.Find(u'[');
      if (open >= 0) {
        const int close = param.Find(u']', open);
        subscripts = close > open ? param.Mid(open + 1, close - open - 1) : param.Mid(open + 1);
        param = param.Left(open);
      }
      CStringArray parts;
      if (!subscripts.IsEmpty()) SplitString(subscripts, u',', &parts);
      for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
        CString item = parts[i];
        item.Trim();
        CString mapped = item;
        if (MapSubscriptTextWithActions(item, &mapped) < 0) mapped = item;
        if (i) joined += u",";
        joined += mapped;
        if (i < 8) {
          // The numbered texts are upper case and end at eight; joined holds all of them as
          // mapped.
          items[i] = mapped;
          items[i].MakeUpper();
        }
      }
    }
  }
  subscripts.Trim();
  run.Trim();
  axis.Trim();
  param.Trim();
  CString copy = pattern;
  for (int i = 0; i < 8; ++i) {
    CString key;
    key.Format(u"@SUBSC%d@", i + 1);
    ReplaceNoCase(&copy, key, items[i]);
  }
  ReplaceNoCase(&copy, u"@SUBSC@", joined);
  ReplaceNoCase(&copy, u"@RUNNAMENOPATH@", AfterLastBackslash(run));
  ReplaceNoCase(&copy, u"@RUNNAME@", run);
  ReplaceNoCase(&copy, u"@AXIS@", axis);
  ReplaceNoCase(&copy, u"@PARAM@", param);
  if (kind == 5 || kind == 6) {
    CString upper = copy;
    upper.MakeUpper();
    // In "@%.1f,BOUND@" the word is at 6 and the "@" before it at 0; the text between, "%.1f,",
    // loses its comma and formats the bound. "@BOUND@" leaves no format and uses "%.2f". Positions
    // come from the upper-case copy, the cuts are made in copy itself.
    const int at = upper.Find(u"BOUND@");
    const int open = at > 0 ? copy.Left(at).ReverseFind(u'@') : -1;
    if (open >= 0) {
      CString format = copy.Mid(open + 1, at - open - 1);
      format = format.Left(format.GetLength() > 0 ? format.GetLength() - 1 : 0);
      if (format.IsEmpty()) format = u"%.2f";
      CString value;
      if (FormatControlNumber(&value, format, bound)) copy = copy.Left(open) + value + copy.Mid(at + 6);
    }
  }
  // The remaining "@name@" pairs become string variables, in one pass.
  CString expanded;
  int pos = 0;
  for (;;) {
    const int open = copy.Find(u'@', pos);
    const int close = open < 0 ? -1 : copy.Find(u'@', open + 1);
    // "@@" holds no name and is copied as it stands; a single "@" without a partner ends the
    // search.
    if (close < 0 || close == open + 1) {
      if (close == open + 1 && close >= 0) {
        expanded += copy.Mid(pos, close + 1 - pos);
        pos = close + 1;
        continue;
      }
      expanded += copy.Mid(pos);
      break;
    }
    CString value;
    ControlServices().GetStringVariable(copy.Mid(open, close - open + 1), &value);
    expanded += copy.Mid(pos, open - pos);
    expanded += value;
    pos = close + 1;
  }
  *output = expanded.IsEmpty() ? series : expanded;
}

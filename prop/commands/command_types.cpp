/*
 * Holds the fixed tables behind the command lists and the small parsers for command texts. Two
 * lists map between type names and numbers in different ways: one needs a lookup through a
 * parallel number table, the other uses the position as the number. The engine syntax is a
 * two-level table, where row 0 gives the groups and the rows after it give the argument templates
 * of one group each. The splitting and number functions take stored command texts apart again and
 * give defined results for empty or malformed input.
 */
#include "prop/commands/command_types.h"

#include <cstdlib>
#include <iterator>
#include <string>

const char16_t* const CommandTypeNames[COMMAND_TYPE_COUNT] = {
    u"External", u"Graph", u"Link",   u"Multimedia",      u"Process", u"Simulation", u"Subscript grid",
    u"Table",    u"Trvapp", u"Trevik tool cmd", u"View", u"XCommand", u"Network"};
// Runs parallel to CommandTypeNames, so an entry added to one needs the same place in the other.
// The number is not the place: Table stands at place 7 with number 128, and Trvapp at place 8 has
// number 7.
const int CommandTypeNumbers[COMMAND_TYPE_COUNT] = {0, 1, 2, 3, 4, 5, 6, 128, 7, 8, 9, 10, 121};

// Here the place is the number, so the order must stay as it is. Places 11 and 12, Menu and
// Script, are numbers that CommandTypeLabel does not find and answers with an empty text.
const char16_t* const SelectableTypeNames[SELECTABLE_TYPE_COUNT] = {
    u"External", u"Graph",  u"Link",           u"Multimedia", u"Process",  u"Simulation", u"Subscript grid",
    u"Trvapp",   u"Trevik tool cmd", u"View", u"XCommand",   u"Menu",     u"Script"};

CString CommandTypeLabel(int type) {
  for (int i = 0; i < COMMAND_TYPE_COUNT; ++i)
    if (CommandTypeNumbers[i] == type) return CString(CommandTypeNames[i]);
  return CString();
}

namespace {

// The order is tied to the syntax table below: group g has its templates in row g + 1.
const char16_t* const groups[] = {u"FILE>",    u"GAME>",      u"IFTHENELSE", u"LOG>",  u"MENU>",     u"SETTING>",
                                  u"SIMULATE>", u"SPECIAL>", u"FLEXITUNE>", u"TEST>", u"TIMEAXIS>"};

// Templates are plain text for the user to complete; nothing here parses the braces or bars.
const char16_t* const file_templates[] = {u"COPY|{oldname}|{newname}", u"CREATE|{filename}", u"DELETE|{filename}",
                                          u"EXISTS|{filename}", u"RENAME|{oldname}|{newname}"};
const char16_t* const game_templates[] = {
    u"BACKUP|{totime}",   u"ENDGAME",  u"GAMEINTERVAL|{value}", u"GAMEON", u"READGIN|{filename}",
    u"READGVARS|{filename}|{tilltime}", u"RELOAD", u"WRITEGIN|{filename}[|{savelist}]",
    u"WRITEGVARS|{qdffilename}|{ginfilename}"};
const char16_t* const log_templates[] = {u"CREATE|{filename}", u"MESSAGE|{filename}|{message}",
                                         u"TIMESTAMP|{filename}"};
const char16_t* const menu_templates[] = {
    u"DAT2QDF|{datafile or ?}|{qdffile or ?}",
    u"GAME",
    u"LOAD_RUN|{runname or ?}",
    u"RUN{|o}",
    u"RUN1{|o}",
    u"RUN_OPTIMIZE{|o}",
    u"RUN_SENSITIVITY{|o}",
    u"FLEXITUNE|{O}",
    u"TAB2QDF|{tabfile or ?}|{outfile or ?}|{format file}",
    u"QDF2DAT|{qdffile or ?}|{datfile or ?}|{savelist or ?}|{+}|",
    u"QDF2TAB|{qdffile or ?}|{tabfile or ?}|{savelist or ?}|{+*!number}",
    u"QDF2WK1|{qdffile or ?}|{tabfile or ?}|{savelist or ?}|{+*!number}",
    u"QDF2XLS|{qdffile or ?}|{tabfile or ?}|{savelist or ?}|{+*!number}",
    u"WK12QDF|{tabfile or ?}|{outfile or ?}|{format file}",
    u"XLS2QDF|{tabfile or ?}|{outfile or ?}|{format file}"};
const char16_t* const setting_templates[] = {u"EXPORTSIZE|{n}", u"EXTERNALFUNCTION|{dll name}", u"HOVERCOM",
                                             u"PRINTOPTQUERY|{n}", u"SHOWMACRO|{n}", u"SHOWWARNING|{n}",
                                             u"SIZEINCHES|{n}"};
const char16_t* const simulate_templates[] = {
    u"1TABCHG|{varname}",
    u"ADDCIN|{cinfile}",
    u"ADDDATA|{qdffile}",
    u"BASED|{oldrun}",
    u"CHGFILE|{cinfile}",
    u"DATA|{filelist}",
    u"GETCNSTCHG|{varname}",
    u"GETTABCHG|{varname}",
    u"MINMEM|{n}",
    u"OPTPARM|{optfile}",
    u"PAYOFF|{payfile}",
    u"READCIN|{cinfile}",
    u"READRUNCHG|{oldfile}",
    u"RESUME|{n}",
    u"RUNNAME|{runname}",
    u"SAVELIST|{savelist}",
    u"SENSITIVITY|{sens file}",
    u"SENSSAVELIST|{savelist}",
    u"SETVAL|{var=val or var((x1,y1)...(xn,yn)) or var :IS: literal}",
    u"SPREADALIAS|{?alias=filename.xls}",
    u"WRITECIN|{cinfile}"};
const char16_t* const special_templates[] = {
    u"ASKYESNO|{question}",       u"CLEARRUNS|{n}",     u"LOADMODEL|{mdlname}",
    u"LOADRUN|{runname}",         u"LOADTOOLSET|{toolname}", u"MESSAGE|{severe}|{title}|{string}",
    u"READCUSTOM|{graphfile}",    u"READINI|{inifile}", u"SETWBITEM|{varname}",
    u"STOP|{message}",            u"STOPSIM|{option}",  u"SUBSCRIPT|{range}|{elem1}|{elem2}",
    u"VARSELECT|{prompt}"};
const char16_t* const flexitune_templates[] = {u"AUTO|n {n is 0 or 1}", u"FLEXITUNE>GO|n {(n is 0 or 1)}"};
const char16_t* const timeaxis_templates[] = {u"RESET", u"SPECIALTIME|{value}", u"STARTTIME|{value}",
                                              u"STOPTIME|{value}"};

struct syntax_row {
  const char16_t* const* entries;
  int count;
};

// LOG>, for example, is group 3 and finds its three templates in row 4. The empty rows 3 and 10
// belong to IFTHENELSE and TEST>, which have no templates; without these rows the groups after
// them would show the templates of another group.
const syntax_row syntax[] = {
    {groups, int(std::size(groups))},
    {file_templates, int(std::size(file_templates))},
    {game_templates, int(std::size(game_templates))},
    {nullptr, 0},
    {log_templates, int(std::size(log_templates))},
    {menu_templates, int(std::size(menu_templates))},
    {setting_templates, int(std::size(setting_templates))},
    {simulate_templates, int(std::size(simulate_templates))},
    {special_templates, int(std::size(special_templates))},
    {flexitune_templates, int(std::size(flexitune_templates))},
    {nullptr, 0},
    {timeaxis_templates, int(std::size(timeaxis_templates))},
};

}  // namespace

int SyntaxEntries(int number, const char16_t* const** entries) {
  // Rows run from 0 to 11. A number outside gives null and 0, the same as a group without
  // templates, so a loop bounded by the count never touches the null pointer.
  if (number < 0 || number >= int(std::size(syntax))) {
    *entries = nullptr;
    return 0;
  }
  *entries = syntax[number].entries;
  return syntax[number].count;
}

int FillSyntaxList(CComboBox* list, int number) {
  // A null list or one without a window counts as zero entries.
  if (!list || !list->GetSafeHwnd()) return 0;
  list->ResetContent();
  const char16_t* const* entries = nullptr;
  const int count = SyntaxEntries(number, &entries);
  for (int i = 0; i < count; ++i) list->AddString(entries[i]);
  return count;
}

// One pass that flips `quoted` at each double quote and cuts only while it is false. With a comma
// as separator, a,"b,c",,d gives four fields: a, "b,c", an empty one and d. After an unclosed
// quote the rest of the text stays in one field. The returned pointer is the caller's own
// `fields`.
CStringArray* SplitUnquoted(const CString& text, char16_t separator, CStringArray* fields) {
  fields->RemoveAll();
  // Every field is kept, empty ones too: a command's fields are known by
  // their places, and an empty field (a range without its start) must not
  // swallow the fields after it.
  CString field;
  bool quoted = false;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t c = text[i];
    if (c == u'"') quoted = !quoted;
    if (c == separator && !quoted) {
      fields->Add(field);
      field.Empty();
    } else {
      field += c;
    }
  }
  // The last field has no separator behind it, so it is added after the loop.
  fields->Add(field);
  return fields;
}

// Reading stops at the first character that does not fit: "12 px" gives 12 and "2.9" gives 2. A
// caller cannot tell a text without a number from a real 0.
int LeadingInt(const CString& text) {
  const std::string s = text.ToUtf8();
  return int(std::strtol(s.c_str(), nullptr, 10));
}

// Reads "1.5 s" as 1.5 and, like LeadingInt, answers 0 for a text without a number.
float LeadingFloat(const CString& text) {
  const std::string s = text.ToUtf8();
  return std::strtof(s.c_str(), nullptr);
}

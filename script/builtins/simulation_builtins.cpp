// Built-ins for simulation, engine commands and host requests.
#include "script/builtins/builtin_handlers.h"
#include "script/builtins/builtin_support.h"

namespace builtin {

namespace {

// Takes the text by value, so the buffer handed to the command lasts for the whole call. The
// returned number is the command's answer, which RunCommandFunction passes on and
// RunCommandStatement drops.
int engine_command(builtin_call& c, CString text) {
  return Command(c, 7, 0, const_cast<char16_t*>(text.GetString()));
}

}  // namespace

int RunCommandStatement(builtin_call& c) {
  CString text = c.args;
  // Blanks go first, so that the quotes stand at the very ends when StripQuotes looks at the text.
  // The value is resolved last, on the bare text.
  text.Trim();
  StripQuotes(text);
  c.fn.ResolveValue(text);
  engine_command(c, text);
  return 1;
}

int RunCommandFunction(builtin_call& c) {
  c.result = IntText(engine_command(c, Whole(c, true, true)));
  return 1;
}

// Maps the script's name to the second number of command 5, so RunGame sends 5, 5. An unlisted
// name sends nothing and still returns 1.
int Simulation(builtin_call& c) {
  static const struct {
    const char16_t* name;
    int kind;
  } kKinds[] = {{u"SimulationContinue", 1}, {u"SimulationRun", 2}, {u"SimulationStop", 3},
                {u"ContinueGame", 4},       {u"RunGame", 5}};
  for (const auto& k : kKinds)
    if (SameNoCase(c.name, k.name)) Command(c, 5, k.kind, nullptr);
  return 1;
}

int SetWipStatus(builtin_call& c) {
  // A status that does not read as a whole number is sent as 0.
  const int status = ScanInt(Whole(c, true, true)).value_or(0);
  // The status itself is carried in the pointer argument; there is no object behind it.
  Command(c, 104, 55, reinterpret_cast<void*>(intptr_t(status)));
  return 1;
}

int HostDialog(builtin_call& c) {
  static const struct {
    const char16_t* name;
    const char16_t* text;
  } kDialogs[] = {{u"DisplayDataCentreDialog", u"Display DataCentre Dialog"},
                  {u"DisplayExternalFunctionVersion", u"Display External Function Version"},
                  {u"DisplayGameRecorderDialog", u"Display GameRecorder Dialog"},
                  {u"DisplayMemfileToolsDialog", u"Display Memfile Tools Dialog"},
                  {u"EditModelINI", u"Edit model.ini"},
                  {u"DisplayMapDDESettings", u"Map DDE settings"}};
  // The dialog is chosen by its text, not by a number, so the strings in the table must stay
  // exactly as the host expects them.
  for (const auto& d : kDialogs)
    if (SameNoCase(c.name, d.name)) c.fn.HostRequest(9, 5, reinterpret_cast<intptr_t>(d.text), 0);
  return 1;
}

// Accepts the call and has no effect; c.result keeps what it held.
int Nothing(builtin_call&) { return 1; }

int GetWipStatus(builtin_call& c) {
  // The same query as in ProjectWip, but with no text to fill in, so only the number comes back.
  c.result = IntText(Command(c, 104, 56, nullptr));
  return 1;
}

int EngineStatus(builtin_call& c) {
  c.result = IntText(Command(c, 109, 14, nullptr));
  return 1;
}

}  // namespace builtin

// Runs, engine commands, values and engine operations through the core
// object (see delvo_base.h).
#include <cmath>
#include <cstdlib>

#include "engine/foundation/na_value.h"
#include "platform/framework/afxwin.h"
#include "platform/win32/message_box.h"
#include "platform/window/presenter.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"
#include "ui/core/project.h"
#include "ui/core/set_cur_dir.h"
#include "ui/core/value_manager.h"

namespace {

// Starts, steps and finishes simulation runs, passes commands to the engine and reads and sets
// values. RunSimulation picks a run by kind; RunInterval and RunToEnd step the engine, let the
// value manager record the watched values, tell the controls, then close the run and show the
// messages the engine held. Values are set through SetValueAndLog, which builds a command for
// PreprocessCommand, and read through GetValue. In open mode 2 runs, commands and reads go to the
// network request function instead of the local engine. The engine's status decides what may be
// done: 0 allows a start, 1 and 5 mean a run is open, and 7 means there is no engine.
constexpr char16_t SIM_STEPS[] = u"\u00AB\u00ABDELVO\u00BBsim steps\u00BB";
constexpr char16_t SPECIAL_TIME[] = u"\u00AB\u00ABDELVO\u00BBSPECIAL TIME\u00BB";
constexpr char16_t INITIAL_TIME[] = u"\u00AB\u00ABDELVO\u00BBINITIAL TIME\u00BB";
constexpr char16_t FINAL_TIME[] = u"\u00AB\u00ABDELVO\u00BBFINAL TIME\u00BB";
// The four names above share this start. GetValue looks for it to send such a name to
// GetValueByName rather than to the engine.
constexpr char16_t PSEUDO_PREFIX[] = u"\u00AB\u00ABDELVO\u00BB";

bool starts_nocase(const CString& text, const char16_t* prefix) {
  const int n = int(std::char_traits<char16_t>::length(prefix));
  return text.GetLength() >= n && text.Left(n).CompareNoCase(prefix) == 0;
}

// Only the text is raised to upper case, so the part looked for must be given in upper case.
bool contains_upper(const CString& text, const char16_t* part) {
  CString upper = text;
  upper.MakeUpper();
  return upper.Find(part) >= 0;
}

bool is_missing(float v) { return v == na_value(); }

// The engine's messages from its recover level up: a run that ends with one
// of those did not do all it was asked.
constexpr int LEVEL_OF_ERRORS = 8;

// The quiet level goes back to 1 however the command ends.
struct quiet_scope {
  // Null means the quiet level was not changed and there is nothing to put back.
  CTrevikDll* engine = nullptr;
  ~quiet_scope() {
    if (engine) engine->BeQuiet(1);
  }
};

}  // namespace

float CDelvoBase::TimeStep(bool* known) {
  // A caller may divide by the result only when known is set; a missing, zero, negative or
  // non-finite step leaves it false.
  float dt = 0;
  *known = m_pEngine && m_pEngine->GetValue(u"TIME STEP", &dt) == 1 && std::isfinite(dt) && dt > 0;
  return dt;
}

int CDelvoBase::SaveStep() {
  float saveper = 0;
  bool known = false;
  const float dt = TimeStep(&known);
  if (!known || !m_pEngine || m_pEngine->GetValue(u"SAVEPER", &saveper) != 1 || !(saveper > 0)) return 1;
  // Time steps per saved point: SAVEPER 1 with TIME STEP 0.25 gives 4. A SAVEPER shorter than the
  // step would give 0 and becomes 1, since RunSteps divides by this number. The upper bound keeps
  // the conversion to int in range.
  const double k = std::floor(double(saveper) / double(dt));
  return k >= 1 && k < 1e9 ? int(k) : 1;
}

void CDelvoBase::NotifyControlsDuringRun(int force) {
  // Without force the controls are told only while the project's bWipState is 1. The calls at the
  // end of a run use force, so that the final values are shown in either case.
  if (!force && !(m_pProject && m_pProject->bWipState == 1)) return;
  {
    // Each control asks the engine for its values, and each engine call
    // would switch to the model's folder and back: switched once for all.
    CSetCurDir here(m_engineHost.model_folder);
    DelvoCommandProc(106, 2, nullptr);
  }
  // On a display the user sees each step, though the run keeps the thread
  // busy until its end.
  plat_present_now();
}

int CDelvoBase::RunSimulation(int kind) {
  // An unknown kind throws before the host hears of a run.
  if (kind < 1 || kind > 6) throw CDelvoException();
  // The host's extension is told before and after the run. Its answers are ignored, and without an
  // extension the calls do nothing.
  CallHostCallback(1029, reinterpret_cast<intptr_t>("Before Simulation Procedure"), nullptr);
  int result = -1;
  switch (kind) {
    case 1: result = RunInterval(0); break;
    case 2: result = RunToEnd(0); break;
    case 3: result = StopSteppedRun(); break;
    case 4: result = RunInterval(1); break;
    case 5: result = RunToEnd(1); break;
    case 6: result = RunFlexitune(); break;
  }
  CallHostCallback(1029, reinterpret_cast<intptr_t>("After Simulation Procedure"), nullptr);
  return result;
}

int CDelvoBase::RunSteps(int count, int save_step) {
  int last = -1;
  // The model's folder current once for the steps, not at each engine call.
  CSetCurDir here(m_engineHost.model_folder);
  for (int i = 1; i - 1 < count; ++i) {
    // With 8 steps and a save step of 4 the controls are told before steps 4 and 8, and once more
    // after the loop.
    if (i % save_step == 0) NotifyControlsDuringRun(0);
    // 1 means the run goes on. RunInterval takes 0 as the end of the run and -1 as a run the
    // engine stopped, so either one ends the loop.
    last = m_pEngine ? m_pEngine->ContinueSimulation(1) : -1;
    // Watched values are recorded after each step, also after the one that ended the run. GetValue
    // marks the record as missing before it reads, so a failed read is recorded as missing and not
    // as 0.
    if (value_manager)
      value_manager->Record([this](const std::u16string& name) {
        DELVOVALUE record;
        record.strName = CString(name);
        GetValue(&record);
        return record.fValue;
      });
    if (last != 1) break;
  }
  NotifyControlsDuringRun(0);
  return last;
}

int CDelvoBase::RunInterval(int flag) {
  // The run belongs to the network side here; the request is sent and 1 is returned whatever it
  // answers.
  if (OpenMode() == 2) {
    GENERALCONTAINER c;
    c.nCode = 44;
    c.pList = reinterpret_cast<void*>(intptr_t(flag));
    SendNetwork(24, &c);
    return 1;
  }
  SyncEngineHost();
  const float interval = m_pProject ? m_pProject->fGameInterval : 1.0f;
  bool known = false;
  const float dt = TimeStep(&known);
  double rounded = interval;
  // Without a usable TIME STEP the interval itself serves as the number of steps.
  double count = interval;
  if (known) {
    // Only whole time steps can be run: an interval of 1.1 with a step of 0.25 gives 4 steps and a
    // rounded interval of 1.0.
    const double n = std::trunc(double(interval) / double(dt));
    rounded = n * double(dt);
    count = n;
  }
  // An interval shorter than one time step still runs one step.
  int steps = std::isfinite(count) && count < 1e9 ? int(count) : 0;
  // A count that is not finite, or is 1e9 or more, was turned into 0 above and also ends up as one
  // step.
  if (steps < 1) steps = 1;
  const int status = GetEngineStatus();
  // Messages held from earlier commands are taken and dropped, so that those shown below come from
  // this run.
  if (m_pEngine) m_pEngine->TakeHeldMessages();
  int result;
  if (status == 0) {
    // With flag 0 this call only opens the run and makes no step; the next call finds status 1 and
    // steps it.
    result = m_pEngine->StartSimulation(0, flag, 1);
    // A start the engine refused is no finished run: it says why.
    if (result != 1) {
      ShowHeldEngineMessages();
      return -1;
    }
  } else if (status == 1 || (status == 5 && flag == 1)) {
    // At status 5 the engine first gets the interval as a whole multiple of the time step, the
    // same length as the steps made below, and is then started with option 2.
    if (status == 5) {
      CString text;
      text.Format(u"GAME>GAMEINTERVAL|%f", rounded);
      m_pEngine->Command(text.str());
      m_pEngine->StartSimulation(0, 2, 1);
    }
    result = RunSteps(steps, SaveStep());
  } else {
    ShowMessageBox(u"Floating point error.", MB_OK | MB_ICONERROR);
    return -1;
  }
  if (result == -1) {
    // The engine stopped the steps and left the run open, so that what it
    // saved is written: finishing it has the engine say why it stopped.
    FinishSimulation();
    // Finishing comes first; this call then checks that no run stayed open. The messages are taken
    // after both, because the reason may be given only while the run is being finished.
    StopSteppedRun();
    NotifyControlsDuringRun(1);
    const std::u16string held = m_pEngine ? m_pEngine->TakeHeldMessages(LEVEL_OF_ERRORS) : std::u16string();
    ShowMessageBox(held.empty() ? u"Floating point error." : held.c_str(), MB_OK | MB_ICONERROR);
    return -1;
  }
  // The run reached its end. The controls are told while it is still open, and the engine's errors
  // are shown ahead of the closing message.
  if (result == 0) {
    NotifyControlsDuringRun(1);
    StopSteppedRun();
    ShowHeldEngineMessages(LEVEL_OF_ERRORS);
    ShowMessageBox(u"The simulation has finished.", MB_OK);
    return 0;
  }
  // With flag 1 the run is closed after each interval; with flag 0 it stays open, and 1 tells the
  // caller that there is more to run.
  if (result == 1 && flag == 1) {
    StopSteppedRun();
    ShowHeldEngineMessages(LEVEL_OF_ERRORS);
    return 1;
  }
  return result;
}

int CDelvoBase::RunToEnd(int flag) {
  if (OpenMode() == 2) {
    GENERALCONTAINER c;
    c.nCode = 45;
    c.pList = reinterpret_cast<void*>(intptr_t(flag));
    SendNetwork(24, &c);
    return 1;
  }
  SyncEngineHost();
  const int status = GetEngineStatus();
  int start = -1;
  if (m_pEngine) m_pEngine->TakeHeldMessages();
  // A run the engine would not start, or stopped part-way, is a failure,
  // as the engine's own run command answers it: told, and not 1.
  bool failed = false;
  if (status == 0) {
    start = m_pEngine->StartSimulation(0, flag, 1);
    if (start != 1) {
      ShowHeldEngineMessages();
      failed = true;
    }
  }
  const int k = SaveStep();
  // Stays 1 when the loop is skipped, so that a refused start is not taken below for a step the
  // engine stopped.
  int last = 1;
  // A run that is already open is carried on from where it is; with status 0 the start above must
  // have succeeded.
  if (m_pEngine && (status != 0 || start == 1)) {
    // Every engine call of the run switches to the model's folder: made
    // current once for the whole run, not twice a step.
    CSetCurDir here(m_engineHost.model_folder);
    do {
      NotifyControlsDuringRun(0);
      // With flag 1 each round closes the open run and starts it again with option 2 before it
      // goes on.
      if (flag == 1) {
        StopSteppedRun();
        m_pEngine->StartSimulation(0, 2, 1);
      }
      // One call makes k steps, so the controls and the watched values are served once per saved
      // point: each 4 steps with SAVEPER 1 and TIME STEP 0.25. RunSteps, by contrast, records
      // after each single step.
      last = m_pEngine->ContinueSimulation(k);
      if (value_manager)
        value_manager->Record([this](const std::u16string& name) {
          DELVOVALUE record;
          record.strName = CString(name);
          GetValue(&record);
          return record.fValue;
        });
    } while (last == 1);
  }
  // A step the engine stopped (an error in the model, a run abandoned)
  // leaves the run open so that what it saved up to there is written:
  // finishing it writes the file and has the engine say why it stopped.
  if (last == -1) {
    FinishSimulation();
    failed = true;
  }
  // Also reached when the run is already closed, where it changes nothing. The controls are told
  // last, so they read their values with no run under way.
  StopSteppedRun();
  ShowHeldEngineMessages(LEVEL_OF_ERRORS);
  NotifyControlsDuringRun(1);
  return failed ? -1 : 1;
}

// The engine, loaded as a library, holds its boxes: when a command fails
// for a reason only the engine knows (a full disk, a missing file), or a run
// ends in an error, what it held is the only word the user gets.
void CDelvoBase::ShowHeldEngineMessages(int min_level) {
  if (!m_pEngine) return;
  // The level filters what is shown: the default of 6 serves refused starts and failed commands,
  // while the ends of runs pass 8 to leave out lesser messages. With nothing held no box appears.
  const std::u16string held = m_pEngine->TakeHeldMessages(min_level);
  if (!held.empty()) ShowMessageBox(held.c_str(), MB_OK | MB_ICONERROR);
}

// 1 once no stepped run is open any more (also when none was); -1 when the
// engine is missing or the run stays open.
int CDelvoBase::StopSteppedRun() {
  if (OpenMode() == 2) return 1;
  int status = GetEngineStatus();
  if (status == 1 || status == 5) {
    FinishSimulation();
    // The status is read again, so the answer tells whether the engine really closed the run, not
    // merely that it was asked to.
    status = GetEngineStatus();
  }
  return status == 1 || status == 5 || status == 7 ? -1 : 1;
}

int CDelvoBase::RunFlexitune() {
  if (!m_pEngine) return -1;
  SyncEngineHost();
  int result = 1;
  if (GetEngineStatus() == 0) {
    result = m_pEngine->Command(u"MENU>FLEXITUNE|O");
    // The later commands are sent only once the menu command was accepted. The answer is that of
    // the last one.
    if (result == 1) {
      m_pEngine->Command(u"FLEXITUNE>GO");
      result = m_pEngine->Command(u"FLEXITUNE>AUTO|1");
      // Called for its effect: it refreshes the stored status and sends the empty command if the
      // engine reports 6.
      GetEngineStatus();
    }
  }
  NotifyControlsDuringRun(1);
  return result;
}

int CDelvoBase::PreprocessCommand(const CString& command, int macro_flag) {
  const CString expanded = macro_flag && expand_macros ? expand_macros(command) : command;
  if (OpenMode() == 2) {
    GENERALCONTAINER c;
    c.nCode = 49;
    // The network side gets the command as it was given, before macro expansion. Its -1 is turned
    // into 0, the answer for a failed command.
    c.pName = const_cast<CString*>(&command);
    return SendNetwork(23, &c) == -1 ? 0 : 1;
  }
  if (!m_pEngine) return -1;
  SyncEngineHost();
  // A reference, so that an interval set by a command below is kept: in the project, or in this
  // object when there is none.
  float& interval = m_pProject ? m_pProject->fGameInterval : m_fNoProjectInterval;
  auto send_interval = [&](double value) {
    CString text;
    text.Format(u"GAME>GAMEINTERVAL|%f", value);
    m_pEngine->Command(text.str());
  };
  // The engine must have the current interval before the game is switched on.
  if (contains_upper(command, u"GAME>GAMEON")) send_interval(interval);
  GetEngineStatus();
  // The name after the 11 characters of the prefix is kept; SetValueAndLog writes its entries to
  // that log.
  if (starts_nocase(command, u"LOG>CREATE|")) m_strLogName = command.Mid(11);
  if (starts_nocase(command, u"GAME>GAMEINTERVAL|")) {
    const std::string number = command.Mid(18).ToUtf8();
    char* end = nullptr;
    const double v = std::strtod(number.c_str(), &end);
    // Text without a number, zero, a negative or a non-finite value leaves the stored interval
    // alone. The command itself still goes to the engine.
    if (end != number.c_str() && std::isfinite(v) && v > 0) interval = float(v);
  }
  if (contains_upper(command, u"GAME>BACKUP")) {
    bool known = false;
    const float dt = TimeStep(&known);
    // Going back uses the same rounding as RunInterval: 1.1 with a step of 0.25 is sent as 1.0,
    // the length that was really run.
    send_interval(known ? std::trunc(double(interval) / double(dt)) * double(dt) : double(interval));
  }
  int result;
  if (starts_nocase(expanded, u"SIMULATE>SPREADALIAS")) {
    // Answering No returns before the engine has been sent the command, so nothing is lost.
    if (m_pProject && m_pProject->bConfirmDiscardChanges == 1 &&
        ShowMessageBox(u"All existing changes will be lost. OK to proceed?", MB_YESNO) == IDNO)
      return 0;
    result = m_pEngine->Command(command.str());
    m_pEngine->Command(u"SIMULATE>READRUNCHG|");
  } else {
    quiet_scope quiet;
    if (starts_nocase(expanded, u"MENU>RUN_SENSITIVITY") || starts_nocase(expanded, u"MENU>RUN_OPTIMIZE")) {
      m_pEngine->BeQuiet(0);
      // Only these two commands run at quiet level 0. Setting the pointer makes the scope restore
      // level 1, also on the early return for a failed command.
      quiet.engine = m_pEngine.get();
    }
    // Emptied first, so that a failure below shows only what this command caused.
    m_pEngine->TakeHeldMessages();
    result = m_pEngine->Command(expanded.str());
    // A failed command stops here, so neither the project's strings nor the subscript selections
    // change for it.
    if (result == 0) {
      ShowHeldEngineMessages();
      return 0;
    }
    CString lower = command;
    lower.MakeLower();
    if (m_pProject) {
      // The search uses a lower-case copy, but the project gets the command as written, so a file
      // name in it keeps its case.
      if (lower.Find(u"addcin") >= 0 || lower.Find(u"readcin") >= 0) m_pProject->ReadStringsFromCin(command);
      else if (lower.Find(u"writecin") >= 0) m_pProject->WriteStringsToCin(command);
    }
  }
  if (command.Find(u"SPECIAL>SETWBITEM|") < 0 && starts_nocase(command, u"SPECIAL>SUBSCRIPT|")) {
    CString rest = command.Mid(18);
    rest.MakeLower();
    const int bar = rest.Find(u'|');
    // Both parts are stored in lower case: "SPECIAL>SUBSCRIPT|Region|North" stores "north" under
    // "region". An empty name or an empty selection is not stored.
    if (bar > 0 && bar + 1 < rest.GetLength()) m_subscripts.SetAt(rest.Left(bar), rest.Mid(bar + 1));
  }
  return result;
}

int CDelvoBase::SetValueAndLog(const CString& name, float value, int notify) {
  // The missing-value marker is refused before anything is sent or logged.
  if (is_missing(value)) return 0;
  int result = 1;
  try {
    if (name.CompareNoCase(SIM_STEPS) == 0) {
      // The number of steps per interval is Delvo's own setting; the engine hears of it only when
      // a later command sends the interval.
      if (m_pProject) m_pProject->fGameInterval = value;
    } else if (name.CompareNoCase(SPECIAL_TIME) == 0) {
      CString text;
      text.Format(u"TIMEAXIS>SPECIALTIME|%f", double(value));
      result = m_pEngine ? m_pEngine->Command(text.str()) : -1;
    } else {
      CString text;
      text.Format(u"SIMULATE>SETVAL|%s=%f", name.GetString(), double(value));
      result = PreprocessCommand(text, 0);
      if (result == 1 && !m_strLogName.IsEmpty() && m_pEngine) {
        CString line;
        // The first 16 characters are the command's prefix, so the log line holds only the
        // assignment, such as "price=2.000000".
        line.Format(u"LOG>MESSAGE|%s|%s", m_strLogName.GetString(), text.Mid(16).GetString());
        m_pEngine->Command(line.str());
        float t = 0;
        if (m_pEngine->GetValue(u"time", &t) == 1) {
          line.Format(u"LOG>MESSAGE|%s|time = %.3f", m_strLogName.GetString(), double(t));
          m_pEngine->Command(line.str());
        }
        line.Format(u"LOG>TIMESTAMP|%s", m_strLogName.GetString());
        m_pEngine->Command(line.str());
      }
    }
  } catch (...) {
    result = -1;
  }
  GENERALCONTAINER c;
  CString copy = name;
  float v = value;
  // The container points at local copies, which are valid only during the call. The notice goes
  // out whether or not the value was set, with sub-code 15 in open mode 2 and 14 otherwise.
  c.pName = &copy;
  c.pData = &v;
  SendNetwork(OpenMode() == 2 ? 15 : 14, &c);
  if (notify && screen_requests) screen_requests(101, 0, nullptr);
  return result;
}

int CDelvoBase::GetValue(DELVOVALUE* record) {
  if (!record || record->strName.IsEmpty()) return -1;
  // Marked missing first, so that a caller who ignores the result does not read an old value.
  record->fValue = na_value();
  if (OpenMode() == 2) {
    GENERALCONTAINER c;
    c.nCode = 37;
    c.pName = &record->strName;
    c.pList = &record->fValue;
    if (SendNetwork(13, &c) == -1) {
      // The request had the address of this value, so the missing marker is put back after a
      // failure.
      record->fValue = na_value();
      return 0;
    }
    return 1;
  }
  GetEngineStatus();
  if (record->strName.Find(PSEUDO_PREFIX) >= 0) return GetValueByName(record->strName, &record->fValue);
  CString name = record->strName;
  // One @ is taken off each end, so "@price@" is asked for as "price".
  if (name.GetLength() > 0 && name[0] == u'@') name = name.Mid(1);
  if (name.GetLength() > 0 && name[name.GetLength() - 1] == u'@') name = name.Left(name.GetLength() - 1);
  if (!m_pEngine) return -1;
  float v = na_value();
  const int r = m_pEngine->GetValue(name.str(), &v);
  // The engine knows the variable but has no current value for it, so the last point of the last
  // run is used.
  if (r == 1 && is_missing(v)) v = GetLastRunValue(name);
  if (r == 1) record->fValue = v;
  return r == 1 ? 1 : (r < 0 ? -1 : 0);
}

int CDelvoBase::GetValueByName(const CString& name, float* value) {
  if (!m_pProject) return -1;
  if (name.CompareNoCase(SIM_STEPS) == 0) {
    *value = m_pProject->fGameInterval;
    return 1;
  }
  // An index into the three times that operation 20 fills: 0 initial, 1 final, 2 special. Names
  // that are none of these answer 0.
  int which = -1;
  if (name.CompareNoCase(SPECIAL_TIME) == 0 || name.CompareNoCase(u"SPECIAL TIME") == 0 ||
      name.CompareNoCase(u"SPECIAL_TIME") == 0)
    which = 2;
  else if (name.CompareNoCase(INITIAL_TIME) == 0 || name.CompareNoCase(u"INITIAL TIME") == 0 ||
           name.CompareNoCase(u"INITIAL_TIME") == 0)
    which = 0;
  else if (name.CompareNoCase(FINAL_TIME) == 0 || name.CompareNoCase(u"FINAL TIME") == 0 ||
           name.CompareNoCase(u"FINAL_TIME") == 0)
    which = 1;
  if (which < 0) return 0;
  // Zeroed because EngineOperation leaves the array untouched when there is no engine.
  float times[3] = {0, 0, 0};
  EngineOperation(20, times);
  *value = times[which];
  return 1;
}

float CDelvoBase::GetLastRunValue(const CString& name) {
  if (!m_pEngine) return na_value();
  // One unit more than the engine is told of, so the text stays terminated even when it fills all
  // 256.
  char16_t run[257] = {};
  m_pEngine->GetInfo(11, run, 256);
  CTrevikData data(-1, CString(run) + u".qdf", name, u"Time", 0, 0);
  // Points count from 0, so the last is nPoints - 1; a run without data for the name falls through
  // to the missing value.
  if (m_pEngine->GetData(&data) > 0 && data.nPoints > 0) return data.GetValue(data.nPoints - 1);
  return na_value();
}

int CDelvoBase::GetInfoList(CStringArray& list, int item, intptr_t extra) {
  const int mode = OpenMode();
  if (mode == 0 || mode == 1) {
    if (!m_pEngine) return -1;
    SyncEngineHost();
    // Entries are added to what the list already holds, and only the new ones are counted in the
    // answer.
    const INT_PTR before = list.GetSize();
    m_pEngine->GetInfoList(item, list);
    return int(list.GetSize() - before);
  }
  if (mode == 2) {
    // The network fills an array of its own, so the count is that of its answer and the caller's
    // entries stay in place.
    CStringArray answer;
    GENERALCONTAINER c;
    c.nCode = item;
    c.pData = reinterpret_cast<void*>(extra);
    c.pName = &answer;
    SendNetwork(20, &c);
    list.Append(answer);
    return int(answer.GetSize());
  }
  return -1;
}

namespace {

// Info text `item` into the caller's buffer of 256 units.
int info_text(CTrevikDll& engine, int item, void* data) {
  if (!data) return -1;
  return engine.GetInfo(item, static_cast<char16_t*>(data), 256);
}

}  // namespace

int CDelvoBase::EngineOperation(int operation, void* data) {
  // Operation 33 is answered with -1, while other numbers without a handler throw. Both are
  // settled before the engine is looked at, so an unknown operation throws even without one.
  if (operation == 33) return -1;
  // For the list operations data must be a CStringArray; null gives -1.
  auto list = [&](int item) { return data ? GetInfoList(*static_cast<CStringArray*>(data), item, 0) : -1; };
  switch (operation) {
    case 0: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
    case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 43: case 44:
      break;
    default:
      throw CDelvoException();
  }
  if (!m_pEngine) return -1;
  SyncEngineHost();
  CTrevikDll& engine = *m_pEngine;
  switch (operation) {
    case 0: return list(12);
    case 2: return engine.GetData(static_cast<CTrevikData*>(data));
    case 3: return list(13);
    case 4: {
      // A graph fed step by step reads its variable from the watched values,
      // so the variable is watched from now on.
      auto* r = static_cast<DELVOGRAPHSERIESREQUEST*>(data);
      if (!r || r->strVariable.IsEmpty()) return -1;
      if (value_manager) value_manager->AddVariable(r->strVariable.str());
      return 1;
    }
    case 5: return list(10);
    case 6: return info_text(engine, 5, data);
    case 7: return info_text(engine, 11, data);
    case 8: return data ? engine.SetParentWindow(*static_cast<HWND*>(data)) : -1;
    case 9: return info_text(engine, 6, data);
    case 10: {
      auto* r = static_cast<DELVOSKETCHREQUEST*>(data);
      return r ? engine.ShowSketch(r->nView, r->nOption1, r->nOption2, r->hWindow) : -1;
    }
    case 11: {
      auto* r = static_cast<DELVOTOOLREQUEST*>(data);
      return r ? engine.ToolCommand(r->strCommand.str(), r->hWindow, r->nExtra) : -1;
    }
    case 12: {
      auto* r = static_cast<CTrevikVarAttrib*>(data);
      return r ? engine.GetAttributeList(r->strName.str(), r->nAttribute, r->arrItems) : -1;
    }
    case 13: return info_text(engine, 21, data);
    case 14: return engine.CheckStatus();
    case 15: return data ? engine.Command(static_cast<const char16_t*>(data)) : -1;
    case 16: {
      if (!data) return -1;
      auto* out = static_cast<char16_t*>(data);
      const std::u16string& v = engine.GetVersionText();
      // At most 255 units are copied, which leaves room for the terminator in a buffer of 256.
      // Longer version texts are cut, and the answer is the length copied.
      const size_t n = std::min<size_t>(v.size(), 255);
      std::copy(v.begin(), v.begin() + long(n), out);
      out[n] = 0;
      return int(n);
    }
    case 17: return list(22);
    case 18: return list(9);
    case 19: return list(7);
    case 20: {
      if (!data) return -1;
      auto* times = static_cast<float*>(data);
      CStringArray entries;
      GetInfoList(entries, 23, 0);
      // The caller's array must hold three floats. Any other number of entries sets all three to
      // 0, so a partial answer is not mixed with old values; the returned count shows which case
      // it was.
      if (entries.GetSize() == 3) {
        for (int i = 0; i < 3; ++i) times[i] = float(std::atof(entries[i].ToUtf8().c_str()));
      } else {
        times[0] = times[1] = times[2] = 0;
      }
      return int(entries.GetSize());
    }
    case 43: {
      auto* r = static_cast<CTrevikVarAttrib*>(data);
      return r ? engine.GetVarNameList(r->strName.str(), r->nAttribute, r->arrItems) : -1;
    }
    case 44: return data ? engine.ReleaseRun(static_cast<const char16_t*>(data)) : -1;
  }
  return -1;
}

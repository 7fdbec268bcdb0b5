#pragma once
// The script control: one engine instance of a script language that a
// program fills with code and automation objects, then asks to run
// statements, evaluate expressions and list its procedures. JScript runs on
// an embedded JavaScript engine; no other language has an engine here, so a
// control for it cannot be made.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/dispatch.h"

// The control's Error object after a failed call: Number 0 when the last
// call succeeded.
struct plat_script_error {
  int number = 0;
  std::u16string source;       // which stage failed ("JScript compilation error", ...)
  std::u16string description;  // the engine's message
  std::u16string text;         // the source line that failed, when known
  int line = 0;                // its number in the code added, from 1
};

struct plat_script_procedure {
  std::u16string name;
  int arguments = 0;
  bool has_value = false;
};

class plat_script_control {
 public:
  // A control for `language` (compared without regard to case), or null
  // when no engine speaks it.
  static std::unique_ptr<plat_script_control> Create(std::u16string_view language);
  virtual ~plat_script_control() = default;

  virtual std::u16string Language() const = 0;
  // Bytes the engine's heap may hold (256 MB unless set); past them an
  // allocation fails inside the script as an error.
  virtual void SetMemoryLimit(size_t bytes) = 0;
  // Milliseconds a call may run. Past them, or past the step limit (loop
  // tests and function entries counted together), the script is stopped
  // with an error that names the cause, whatever it catches.
  void SetTimeout(long ms) { timeout_ = ms; }
  long Timeout() const { return timeout_; }
  void SetStepLimit(long long steps) { step_limit_ = steps; }
  long long StepLimit() const { return step_limit_; }
  // Makes `object` reachable under `name`; with `add_members` its members
  // are also global names. The control does not own the object.
  virtual bool AddObject(std::u16string_view name, plat_dispatch* object, bool add_members) = 0;
  // Adds a whole file's code and runs its top level. False with Error().
  virtual bool AddCode(std::u16string_view code) = 0;
  // Runs `statement`; false with Error().
  virtual bool ExecuteStatement(std::u16string_view statement) = 0;
  // The value of `expression`; false with Error().
  virtual bool Eval(std::u16string_view expression, plat_variant* value) = 0;
  // The functions the code declared, in the order they were declared.
  virtual std::vector<plat_script_procedure> Procedures() = 0;
  const plat_script_error& Error() const { return error_; }

 protected:
  plat_script_error error_;

 private:
  long timeout_ = 10000;
  long long step_limit_ = 50'000'000;
};

// The description of the error that stops a script running too long.
inline constexpr char16_t kPlatScriptTooLong[] = u"The script ran too long (without end?) and was stopped.";

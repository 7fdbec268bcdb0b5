#pragma once
// The value of a variable of the current model as the commands and the
// outputs see it before or between the steps of a run.

// Computes a variable's current value from its equations now, into the
// values a command reads: the run's own while one is under way on the
// current model, else the working copies (made when missing), from which the
// coming run starts (a game: from which it goes on).
void evaluate_variable_now(const char* name);

// The value of a reference ("name" or "name[a,b]") now: a constant as it is
// set (and in a game a level, time base or game variable as it stands),
// anything else computed from its equations by evaluate_variable_now. So an
// equation for FINAL TIME or SAVEPER gives its value, not a stored number it
// does not have. NA when the reference names no value.
float variable_value_now(const char* name);

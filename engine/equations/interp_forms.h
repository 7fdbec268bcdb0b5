#pragma once
// The instructions that the derived forms of the segment runner compute
// themselves, each as one expression of its operands: a the lower stack
// cell, b the top (one-operand forms: a). The block interpreter's own
// expressions are the same, so the values are equal bit for bit.
#include <cmath>

#include "engine/equations/builtins.h"
#include "engine/foundation/na_value.h"

// XIDZ and ZIDZ take their alternative when the divisor is this near 0.
inline bool divisor_near_zero(float d) { return double(d) >= -1e-6 && double(d) <= 1e-6; }

// The four operations that the segment runner folds operands into.
#define FAST_ARITH(X) X(ADD, +) X(SUB, -) X(MUL, *) X(DIV, /)

// Two-operand instructions in plain stack form: a below, b the top.
#define FAST_BINARY(X)                                                                                   \
  X(RDIV, b / a)                                                                                         \
  X(POW, float(power_value(a, b)))                                                                       \
  X(POWER, float(power_value(a, b)))                                                                     \
  X(MAX, b > a ? b : a)                                                                                  \
  X(MIN, b < a ? b : a)                                                                                  \
  X(EQ, a == b ? 1.0f : 0.0f)                                                                            \
  X(NE, a == b ? 0.0f : 1.0f)                                                                            \
  X(LT, a < b ? 1.0f : 0.0f)                                                                             \
  X(LE, a <= b ? 1.0f : 0.0f)                                                                            \
  X(GT, a > b ? 1.0f : 0.0f)                                                                             \
  X(GE, a >= b ? 1.0f : 0.0f)                                                                            \
  X(LOG, float(std::log(double(a)) / std::log(double(b))))                                               \
  X(MODULO, float(modulo_value(a, b)))                                                                   \
  X(QUANTUM, float(quantum_value(a, b)))                                                                 \
  X(PULSE, float(pulse_value(a, b)))                                                                     \
  X(STEP, float(step_value(a, b)))                                                                       \
  X(TIME_BASE, float(time_base_value(a, b)))

// One-operand instructions on the top.
#define FAST_UNARY(X)                                                     \
  X(NEG, -a)                                                              \
  X(ABS, std::fabs(a))                                                    \
  X(INT, (a > 2e9f || a < -2e9f) ? na_value() : std::trunc(a))            \
  X(NOT, a == 0 ? 1.0f : 0.0f)                                            \
  X(ATAN, float(std::atan(double(a))))                                    \
  X(COS, float(std::cos(double(a))))                                      \
  X(COSH, float(std::cosh(double(a))))                                    \
  X(EXP, float(std::exp(double(a))))                                      \
  X(LN, float(std::log(double(a))))                                       \
  X(SIN, float(std::sin(double(a))))                                      \
  X(SINH, float(std::sinh(double(a))))                                    \
  X(SQRT, float(std::sqrt(double(a))))                                    \
  X(TAN, float(std::tan(double(a))))                                      \
  X(TANH, float(std::tanh(double(a))))                                    \
  X(ACOS, float(std::acos(double(a))))                                    \
  X(ASIN, float(std::asin(double(a))))                                    \
  X(LOG_GAMMA, float(log_gamma(a)))


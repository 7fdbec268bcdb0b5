#pragma once
// Priority profiles and market clearing: sharing a scarce supply among
// requesters by priority, and finding the price at which what is wanted and
// what is offered balance.
//
// A priority profile is one row of k floats: the kind code (kinds 0 fixed,
// 1 rectangular, 2 triangular, 3 normal, 4 exponential, 5 constant
// elasticity; codes 10 to 15 are the same kinds with whole-number
// allocations), the centre c (kind 5: the reference price), the width w
// (kind 5: the price limit) and, for kind 5, the elasticity.
#include <cstdint>

#include "engine/equations/vector_argument.h"

enum profile_side : int { PROFILE_DEMAND = 0, PROFILE_SUPPLY = 1 };
enum clearing_mode : int { CLEAR_PRICE_ONLY = 0, CLEAR_ALLOCATE = 1, CLEAR_ALLOCATE_PROFILED = 2 };

// The quantity of a requester (demand side) or supplier (supply side) of
// quantity q at price p.
double profile_quantity_at_price(const float* profile, int k, double p, double q, int side);
// One end of the price range over which the profile's quantity changes
// (end 0 the upper, end 1 the lower), or NA; validates the profile.
double profile_price_bound(const float* profile, int k, int end);
// The mean priority price of the part of the request wanted above price p.
double profile_mean_price(const float* profile, int k, double p);
// Offered minus wanted at price p.
double excess_supply(double p, const float* q, const float* profiles, int k, const float* b,
                     const float* supply_profiles, int n, int m, int ks, int mode);
// The clearing search. Mode 0 returns the price (NA when no profile bounds
// it); modes 1 and 2 read the supply from b[0] and write n allocations into b;
// mode 1 returns the price, mode 2 the supply left over (0 unless every
// request was met).
double clear_market(const float* q, const float* profiles, int n, int k, float* b, const float* supply_profiles,
                    int m, int ks, int mode);
// Whole-number allocations for the requesters whose kind code is 10 or more.
void integer_allocations(float* b, int n, const float* profiles, int k);
// Reports message 1132 with the text of message `text` (1131 when 0) and
// abandons the evaluation.
[[noreturn]] void raise_profile_error(int text);

// The built-ins.
double allocate_by_priority(const vector_arg& allocations, const vector_arg& requests,
                            const vector_arg& profiles, double supply);
double allocate_by_priority_2d(const vector_arg& demand, const vector_arg& demand_profiles,
                               const vector_arg& supply, const vector_arg& supply_profiles);
double priority_profile_value(const vector_arg& quantity, const vector_arg& profile, double price, int side);

constexpr int MSG_PROFILE_ERROR = 1132;
constexpr int MSG_PROFILE_TOO_FEW_FIELDS = 1131;
constexpr int MSG_PROFILE_KIND = 1137;
constexpr int MSG_CLEARING_INEXACT = 2629;

#pragma once
// Width-based allocation (each requester wants its request over a band of
// prices of one common width around its priority) and allocation from several
// sources to several destinations.
#include <cstdint>

#include "engine/equations/vector_argument.h"

// The price at which the requests Q with priorities P, each spread over a band
// of width w, just use up the supply s. n is truncated toward zero; n below 1
// reports message 1175 and gives NA. A width of 0 or less makes every band a
// single price.
double find_allocation_price(const vector_arg& requests, const vector_arg& priorities, double n, double width,
                             double supply);
// Allocates by priority and width: R[i] is what requester i receives at the
// price of find_allocation_price. Returns R[0] (NA when n < 1, R untouched).
double allocate_by_priority_width(const vector_arg& allocations, const vector_arg& requests,
                                  const vector_arg& priorities, double n, double width, double supply);

// Ships from sources to destinations: shipments A[source, destination],
// supplies S, source profiles SP[source, field], destination priorities
// PD[source, destination, field], capacities D, destination profiles
// DP[destination, field], source priorities PS[destination, source, field],
// conversion factors M[source, destination]. Returns A[0].
struct multi_source_args {
  vector_arg shipments, supplies, source_profiles, destination_priorities;
  vector_arg capacities, destination_profiles, source_priorities, factors;
};
double allocate_multi_source(const multi_source_args& args);
// Reports message 1157 with the text of message `text` ("?" when 0) and
// abandons the evaluation.
[[noreturn]] void raise_multi_source_error(int text);

// The next run allocates the work arrays afresh.
void reset_allocation_workspace();

constexpr int MSG_TOO_FEW_REQUESTERS = 1175;
constexpr int MSG_MULTI_SOURCE_ERROR = 1157;
constexpr int MSG_SHIPMENTS_UNSETTLED = 1158;

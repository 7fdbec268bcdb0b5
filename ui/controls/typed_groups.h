#pragma once
// The typed groups that end the newer control records live with the other
// stored-record helpers shared by every library.
#include "common/archive_values.h"

// The sketch's service to the analysis tools' variable scopes.
#include "engine/windows/variable_scope_links.h"

variable_scope_services variable_scope_links = {};

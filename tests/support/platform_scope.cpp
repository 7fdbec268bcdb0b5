/*
 * Ties process-wide platform state to object lifetime. The folder scope reads the old path before
 * setting the new one and later restores it; the registry scope resets the store at both ends, and
 * the clock scope ends with a null clock.
 */
#include "tests/support/platform_scope.h"

#include "platform/files/paths.h"
#include "platform/registry/registry.h"

namespace delvo_test {

scoped_current_directory::scoped_current_directory(const std::string& path)
    : old_(plat_current_directory()) {
  plat_set_current_directory(path);
}

scoped_current_directory::~scoped_current_directory() { plat_set_current_directory(old_); }

scoped_registry::scoped_registry() { plat_registry_reset(); }

scoped_registry::~scoped_registry() { plat_registry_reset(); }

void scoped_registry::reload() { plat_registry_reset(); }

scoped_manual_clock::scoped_manual_clock() { plat_set_clock(&clock_); }

scoped_manual_clock::~scoped_manual_clock() { plat_set_clock(nullptr); }

}  // namespace delvo_test

// Owner of the precompiled header that every test program reuses; it holds
// no tests of its own (GoogleTest's main runs none).
#include <gtest/gtest.h>

#pragma once
// The class framework in one include: strings, exceptions, geometry,
// objects and run-time classes, collections, files and archives.
#include "platform/framework/afx_exceptions.h"
#include "platform/framework/afx_geometry.h"
#include "platform/framework/afx_string.h"

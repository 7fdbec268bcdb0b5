#pragma once
// The class framework in one include: strings, exceptions, geometry,
// objects and run-time classes, collections, files and archives.
#include "platform/framework/afx_archive.h"
#include "platform/framework/afx_array.h"
#include "platform/framework/afx_exceptions.h"
#include "platform/framework/afx_file.h"
#include "platform/framework/afx_geometry.h"
#include "platform/framework/afx_list.h"
#include "platform/framework/afx_map.h"
#include "platform/framework/afx_object.h"
#include "platform/framework/afx_string.h"
#include "platform/framework/afx_time.h"

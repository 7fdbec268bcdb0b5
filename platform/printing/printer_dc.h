#pragma once
// Printer contexts for CreateDCW (the drawing layer asks here for every
// device other than the display), and the recording printer's log writer.
#include <string>

#include "platform/win32/printing.h"

HDC plat_create_printer_dc(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const void* devmode);
// Drops a deleted printer context's job (an unfinished job prints nothing).
void plat_forget_printer_dc(HDC dc);
void plat_recording_printer_note(const std::string& line);

#pragma once
// TrvInfo's resource numbers (trvinfo.rc defines the same).
constexpr unsigned IDD_ABOUTBOX = 100;
constexpr unsigned IDS_ABOUTBOX = 101;
constexpr unsigned IDD_TRVINFOEXE_DIALOG = 102;
constexpr unsigned IDR_MAINFRAME = 128;
// The About item of the system menu: system commands keep their low four
// bits for the system, so the item's id is a multiple of 16.
constexpr unsigned IDM_ABOUTBOX = 0x0010;

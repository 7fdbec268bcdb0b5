#pragma once
// Dynamic data exchange between the windows of this process: global atoms,
// the packed lParam of the DDE messages, the bit layouts of the DDE data
// records, the initiate broadcast and a wait that keeps dispatching. The
// blocks that carry data are global memory (platform/win32/memory.h) with
// GMEM_DDESHARE; clipboard formats come from RegisterClipboardFormatW.
#include <cstdint>

#include "platform/win32/memory.h"
#include "platform/win32/thread.h"
#include "platform/win32/window.h"

// ---- global atoms ----
// Names of at most 255 characters, compared without regard to case, counted
// by reference; ids from 0xC000. "#n" with n below 0xC000 is the integer
// atom n (never stored, never freed).
using ATOM = WORD;
constexpr ATOM MAXINTATOM = 0xC000;
constexpr int ATOM_NAME_LIMIT = 255;
// The atom (its count raised when it exists), 0 for an empty or too long name.
ATOM GlobalAddAtomW(LPCWSTR name);
// The atom of the name, 0 when there is none.
ATOM GlobalFindAtomW(LPCWSTR name);
// Lowers the count, removing the atom at zero. 0 on success, the atom when
// it is not a live atom.
ATOM GlobalDeleteAtom(ATOM atom);
// Copies the name (cut to size - 1 characters) and returns its length; 0 for
// an unknown atom or no room.
UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int size);
// Live atoms and the count of one (tests).
int plat_atom_count();
int plat_atom_references(ATOM atom);

// ---- packed lParam ----
// ACK (other than the answer to INITIATE), ADVISE, DATA and POKE carry two
// values in an allocated pair, as on 64-bit Windows; the other messages
// carry them in the lParam's two words (EXECUTE: the command block itself).
LPARAM PackDDElParam(UINT message, UINT_PTR low, UINT_PTR high);
BOOL UnpackDDElParam(UINT message, LPARAM lparam, UINT_PTR* low, UINT_PTR* high);
BOOL FreeDDElParam(UINT message, LPARAM lparam);
LPARAM ReuseDDElParam(LPARAM lparam, UINT message_in, UINT message_out, UINT_PTR low, UINT_PTR high);
// Pairs allocated and not freed (tests).
int plat_dde_pairs_alive();

// ---- record layouts (the first 16 bits of each record) ----
// DDEACK: bits 0-7 the application's return code, 14 busy, 15 positive.
constexpr WORD DDE_FACK = 0x8000;
constexpr WORD DDE_FBUSY = 0x4000;
constexpr WORD DDE_FAPPSTATUS = 0x00FF;
// DDEADVISE: 14 deferred updates, 15 acknowledge each DATA.
constexpr WORD DDE_FDEFERUPD = 0x4000;
constexpr WORD DDE_FACKREQ = 0x8000;
// DDEDATA: 12 response to a REQUEST, 13 the receiver frees, 15 acknowledge.
// DDEPOKE: 13 the receiver frees.
constexpr WORD DDE_FRESPONSE = 0x1000;
constexpr WORD DDE_FRELEASE = 0x2000;

struct DDEACK {
  WORD bAppReturnCode : 8;
  WORD reserved : 6;
  WORD fBusy : 1;
  WORD fAck : 1;
};
struct DDEADVISE {
  WORD reserved : 14;
  WORD fDeferUpd : 1;
  WORD fAckReq : 1;
  short cfFormat;
};
struct DDEDATA {
  WORD unused : 12;
  WORD fResponse : 1;
  WORD fRelease : 1;
  WORD reserved : 1;
  WORD fAckReq : 1;
  short cfFormat;
  BYTE Value[1];
};
struct DDEPOKE {
  WORD unused : 13;
  WORD fRelease : 1;
  WORD fReserved : 2;
  short cfFormat;
  BYTE Value[1];
};
// Where DATA and POKE values begin.
constexpr size_t DDE_VALUE_OFFSET = 4;

// ---- conversations ----
// Sends WM_DDE_INITIATE (wParam the client, lParam application and topic
// atoms; 0 for any) to every top-level window of the process other than the
// client; servers answer by sending WM_DDE_ACK. The number of windows asked.
int plat_dde_initiate(HWND client, ATOM application, ATOM topic);
// Dispatches the calling thread's messages until `event` is set or the
// clock (GetTickCount64) has moved `limit_ms` past the start; an idle wait
// sleeps on the clock, so a manual clock moves on and nothing hangs.
// WAIT_OBJECT_0 when the event was set, WAIT_TIMEOUT otherwise.
DWORD plat_dde_wait(HANDLE event, DWORD limit_ms);

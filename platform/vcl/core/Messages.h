// Messages: TMessage and the message numbers the layer delivers.
//
// A message is delivered synchronously: TControl::Perform builds a TMessage,
// passes it to WndProc, which hands it to Dispatch, and answers its Result.
// Numbers are the Windows ones, so code that compares them keeps working.
#pragma once

#include "win/Winkernel.h"

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT EM_SETTABSTOPS = 0x00CB;
constexpr UINT WM_USER = 0x0400;

// WM_GETDLGCODE answers: the keys a control takes itself instead of leaving
// them to the form (Tab moves the focus unless DLGC_WANTTAB).
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;

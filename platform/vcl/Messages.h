// Messages: TMessage and the message numbers the layer delivers.
//
// A message is delivered synchronously: TControl::Perform builds a TMessage,
// passes it to WndProc, which hands it to Dispatch, and answers its Result.
// Numbers are the Windows ones, so code that compares them keeps working.
#pragma once

#include "platform/win/Winkernel.h"

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

constexpr UINT EM_SETTABSTOPS = 0x00CB;
constexpr UINT WM_USER = 0x0400;

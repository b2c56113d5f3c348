// Splash: TfrmSplash, the window shown while the main window opens the
// archive: borderless, blue, centred, with one 600 x 300 picture drawn by
// our own code at (1, 1).
#pragma once

#include "platform/vcl/gui/Forms.h"

class TImage;

class TfrmSplash : public TForm {
public:
    explicit TfrmSplash(TComponent* owner);
    ~TfrmSplash() override;

    TImage* Image1 = nullptr;
};

extern TfrmSplash* frmSplash;

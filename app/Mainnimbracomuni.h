// Mainnimbracomuni: small helpers shared by the main window's units of the
// data pages (Mainnimbradati.cpp, Mainnimbratariffe.cpp).
#pragma once

#include "app/Mainnimbra.h"
#include "components/controls/Zorvandataset.h"
#include "utilities/core/Utilitiescomuni.h"

#include <string>

namespace mainnimbra {

// The question box of the window: Yes, No and Cancel with the question
// icon, the application's title; true only for Yes. The second button (No)
// is the default when asked.
inline bool Chiedi(const AnsiString& text, bool secondDefault = false) {
    constexpr int kQuestion = 35;
    constexpr int kYes = 6;
    return AppMessageBox(text, secondDefault, kQuestion) == kYes;
}

// The question before a delete that takes other rows with it: Yes and No
// only, No the default, so that a hurried Enter deletes nothing; true only
// for Yes.
inline bool ChiediCancellazione(const AnsiString& text) {
    constexpr int kYesNoQuestion = 36;
    constexpr int kYes = 6;
    return AppMessageBox(text, true, kYesNoQuestion) == kYes;
}

inline TZorvanDataSet* DataSet(const TfrmMainNimbra& w, const char* name) {
    return w.Find<TZorvanDataSet>(name);
}

} // namespace mainnimbra

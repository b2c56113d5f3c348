// Mainnimbracomuni: small helpers shared by the main window's units of the
// data pages (Mainnimbradati.cpp, Mainnimbratariffe.cpp).
#pragma once

#include "app/Mainnimbra.h"
#include "components/controls/Zorvandataset.h"
#include "utilities/core/Utilitiescomuni.h"

#include <string>

namespace mainnimbra {

// The question box of the window: Yes, No and Cancel with the question
// icon, the application's title; true only for Yes.
inline bool Chiedi(const AnsiString& text) {
    constexpr int kQuestion = 35;
    constexpr int kYes = 6;
    return AppMessageBox(text, false, kQuestion) == kYes;
}

// A key in decimal, for the statements.
inline std::string Dec(int value) {
    return std::to_string(value);
}

inline TZorvanDataSet* DataSet(const TfrmMainNimbra& w, const char* name) {
    return w.Find<TZorvanDataSet>(name);
}

} // namespace mainnimbra

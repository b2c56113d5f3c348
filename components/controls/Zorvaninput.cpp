/*
 * Composes the Italian refusal texts and shows them around two separate steps. The Accept
 * functions judge a typed text and return the value to store, or nothing after a warning: those
 * given a data set end in AcceptTypedFor, the one given a type letter in Answer. The Store
 * functions run the caller's write and turn its failure into a warning. Nothing is remembered
 * between the two steps, so the caller must test the first answer before building a write from it.
 */
#include "components/controls/Zorvaninput.h"

#include "components/controls/Fieldtext.h"
#include "components/controls/Zorvandataset.h"
#include "platform/vcl/core/Sysutils.h"
#include "table/Fieldinput.h"
#include "utilities/core/Utilitiescomuni.h"

#include <algorithm>
#include <cstddef>
#include <exception>

using quilbase::clsString;

AnsiString TypedRefusal(const AnsiString& field, const AnsiString& typed, const char* takes) {
    return ToAnsi(zorvan::InputRefusal(ToCls(field), ToCls(typed), takes));
}

AnsiString TypedRefusal(const AnsiString& field, const AnsiString& typed,
                        const zorvan::FieldInput& answer) {
    return ToAnsi(zorvan::InputRefusal(ToCls(field), ToCls(typed), answer));
}

AnsiString UnheldRefusal(const AnsiString& field, const AnsiString& unheld) {
    // A hex escape swallows every hex digit after it: the space behind \xF2 keeps the "c" of
    // "conservare" out of the character code.
    return "Il campo \"" + field + "\" non pu\xF2 conservare i caratteri " + unheld +
           ": l'archivio scrive i testi con i soli caratteri dell'alfabeto latino "
           "(Windows-1252).";
}

AnsiString HeldTextRefusal(const AnsiString& field, const AnsiString& text) {
    // Stands when the field has no name to quote; a named field replaces it with its text, or with
    // "lasciato vuoto" when that text is only blanks.
    AnsiString what = "il testo scritto nel suo campo";
    if (!field.IsEmpty())
        what = Trim(text).IsEmpty() ? "il campo \"" + field + "\" lasciato vuoto"
                                    : "\"" + text + "\", scritto nel campo \"" + field + "\",";
    return "Non vado avanti: " + what + " non \xE8 stato accettato. Correggilo.";
}

AnsiString UnwrittenRefusal(const AnsiString& field, const AnsiString& why) {
    // A handler's message may end its own sentence.
    const AnsiString reason =
        why.IsEmpty() ? AnsiString("l'archivio non l'ha preso") : WithoutFinalStops(why);
    return "Il campo \"" + field + "\" non \xE8 stato scritto: " + reason + ".";
}

AnsiString EntriesTaken(const std::vector<AnsiString>& entries, const AnsiString& typed) {
    // At most eight entries are named, so a long list cannot flood the warning.
    constexpr std::size_t kShown = 8;
    const AnsiString upper = UpperCase(Trim(typed));
    std::vector<AnsiString> near;
    for (const AnsiString& entry : entries) {
        const AnsiString name = UpperCase(entry);
        // Containment counts both ways: "ros" finds "Rosso", and so does "rosso scuro". An empty
        // entry is never near.
        if (!name.IsEmpty() && (name.Pos(upper) > 0 || upper.Pos(name) > 0)) near.push_back(entry);
    }
    // In the order of the alphabet, letter case aside, whatever order the
    // list holds them in: every path names them alike.
    std::vector<AnsiString> shown = near.empty() ? entries : near;
    // Stable, so entries that differ only in letter case keep the order of the list.
    std::stable_sort(shown.begin(), shown.end(), [](const AnsiString& a, const AnsiString& b) {
        return UpperCase(a) < UpperCase(b);
    });
    // Reached only when the list itself is empty, since no near entry means all of them are shown.
    if (shown.empty()) return "una voce del suo elenco, che \xE8 vuoto";
    AnsiString list;
    const std::size_t count = std::min(shown.size(), kShown);
    for (std::size_t i = 0; i < count; ++i) {
        // " o " goes before the last entry only when none is left out: "ros" over Rosso, Verde,
        // rosa gives "rosa" o "Rosso". With nine entries to show, eight are joined by commas and
        // ", ..." follows.
        if (i > 0) list += i + 1 == count && shown.size() <= kShown ? " o " : ", ";
        list += "\"" + shown[i] + "\"";
    }
    if (shown.size() > kShown) list += ", ...";
    return (near.empty() ? "una voce del suo elenco: " : "una voce del suo elenco, come ") + list;
}

AnsiString PasteRefusal(int line, const AnsiString& refusal) {
    return "Non ho incollato nulla (riga " + CountText(line) + " del testo). " + refusal;
}

namespace {

std::optional<clsString> Answer(const zorvan::FieldInput& answer, const AnsiString& field,
                                const AnsiString& typed, const AnsiString& unheld) {
    // Tested ahead of the answer, so a text that fails both ways gets one warning, about its
    // characters.
    if (!unheld.IsEmpty()) {
        AppWarning(UnheldRefusal(field, unheld));
        return std::nullopt;
    }
    if (!answer.accepted) {
        AppWarning(TypedRefusal(field, typed, answer));
        return std::nullopt;
    }
    return answer.stored;
}

} // namespace

std::optional<clsString> AcceptTypedAs(char letter, const AnsiString& field,
                                       const AnsiString& typed, const AnsiString& unheld) {
    return Answer(zorvan::CheckFieldInput(letter, ToCls(typed)), field, typed, unheld);
}

std::optional<clsString> AcceptTyped(TZorvanDataSet& dataSet, int column, const AnsiString& typed,
                                     const AnsiString& unheld) {
    return AcceptTypedFor(dataSet.FieldLabel(column), dataSet, column, typed, unheld);
}

std::optional<clsString> AcceptTypedFor(const AnsiString& label, TZorvanDataSet& dataSet,
                                        int column, const AnsiString& typed,
                                        const AnsiString& unheld) {
    if (!unheld.IsEmpty()) {
        AppWarning(UnheldRefusal(label, unheld));
        return std::nullopt;
    }
    // The label goes in with the text because the refusal comes back as a finished sentence, shown
    // below as it is.
    const TZorvanDataSet::TFieldText judged =
        JudgeFieldText(dataSet, column, ToCls(typed), {.label = label});
    if (!judged.accepted) {
        AppWarning(judged.refusal);
        return std::nullopt;
    }
    return judged.stored;
}

std::optional<clsString> AcceptTypedByName(TZorvanDataSet& dataSet, const clsString& field,
                                           const AnsiString& typed, const AnsiString& unheld) {
    return AcceptTyped(dataSet, dataSet.GetFieldColumn(field), typed, unheld);
}

bool StoreTyped(TZorvanDataSet& dataSet, const AnsiString& field, int row,
                const std::function<bool()>& write) {
    return StoreTypedFor(dataSet.FieldLabel(ToCls(field)), dataSet, row, write);
}

bool StoreTypedFor(const AnsiString& label, TZorvanDataSet& dataSet, int row,
                   const std::function<bool()>& write) {
    // Stays empty when something other than a std::exception is raised; UnwrittenRefusal then
    // gives its general reason.
    AnsiString why;
    try {
        if (write()) return true;
        // Asked inside the try, so a raise from here also ends as the warning.
        why = dataSet.WriteRefusal(row);
    } catch (const EAbort&) {
        // Caught ahead of the broader handlers, which would turn a silent cancel into a warning.
        return false;
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
    }
    AppWarning(UnwrittenRefusal(label, why));
    return false;
}

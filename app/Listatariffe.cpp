/*
 * Cuts a text into lines and each line into fields, and builds one insert statement per line that
 * holds text. It runs nothing itself: each statement goes to the caller's store function before
 * the next line is read. A false answer ends the reading at once, and what was stored before
 * stays.
 */
#include "app/Listatariffe.h"

#include "QuilBase/Clsstring.h"
#include "schema/Tabelle.h"

namespace {

std::string Quoted(const std::string& text) {
    return quilbase::Quote(quilbase::clsString(std::string_view(text))).ToStd();
}

// The statement that stores line number n of the list: the line's fields,
// then its number.
std::string InsertOf(std::string_view line, int n) {
    std::string fields[5];
    std::size_t at = 0;
    // The <= lets a TAB at the very end yield an empty field. "x.dat" alone fills the first field,
    // moves at to 6, past its size of 5, and leaves the other four empty.
    for (int i = 0; i < 5 && at <= line.size(); ++i) {
        std::size_t end = line.find('\t', at);
        if (end == std::string_view::npos) end = line.size();
        fields[i] = line.substr(at, end - at);
        at = end + 1;
    }
    std::string sql =
        tabelle::Inserisci({COLONNA(NuoveTariffe, File), COLONNA(NuoveTariffe, Data),
                            COLONNA(NuoveTariffe, Dal), COLONNA(NuoveTariffe, Al),
                            COLONNA(NuoveTariffe, Nome), COLONNA(NuoveTariffe, Ordine)})
            .ToStd() +
        " values(";
    for (const std::string& field : fields)
        sql += Quoted(field) + ",";
    return sql + std::to_string(n) + ")";
}

} // namespace

bool LeggiListaTariffe(std::string_view text,
                       const std::function<bool(const std::string&)>& store) {
    int number = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Without a final LF this lands past the text's end, which closes the loop.
        at = end + 1;
        ++number;
        if (!line.empty() && line[0] == '<') return false;
        if (!line.empty() && !store(InsertOf(line, number))) return false;
    }
    return true;
}

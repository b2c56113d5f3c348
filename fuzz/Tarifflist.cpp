// The tariff list downloaded from the tariff service, read into NuoveTariffe
// as the main window reads it. A list never runs a statement of its own:
// every stored line adds one row, and its file and name fields hold the
// line's bytes (a field with a NUL byte is cut there by the statement text,
// so only the row is asked of it).
#include "QuilBase/Clsstring.h"
#include "app/Listatariffe.h"
#include "archive/Clsarchivio.h"
#include "fuzz/Fuzzing.h"
#include "fuzz/Nimbratables.h"
#include "table/Clsrowset.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace {

struct Fields {
    std::string file, name;
};

// The five fields cut at TAB, as the list's table gives them.
Fields FieldsOf(std::string_view line) {
    std::string_view cut[5];
    std::size_t at = 0;
    for (int i = 0; i < 5 && at <= line.size(); ++i) {
        std::size_t end = line.find('\t', at);
        if (end == std::string_view::npos) end = line.size();
        cut[i] = line.substr(at, end - at);
        at = end + 1;
    }
    return {std::string(cut[0]), std::string(cut[4])};
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zorvan::clsArchivio archive;
    if (!fuzzing::AddNimbraTables(archive, {"NuoveTariffe"})) return 0;
    int stored = 0;
    LeggiListaTariffe(text, [&](const std::string& insert) {
        ++stored;
        return archive.SqlExecute(quilbase::clsString(insert.c_str()),
                                  zorvan::QueryRows::All); // as the window runs it
    });

    // The lines as the list's table reads them, by number.
    std::map<int, std::string_view> lines;
    int number = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines[++number] = line;
        at = end + 1;
    }
    zorvan::clsRowSet* table = archive.FindRowSet("NuoveTariffe");
    if (!table) Fail("NuoveTariffe is gone");
    if (table->GetRowCount() > stored)
        Fail(std::to_string(table->GetRowCount()) + " rows from " + std::to_string(stored) +
             " lines");
    for (int row = 0; row < table->GetRowCount(); ++row) {
        const auto line = lines.find(table->GetIntFieldByName("Ordine", row));
        if (line == lines.end()) Fail("a row of no line");
        if (line->second.find('\0') != std::string_view::npos) continue;
        const Fields expected = FieldsOf(line->second);
        if (table->GetTextFieldByName("File", row).View() != expected.file ||
            table->GetTextFieldByName("Nome", row).View() != expected.name)
            Fail("line " + std::to_string(line->first) + " is not stored as it is");
    }
    return 0;
}

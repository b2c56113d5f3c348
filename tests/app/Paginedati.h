// Paginedati: the window's data pages as the tests that write rows through
// them reach them: the page that shows a data set, its grid, and the rows'
// text (a copy's, an export's) cut into lines and pieces.
#pragma once

#include "app/Mainnimbra.h"
#include "app/righe/Pagine.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvangrid.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace apptest {

// The window's page that shows the data set, or its master's; null for none.
inline TTabSheet* PaginaDi(TfrmMainNimbra& w, TZorvanDataSet* d) {
    for (TZorvanDataSet* m = d; m; m = m->GetMasterSource())
        for (const mainnimbra::DataSetRow& p : mainnimbra::kDataSets)
            if (m->Name() == p.dataSet)
                if (auto* page = w.Find<TTabSheet>(p.sheet); page && page->PageControl() == w.pag)
                    return page;
    return nullptr;
}

// The grid of the data set, the pane sheet it stands on brought to the front.
inline TZorvanGrid* GrigliaDi(TfrmMainNimbra& w, TZorvanDataSet* d) {
    for (int i = 0; i < w.ComponentCount(); ++i) {
        auto* grid = dynamic_cast<TZorvanGrid*>(w.Components(i));
        if (!grid || !grid->GetZorvanDataSource() ||
            grid->GetZorvanDataSource()->GetZorvanDataSet() != d)
            continue;
        for (TControl* p = grid; p; p = p->Parent())
            if (auto* sheet = dynamic_cast<TTabSheet*>(p); sheet && sheet->PageControl() != w.pag)
                sheet->PageControl()->SetActivePage(sheet);
        return grid;
    }
    return nullptr;
}

// A file's bytes.
inline std::string Leggi(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The pieces of a line between its TABs, the empty ones kept.
inline std::vector<std::string> Pezzi(const std::string& line) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        pieces.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return pieces;
        start = tab + 1;
    }
}

// The pieces joined again by TABs.
inline std::string Unisci(const std::vector<std::string>& pieces) {
    std::string line;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        line += (i ? "\t" : "") + pieces[i];
    return line;
}

// The lines of a text as the engine writes them (CR LF or LF between them),
// and that line end.
inline std::vector<std::string> Linee(const std::string& text, std::string* eol = nullptr) {
    const std::string end = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    if (eol) *eol = end;
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t at = text.find(end, start);
        lines.push_back(text.substr(start, at - start));
        start = at == std::string::npos ? text.size() : at + end.size();
    }
    return lines;
}

} // namespace apptest

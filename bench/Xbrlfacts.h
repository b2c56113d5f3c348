// Xbrlfacts: the XBRL instance the import benchmarks feed the sheet control,
// the archive file whose sheet receives it, and the check that an import
// left every fact's five cells as the instance gives them. Shared by the
// benchmark program and the program that imports in a process of its own
// (bench/tools/Xbrlimport.cpp), which links no benchmark library.
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "tests/support/Sheets.h"

#include <string>
#include <string_view>
#include <vector>

namespace benchsupport {

// The contexts of the instance, a fact's by its number modulo three.
inline const char* XbrlContext(int fact) {
    static const char* const contexts[] = {"c2023", "c2024", "d2024"};
    return contexts[fact % 3];
}

// An instance of three contexts and facts facts, each on its line, prefixed
// as filers write.
inline quilbase::clsString XbrlInstance(int facts) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<xbrli:xbrl xmlns:xbrli=\"http://www.xbrl.org/2003/instance\" "
                       "xmlns:it-gaap=\"http://www.infocamere.it/itnn/fr/itcc/ci\">\n";
    text += "<xbrli:context id=\"c2023\"><xbrli:period><xbrli:instant>2023-12-31"
            "</xbrli:instant></xbrli:period></xbrli:context>\n"
            "<xbrli:context id=\"c2024\"><xbrli:period><xbrli:instant>2024-12-31"
            "</xbrli:instant></xbrli:period></xbrli:context>\n"
            "<xbrli:context id=\"d2024\"><xbrli:period><xbrli:startDate>2024-01-01"
            "</xbrli:startDate><xbrli:endDate>2024-12-31</xbrli:endDate></xbrli:period>"
            "</xbrli:context>\n"
            "<xbrli:unit id=\"eur\"><xbrli:measure>iso4217:EUR</xbrli:measure></xbrli:unit>\n";
    for (int i = 0; i < facts; ++i) {
        const std::string name = "it-gaap:VoceDiBilancio" + std::to_string(i);
        text += "<" + name + " contextRef=\"" + XbrlContext(i) +
                "\" unitRef=\"eur\" decimals=\"0\">" + std::to_string(i * 7) + "</" + name + ">\n";
    }
    text += "</xbrli:xbrl>\n";
    return quilbase::clsString(std::string_view(text));
}

// Writes an archive file with sheet 1 "S1" and one cell in its first row to
// path; false when it was not written.
inline bool WriteXbrlSheetFile(const quilbase::clsString& path) {
    zorvan::clsArchivio archive;
    testsupport::SheetRecords records;
    if (!records.Open(archive)) return false;
    records.AddCell(records.AddSheet("S1"), 1, 1, "", "Bilancio");
    return archive.SaveAs(path, 0, quilbase::GetArchiveSettings().defaultKey, {}, "");
}

// The facts of the instance xml (of facts facts, XbrlInstance) whose five
// cells sheet 1 holds below its first row as the import writes them: row
// 2 + i holds fact i, its context, label, value, unit and the variable of
// its context in columns 1 to 5, as the archive's reading of the instance
// lays them out; the context, value and unit are also held to what the
// instance was made of. Fewer than facts when a cell is missing or wrong;
// none when the sheet holds any other cell below its first row, a formula
// there, or an address twice. Each cell is held to its piece as it is read,
// so the check keeps no copy of the values.
inline int FactsInCells(TZorvanArchive& archive, const quilbase::clsString& xml, int facts) {
    zorvan::clsArchivio::XbrlInstance instance;
    quilbase::clsString refusal;
    if (!zorvan::clsArchivio::ReadXbrlInstance(xml, instance, refusal) ||
        instance.lines.Count() != facts)
        return 0;
    // Piece column (1 to 5) of line, as the instance gives it.
    const auto piece = [](std::string_view line, int column) -> std::string_view {
        std::size_t start = 0;
        for (int c = 1; c < column; ++c) {
            const std::size_t tab = line.find('\t', start);
            if (tab == std::string_view::npos) return {};
            start = tab + 1;
        }
        return line.substr(start, line.find('\t', start) - start);
    };
    // Per cell of the facts: 0 not read, 1 read and right, 2 read and wrong.
    std::vector<unsigned char> seen(static_cast<std::size_t>(facts) * 5, 0);
    long long cells = 0;
    {
        const TZorvanQueryHandle query(archive,
                                       "select * from ZSYST_CELLS where idSheet=1 and Row>1");
        const int h = query.Get();
        if (h < 0) return 0;
        const int rowCol = archive.SqlGetFieldColumn(h, "Row");
        const int columnCol = archive.SqlGetFieldColumn(h, "Column");
        const int valueCol = archive.SqlGetFieldColumn(h, "Value");
        const int formulaCol = archive.SqlGetFieldColumn(h, "Formula");
        for (archive.SqlFirst(h); !archive.SqlEof(h); archive.SqlNext(h), ++cells) {
            const long long fact = archive.SqlGetIntFieldByColumn(h, rowCol, kPlainField) - 2LL;
            const long long column = archive.SqlGetIntFieldByColumn(h, columnCol, kPlainField);
            if (fact < 0 || fact >= facts || column < 1 || column > 5) return 0;
            if (!archive.SqlGetTextFieldByColumn(h, formulaCol, kPlainField).IsEmpty()) return 0;
            unsigned char& cell = seen[static_cast<std::size_t>(fact * 5 + column - 1)];
            if (cell != 0) return 0;
            const std::string_view line = instance.lines.Get(static_cast<int>(fact))->View();
            const quilbase::clsString value =
                archive.SqlGetTextFieldByColumn(h, valueCol, kPlainField);
            cell = value.View() == piece(line, static_cast<int>(column)) ? 1 : 2;
        }
    }
    if (cells != 5LL * facts) return 0;
    int right = 0;
    for (int i = 0; i < facts; ++i) {
        const std::string_view line = instance.lines.Get(i)->View();
        const std::string made[] = {XbrlContext(i), "", std::to_string(i * 7), "eur", ""};
        bool same = true;
        for (int column = 1; column <= 5 && same; ++column)
            same = seen[static_cast<std::size_t>(i) * 5 + column - 1] == 1 &&
                   (made[column - 1].empty() || piece(line, column) == made[column - 1]);
        right += same;
    }
    return right;
}

} // namespace benchsupport

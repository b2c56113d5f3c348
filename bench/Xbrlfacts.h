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
#include <unordered_map>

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
// instance was made of. Fewer than facts when a cell is missing or wrong,
// or when the sheet holds any other cell below its first row.
inline int FactsInCells(TZorvanArchive& archive, const quilbase::clsString& xml, int facts) {
    zorvan::clsArchivio::XbrlInstance instance;
    quilbase::clsString refusal;
    if (!zorvan::clsArchivio::ReadXbrlInstance(xml, instance, refusal) ||
        instance.lines.Count() != facts)
        return 0;
    // Each cell's value by its address.
    std::unordered_map<long long, quilbase::clsString> values;
    int cells = 0;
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
            const long long row = archive.SqlGetIntFieldByColumn(h, rowCol, kPlainField);
            const long long column = archive.SqlGetIntFieldByColumn(h, columnCol, kPlainField);
            if (!archive.SqlGetTextFieldByColumn(h, formulaCol, kPlainField).IsEmpty()) return 0;
            values[row * 16 + column] = archive.SqlGetTextFieldByColumn(h, valueCol, kPlainField);
        }
    }
    if (cells != 5 * facts) return 0;
    int right = 0;
    for (int i = 0; i < facts; ++i) {
        const std::string_view line = instance.lines.Get(i)->View();
        const std::string made[] = {XbrlContext(i), "", std::to_string(i * 7), "eur", ""};
        bool same = true;
        std::size_t start = 0;
        for (int column = 1; column <= 5 && same; ++column) {
            const std::size_t end = line.find('\t', start);
            const std::string_view piece = line.substr(start, end - start);
            start = end + 1;
            const auto cell = values.find((i + 2) * 16LL + column);
            same = cell != values.end() && cell->second.View() == piece &&
                   (made[column - 1].empty() || piece == made[column - 1]);
        }
        right += same;
    }
    return right;
}

} // namespace benchsupport

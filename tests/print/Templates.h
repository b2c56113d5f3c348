// Templates: an archive of print templates built through the engine and
// connected through the archive component, a test grid that shows what the
// engine asked of its picture cache and its rotation marks, and helpers that
// read the grid's free cells back.
//
//   ZSYSMODULI      1 "Bollettino"  title "Bollettino postale", no configuration
//                   2 "Ricevuta"    title "Ricevuta", no configuration
//   ZSYSCELLEMODULO  cells of 1:  Testo "Nome" at (100, 50) 500 x 60 "NOME"
//                                 Testo "Importo" at (700, 50) 300 x 60 "IMPORTO"
//                    cells of 2:  Testo "'Ricevuta'" at (0, 0) 400 x 50 "NOME"
//   ZSYST_STYLES    10 "Titolo"  Arial 12, bold, Margins 340, red on yellow
//                   11 "Cifre"   Courier New 9, italic, Margins 4436
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "print/Quilgrid.h"
#include "tests/print/Testgrid.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace printtest {

struct TemplateCell {
    int modulo;
    int x, y, w, h;
    const char* stile;
    int ordine;
    const char* testo;
    int caratteri;
    const char* sfondo;
    int pagina;
};

inline quilbase::clsString Number(int value) {
    quilbase::clsString text;
    text.SetInt(value);
    return text;
}

inline bool AddTemplate(zorvan::clsArchivio& engine, int key, const char* nome, const char* titolo,
                        const char* configurazione = "") {
    return engine.AddRecord("ZSYSMODULI", "idModulo,idSubKey,Nome,Configurazione,Sistema,Titolo",
                            Number(key) + ",1," + quilbase::Quote(nome) + "," +
                                quilbase::Quote(configurazione) + ",7," + quilbase::Quote(titolo));
}

inline bool AddTemplateCell(zorvan::clsArchivio& engine, const TemplateCell& c) {
    using quilbase::Quote;
    return engine.AddRecord(
        "ZSYSCELLEMODULO", "idModulo,X,Y,W,H,Stile,Ordine,Testo,Caratteri,Sfondo,Pagina",
        Number(c.modulo) + "," + Number(c.x) + "," + Number(c.y) + "," + Number(c.w) + "," +
            Number(c.h) + "," + Quote(c.stile) + "," + Number(c.ordine) + "," + Quote(c.testo) +
            "," + Number(c.caratteri) + "," + Quote(c.sfondo) + "," + Number(c.pagina));
}

// A test grid that shows the picture names asked of its cache and the
// pages marked to turn.
class TTemplateGrid : public TTestGrid {
public:
    bool AskedPicture(const char* name) const { return FBackgrounds.Find(name) >= 0; }
    bool Rotated(int page) const {
        return page < FRotatedPages.Count() && FRotatedPages.ValueAt(page) != 0;
    }
};

// Every free cell of the grid, page by page in order of addition.
inline std::vector<GTableCell*> FreeCellsOf(const TQuilGrid& grid) {
    std::vector<GTableCell*> cells;
    for (int list = 0; list < grid.FreeCellLists(); ++list)
        if (auto* l = grid.FreeCells(list))
            for (int i = 0; i < l->Count(); ++i)
                if (GTableCell* cell = l->Get(i)) cells.push_back(cell);
    return cells;
}

// The archive component, counting the template cell queries it runs.
class TCountingArchive : public TZorvanArchive {
public:
    using TZorvanArchive::TZorvanArchive;
    int SqlQuery(const quilbase::clsString& sql, const quilbase::clsString& name) override {
        if (sql.Contains("from ZSYSCELLEMODULO", false)) ++cellQueries;
        return TZorvanArchive::SqlQuery(sql, name);
    }
    int cellQueries = 0;
};

class TemplateArchiveTest : public ::testing::Test {
protected:
    TemplateArchiveTest() { archive.SetName("Archivio"); }

    // The fixture's rows; tests add their own to engine before Connect.
    void SetUp() override {
        ASSERT_TRUE(AddTemplate(engine, 1, "Bollettino", "Bollettino postale"));
        ASSERT_TRUE(AddTemplate(engine, 2, "Ricevuta", "Ricevuta"));
        ASSERT_TRUE(AddTemplateCell(engine, {1, 100, 50, 500, 60, "NOME", 1, "Nome", 0, "", 0}));
        ASSERT_TRUE(
            AddTemplateCell(engine, {1, 700, 50, 300, 60, "IMPORTO", 2, "Importo", 0, "", 0}));
        ASSERT_TRUE(AddTemplateCell(engine, {2, 0, 0, 400, 50, "NOME", 1, "'Ricevuta'", 0, "", 0}));
        ASSERT_TRUE(engine.AddRecord("ZSYST_STYLES",
                                     "idStyle,Name,Font,Size,Color,BackColor,Bold,Italic,Margins",
                                     "10,'Titolo','Arial',12,255,65535,1,0,340"));
        ASSERT_TRUE(engine.AddRecord("ZSYST_STYLES",
                                     "idStyle,Name,Font,Size,Color,BackColor,Bold,Italic,Margins",
                                     "11,'Cifre','Courier New',9,0,16777215,0,1,4436"));
    }

    void Connect() {
        ASSERT_TRUE(
            engine.SaveAs(Path().c_str(), 0, quilbase::GetArchiveSettings().defaultKey, {}, ""));
        archive.SetArchive(Path().c_str());
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
    }

    std::string Path() const { return dir.File("modelli.qvx"); }

    quilbase::clsString Configuration(int key) {
        return archive.QueryStr(quilbase::clsString("select Configurazione from ZSYSMODULI where "
                                                    "idModulo=") +
                                    Number(key),
                                quilbase::clsString());
    }

    testsupport::TempDir dir;
    zorvan::clsArchivio engine;
    TCountingArchive archive{nullptr};
};

} // namespace printtest

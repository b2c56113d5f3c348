/*
 * Tests moving print templates between archives through an exchange file. A print on the source
 * archive exports its template with its cells, and a print on a second archive imports what the
 * file holds. Templates are matched by name and not by key, so a known name is replaced in place
 * and a new one appended. The remaining tests cover the backup of an earlier file, exports that
 * cannot be made, and files that must be refused without changing the target.
 */
#include "platform/vcl/core/Sysutils.h"
#include "print/Clsstampa.h"
#include "tests/print/Cuts.h"
#include "tests/print/Templates.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using quilbase::clsString;

namespace printtest {
namespace {

// The target is built in memory through one object, saved to a file and then reached only through
// a separate connection. The source archive comes from the base fixture.
class ClsstampaexchangeTest : public TemplateArchiveTest {
protected:
    // The target archive: "Ricevuta" under key 5 with its own kind, system
    // mark and two cells, and "Lettera" under key 6.
    void ConnectTarget() {
        ASSERT_TRUE(target.AddRecord("ZSYSMODULI", "idModulo,idSubKey,Nome,Note,Sistema,Titolo",
                                     "5,2,'Ricevuta','vecchia',1,'Vecchio titolo'"));
        ASSERT_TRUE(target.AddRecord("ZSYSMODULI", "idModulo,idSubKey,Nome,Sistema,Titolo",
                                     "6,0,'Lettera',0,'Lettera'"));
        ASSERT_TRUE(AddTemplateCell(target, {5, 1, 1, 1, 1, "VECCHIO", 1, "'uno'", 0, "", 0}));
        ASSERT_TRUE(AddTemplateCell(target, {5, 2, 2, 2, 2, "VECCHIO", 2, "'due'", 0, "", 0}));
        ASSERT_TRUE(AddTemplateCell(target, {6, 3, 3, 3, 3, "LETTERA", 1, "'tre'", 0, "", 0}));
        const std::string path = dir.File("destinazione.qvx");
        // The file must be written before the connection is pointed at it, and rows added to the
        // in-memory object afterwards would not be in that file.
        ASSERT_TRUE(
            target.SaveAs(path.c_str(), 0, quilbase::GetArchiveSettings().defaultKey, {}, ""));
        into.SetName("Destinazione");
        into.SetArchive(path.c_str());
        into.SetConnected(true);
        ASSERT_TRUE(into.GetConnected());
    }
    // The fallback text marks a query that finds no row, so a test can tell it from a field that
    // is empty.
    std::string Into(const std::string& sql) {
        return into.QueryStr(sql.c_str(), "<none>").ToStd();
    }
    // Counts by walking the result from first to end. A negative handle stops the loop before the
    // end is asked for and gives 0.
    int Count(const char* sql) {
        const int h = into.SqlQuery(sql, clsString());
        int rows = 0;
        for (into.SqlFirst(h); h >= 0 && !into.SqlEof(h); into.SqlNext(h))
            ++rows;
        into.SqlClose(h);
        return rows;
    }
    std::string Exchange() const { return dir.File("scambio.qvx"); }

    zorvan::clsArchivio target;
    TZorvanArchive into{nullptr};
};

TEST_F(ClsstampaexchangeTest, ATemplateReplacesTheOneOfItsNameAndANewNameIsAppended) {
    // The formula holds a doubled quote, which has to be quoted once more in each SQL statement
    // that carries it. The other values differ from one another so that swapped fields would show.
    ASSERT_TRUE(AddTemplateCell(
        engine, {2, 10, 20, 30, 40, "CITATO", 2, "'l''anno' & Nome", -8, "*fondo.bmp", 1}));
    ASSERT_TRUE(engine.AddRecord("ZSYSMODULI", "idModulo,Nome,Titolo", "9,'Nuovo','Nuovo'"));
    ASSERT_TRUE(AddTemplateCell(engine, {9, 5, 5, 5, 5, "NUOVO", 1, "'n'", 0, "", 0}));
    Connect();
    ASSERT_EQ(archive.SqlExecute("update ZSYSMODULI set Note='nota',Sql='select 1',Rotture='R',"
                                 "Configurazione='<Module Name=\"Ricevuta\"/>' where idModulo=2"),
              1);
    ConnectTarget();

    clsStampa ricevuta(&archive, 2);
    ASSERT_EQ(ricevuta.ExportModule(Exchange().c_str()), 1);
    clsStampa importer(&into, 6);
    // The importing print is bound to key 6, but the file's template is named Ricevuta, so row 5
    // is replaced and its key returned. Neither the importer's key nor the source key 2 plays a
    // part.
    EXPECT_EQ(importer.ImportModules(Exchange().c_str()), 5);
    const struct {
        const char* sql;
        const char* value;
    } kReplaced[] = {
        // Key, kind and system mark stay; the carried texts are replaced.
        {"select idSubKey from ZSYSMODULI where Nome='Ricevuta'", "2"},
        {"select Sistema from ZSYSMODULI where Nome='Ricevuta'", "1"},
        {"select Titolo from ZSYSMODULI where idModulo=5", "Ricevuta"},
        {"select Note from ZSYSMODULI where idModulo=5", "nota"},
        {"select Sql from ZSYSMODULI where idModulo=5", "select 1"},
        {"select Rotture from ZSYSMODULI where idModulo=5", "R"},
        {"select Configurazione from ZSYSMODULI where idModulo=5", "<Module Name=\"Ricevuta\"/>"},
        // The quote inside the formula survives both statements.
        {"select Testo from ZSYSCELLEMODULO where Stile='CITATO'", "'l''anno' & Nome"},
        {"select Sfondo from ZSYSCELLEMODULO where Stile='CITATO'", "*fondo.bmp"},
        {"select Caratteri from ZSYSCELLEMODULO where Stile='CITATO'", "-8"},
        {"select Pagina from ZSYSCELLEMODULO where Stile='CITATO'", "1"},
        {"select H from ZSYSCELLEMODULO where Stile='CITATO'", "40"},
        {"select idModulo from ZSYSCELLEMODULO where Stile='CITATO'", "5"},
    };
    for (const auto& c : kReplaced)
        EXPECT_EQ(Into(c.sql), c.value) << c.sql;
    // The old cells are gone; the file's cells carry the target's key.
    EXPECT_EQ(Count("select * from ZSYSCELLEMODULO where idModulo=5"), 2);
    // The replaced template also had two cells, so the count of two above proves nothing alone.
    // This shows that none of the old ones is left.
    EXPECT_EQ(Count("select * from ZSYSCELLEMODULO where Stile='VECCHIO'"), 0);
    // Another template is not touched.
    EXPECT_EQ(Count("select * from ZSYSCELLEMODULO where idModulo=6"), 1);

    // A new name is appended under a new key with its own cells.
    clsStampa nuovo(&archive, 9);
    ASSERT_EQ(nuovo.ExportModule(Exchange().c_str()), 1);
    const int key = importer.ImportModules(Exchange().c_str());
    // Keys 5 and 6 are taken in the target, so the new key must lie above them. It need not be the
    // 9 the template had in its source.
    EXPECT_GT(key, 6);
    EXPECT_EQ(Into("select Nome from ZSYSMODULI where idModulo=" + std::to_string(key)), "Nuovo");
    EXPECT_EQ(Into("select Stile from ZSYSCELLEMODULO where idModulo=" + std::to_string(key)),
              "NUOVO");
    // Three rows: Ricevuta replaced in place, Lettera untouched and Nuovo appended. A replacement
    // made by adding a row would give four.
    EXPECT_EQ(Count("select * from ZSYSMODULI"), 3);
}

TEST_F(ClsstampaexchangeTest, EveryTemplateOfAFileIsImportedAndKeyZeroRowsAreSkipped) {
    zorvan::clsArchivio file;
    ASSERT_TRUE(AddTemplate(file, 3, "Primo", "Primo"));
    ASSERT_TRUE(AddTemplate(file, 4, "Secondo", "Secondo"));
    ASSERT_TRUE(AddTemplateCell(file, {3, 1, 1, 1, 1, "P", 1, "'p'", 0, "", 0}));
    ASSERT_TRUE(AddTemplateCell(file, {4, 1, 1, 1, 1, "S", 1, "'s'", 0, "", 0}));
    // Rows whose key reads 0 are passed over.
    zorvan::clsRowSet* modules = file.FindRowSet("ZSYSMODULI");
    zorvan::clsRowSet* cells = file.FindRowSet("ZSYSCELLEMODULO");
    ASSERT_NE(modules, nullptr);
    ASSERT_NE(cells, nullptr);
    // This row has a name but key 0, so it would turn up as a template called Zero if the import
    // looked at names alone.
    const int zeroModule = modules->NewRow(false);
    modules->SetIntFieldByName("idModulo", 0, zeroModule, kPlainField);
    modules->SetTextFieldByName("Nome", "Zero", zeroModule, kPlainField);
    // The cell belongs to the valid template 4 and only its own key is 0, so it is the cell key
    // that makes the import pass it over.
    const int zeroCell = cells->NewRow(false);
    cells->SetIntFieldByName("idCellaModulo", 0, zeroCell, kPlainField);
    cells->SetIntFieldByName("idModulo", 4, zeroCell, kPlainField);
    cells->SetTextFieldByName("Stile", "ZERO", zeroCell, kPlainField);
    ASSERT_TRUE(
        file.SaveAs(Exchange().c_str(), 0, quilbase::GetArchiveSettings().defaultKey, {}, ""));
    Connect();
    ConnectTarget();

    TTemplateGrid grid;
    clsStampa importer(&into, 6);
    importer.AttachPrinter(&grid, false, "", 0);
    // With several templates in a file the answer is the key given to the last one, here Secondo.
    const int second = importer.ImportModules(Exchange().c_str());
    EXPECT_EQ(Into("select idModulo from ZSYSMODULI where Nome='Secondo'"), std::to_string(second));
    EXPECT_NE(Into("select idModulo from ZSYSMODULI where Nome='Primo'"), "<none>");
    EXPECT_EQ(Count("select * from ZSYSMODULI where Nome='Zero'"), 0);
    EXPECT_EQ(Count("select * from ZSYSCELLEMODULO where Stile='ZERO'"), 0);
    // The attached grid has every style the imported cells name.
    EXPECT_GE(grid.GetStyle("P"), 0);
    EXPECT_GE(grid.GetStyle("S"), 0);
    // The style of the skipped cell must not reach the grid either.
    EXPECT_LT(grid.GetStyle("ZERO"), 0);
}

TEST_F(ClsstampaexchangeTest, ASecondExportKeepsTheFirstFileAsABackup) {
    Connect();
    TTemplateGrid grid;
    clsStampa print(&archive, 1);
    print.AttachPrinter(&grid, false, "", 0);
    ASSERT_EQ(print.ExportModule(Exchange().c_str()), 1);
    // Exporting gives the attached grid the styles of the cells.
    EXPECT_GE(grid.GetStyle("IMPORTO"), 0);
    // Listed after the first export, so the only new name the second one may add is the backup.
    const auto before = testsupport::FilesIn(dir.Path());
    ASSERT_EQ(print.ExportModule(Exchange().c_str()), 1);
    const auto after = testsupport::FilesIn(dir.Path());
    EXPECT_EQ(after.size(), before.size() + 1);
    bool backup = false;
    for (const std::string& name : after)
        backup = backup || name.find("scambio.~") != std::string::npos;
    EXPECT_TRUE(backup) << after.back();
}

TEST_F(ClsstampaexchangeTest, AnExportThatCannotBeWrittenAnswersZero) {
    Connect();
    clsStampa print(&archive, 1);
    // The folder manca does not exist, so the file cannot be created. The failure is answered with
    // 0 and not with an exception.
    EXPECT_EQ(print.ExportModule(dir.File("manca/scambio.qvx").c_str()), 0);
    clsStampa none(&archive, 0);
    EXPECT_EQ(none.ExportModule(Exchange().c_str()), 0);
    // Key 0 names no template, and that export must not leave an empty exchange file behind: the
    // folder still holds one file.
    EXPECT_TRUE(testsupport::FilesIn(dir.Path()).size() == 1u); // the fixture's archive only
}

TEST_F(ClsstampaexchangeTest, ADamagedOrMissingFileImportsNothing) {
    Connect();
    ConnectTarget();
    clsStampa print(&archive, 2);
    ASSERT_EQ(print.ExportModule(Exchange().c_str()), 1);
    const std::string whole = testsupport::ReadWholeFile(Exchange());
    // Three kinds of damage: a real archive cut in half, a short text that was never one, and a
    // block of the right length with every byte replaced.
    const std::string damaged[] = {
        whole.substr(0, whole.size() / 2), // stopped part-way
        "not an archive at all",
        std::string(whole.size(), '\xFF'),
    };
    clsStampa importer(&into, 6);
    for (const std::string& bytes : damaged) {
        testsupport::WriteWholeFile(Exchange(), bytes);
        EXPECT_EQ(importer.ImportModules(Exchange().c_str()), 0);
        // Key 5 has the name the file would have replaced, so its old title and its two cells show
        // that nothing was deleted before the file was found unreadable.
        EXPECT_EQ(Into("select Titolo from ZSYSMODULI where idModulo=5"), "Vecchio titolo");
        EXPECT_EQ(Count("select * from ZSYSCELLEMODULO where idModulo=5"), 2);
    }
    EXPECT_EQ(importer.ImportModules(dir.File("nessuno.qvx").c_str()), 0);
}

// A file that loads but holds a template the print would refuse (its
// configuration cut short or with a sheet beyond the largest, a cell beyond
// it) raises naming the file and the template, and imports nothing: the
// target's rows and its file stay as they were.
TEST_F(ClsstampaexchangeTest, ATemplateThePrintWouldRefuseImportsNothing) {
    Connect();
    ConnectTarget();
    // The text has several lines, so the cuts fall on different ones and the refusal is tried at
    // more than one depth of nesting.
    const std::string xml = "<Module Name=\"Ricevuta\">\r\n\t<Page>\r\n\t\t<Width>2100</Width>"
                            "\r\n\t</Page>\r\n</Module>";
    struct Damaged {
        std::string configuration;
        std::string message;
    };
    std::vector<Damaged> damaged;
    for (int cut : CutPoints(xml, '>'))
        damaged.push_back(
            {xml.substr(0, cut), "configurazione di stampa danneggiata o incompleta"});
    damaged.push_back({"{Ricevuta\t{Page\tPageWidth=2100\t}\t", "(riga 1)"});
    damaged.push_back({"<Module Name=\"Ricevuta\"><Page><Height>99999</Height></Page></Module>",
                       "rifiutata, Height 99999 oltre il massimo di 50000."});
    // An empty configuration is not an error in itself, so the check goes on to the cells. This
    // case must stay last: the width it sets is not put back and would affect any case after it.
    damaged.push_back({"", "cella "}); // the cell added below
    // Taken after the target was saved and connected, and compared byte for byte at the end, so a
    // refused import that only rewrote the file would also be noticed.
    const std::string targetFile = testsupport::ReadWholeFile(dir.File("destinazione.qvx"));
    clsStampa importer(&into, 6);
    for (const Damaged& d : damaged) {
        SCOPED_TRACE(d.configuration);
        ASSERT_EQ(archive.SqlExecute(clsString("update ZSYSMODULI set Configurazione=") +
                                     quilbase::Quote(d.configuration.c_str()) +
                                     " where idModulo=2"),
                  1);
        if (d.configuration.empty()) {
            ASSERT_EQ(archive.SqlExecute("update ZSYSCELLEMODULO set W=60000 where idModulo=2"), 1);
        }
        clsStampa print(&archive, 2);
        // Exporting does not judge the template: the damaged configuration goes into the file and
        // the refusal comes from the import.
        ASSERT_EQ(print.ExportModule(Exchange().c_str()), 1);
        try {
            importer.ImportModules(Exchange().c_str());
            ADD_FAILURE() << "imported";
        } catch (const Exception& e) {
            const std::string message = e.Message().c_str();
            // A search limited to position 0 tests for a prefix, so the message must begin with
            // the file and template names. The particular reason may follow anywhere.
            EXPECT_EQ(
                message.rfind("File \xAB" + Exchange() + "\xBB, modulo \xABRicevuta\xBB: ", 0), 0u)
                << message;
            EXPECT_NE(message.find(d.message), std::string::npos) << message;
        }
        EXPECT_EQ(Into("select Titolo from ZSYSMODULI where idModulo=5"), "Vecchio titolo");
        EXPECT_EQ(Into("select Note from ZSYSMODULI where idModulo=5"), "vecchia");
        EXPECT_EQ(Count("select * from ZSYSCELLEMODULO where idModulo=5"), 2);
        // Still the two rows of the target, so the refused template was not appended as a new one
        // either.
        EXPECT_EQ(Count("select * from ZSYSMODULI"), 2);
    }
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("destinazione.qvx")), targetFile);
}

} // namespace
} // namespace printtest

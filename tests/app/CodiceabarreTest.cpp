// A slip's cell drawn as a Code 39 bar code (its style's "Codice a barre
// EAN39"), printed to PDF through the main window and read back by a
// scanner (zbar). Before, the bars began at the cell's edge with no quiet
// zone, so no scanner found the code, and small letters were dropped: the
// code did not say what the slip says.
#include "app/Clsstampabollettinipostali.h"
#include "components/controls/Zorvandataset.h"
#include "platform/vcl/gui/Actnlist.h"
#include "print/Quilgrid.h"
#include "print/Quilstyle.h"
#include "tests/app/Finestrastampe.h"
#include "tests/support/Pdfpages.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

class CodiceABarre : public apptest::FinestraTabella {};

// The postal slips of the sample, one for each instalment of each unit, each
// with a bar code of its instalment and unit written in small letters: the
// scanner reads every slip's code, in the capitals Code 39 has.
TEST_F(CodiceABarre, EachSlipsBarCodeIsReadByAScanner) {
    const int modulo =
        w->archivio->QueryInt("select idModulo from ZSYSMODULI where Nome='Bollettini postali'", 0);
    ASSERT_GT(modulo, 0);
    // Under the slip's last line, inside its frame.
    ASSERT_EQ(w->archivio->SqlExecute(
                  ("insert into ZSYSCELLEMODULO(idModulo,X,Y,W,H,Stile,Ordine,Testo) values(" +
                   std::to_string(modulo) +
                   ",720,815,1260,120,'BARRE',99,'''rata '' & numerorata & '' int '' & "
                   "interno')")
                      .c_str()),
              1);
    Modulo("Bollettini postali");
    // The style ticked "Codice a barre EAN39" and kept with the template, as
    // the style dialog keeps it.
    TQuilStyle* barre = w->grdPrint->GetStyleP(quilbase::clsString("BARRE"));
    ASSERT_NE(barre, nullptr);
    barre->Frame |= kTsBarCode;
    ASSERT_TRUE(w->StampaCorrente->SaveConfiguration());
    w->CreaStampa();
    const auto* slips = dynamic_cast<clsStampaBollettiniPostali*>(w->StampaCorrente);
    ASSERT_NE(slips, nullptr);
    std::set<std::string> expected;
    for (int i = 0; i < slips->Sets().Count(); ++i) {
        const quilbase::clsStrings* set = slips->Sets().GetValue(i);
        expected.insert("RATA " + set->ValueOf("numerorata").ToStd() + " INT " +
                        set->ValueOf("interno").ToStd());
    }
    ASSERT_EQ(expected.size(), 6u) << "two instalments of three units";

    saveAs = File("codici.pdf");
    w->Find<TAction>("actPDF")->Execute();
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    const std::vector<std::string> pages =
        testsupport::PdfPagesToPng(saveAs, "codice-a-barre-bollettini", 200);
    ASSERT_FALSE(pages.empty());
    std::multiset<std::string> read;
    for (const std::string& page : pages) {
        const auto codes = testsupport::Code39In(page);
        if (!codes)
            GTEST_SKIP() << "zbarimg cannot be run: the tests' packages (scripts/packages.sh) "
                            "install zbar-tools";
        read.insert(codes->begin(), codes->end());
    }
    EXPECT_EQ(read, std::multiset<std::string>(expected.begin(), expected.end()));
}

} // namespace

// The page a preview shows, as the page event tells it: after each layout,
// the page shown and the count of that layout, whatever page was chosen
// while the earlier layout still stood.
#include "tests/print/Pagedprinter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(QuilprinterPagine, EachPreviewTellsThePageItShowsWithItsOwnCount) {
    printtest::TPagedPrinter p(2);
    p.SetPageWidthDmm(1000);
    p.SetPageHeightDmm(800);
    std::vector<std::string> told;
    p.OnSelectPage = [&](TObject*, int page) {
        told.push_back(std::to_string(page + 1) + "/" + std::to_string(p.TotalPages()));
    };
    // Built again and again, as a print is: its first page chosen, then laid out.
    for (const int pages : {2, 1, 3, 3, 1}) {
        p.SetPages(pages);
        p.ShowFirstPage();
        ASSERT_TRUE(p.Preview());
        ASSERT_FALSE(told.empty()) << pages;
        EXPECT_EQ(told.back(), "1/" + std::to_string(pages));
    }
    // A page chosen after the layout keeps it.
    told.clear();
    p.ShowLastPage();
    EXPECT_EQ(told, (std::vector<std::string>{"1/1"}));
}

} // namespace

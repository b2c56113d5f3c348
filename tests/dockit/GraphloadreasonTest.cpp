// A diagram whose text names a box its kind's factory cannot make is refused
// whole, saying which kind and why, and the graph keeps the boxes it held: a
// box skipped instead would be gone from the next save. An unknown kind is
// still passed over.
#include "dockit/Clsbox.h"
#include "dockit/Clsgraf.h"
#include "platform/vcl/core/Sysutils.h"
#include "tests/dockit/Flowcharts.h"

#include <gtest/gtest.h>
#include <string>

using quilgrafica::clsBox;
using quilgrafica::clsGraf;
using quilgrafica::CreateBoxOfKind;

namespace {

constexpr const char* kRaisingKind = "clsBoxGuasta";

// A saved graph of one rectangle "a" and one box of kind "b".
flowtest::Lines TwoBoxes(const char* kind) {
    quilgrafica::RegisterBoxKinds();
    clsGraf source{nullptr};
    clsBox* a = CreateBoxOfKind(&source, "clsBoxRectangle");
    a->Name = "a";
    source.AddBox(a);
    clsBox* b = CreateBoxOfKind(&source, "clsBoxRectangle");
    b->Name = "b";
    source.AddBox(b);
    flowtest::Lines lines = flowtest::Saved(source);
    // The second box's kind line names the kind asked for.
    bool first = true;
    for (std::string& line : lines)
        if (line == "clsBox.Type=clsBoxRectangle") {
            if (!first) line = std::string("clsBox.Type=") + kind;
            first = false;
        }
    return lines;
}

// Before, the box was skipped without a word and the load went on.
TEST(GraphLoadReason, ABoxThatCannotBeMadeRefusesTheDiagramSayingWhy) {
    quilgrafica::RegisterBoxKinds();
    quilgrafica::RegisterBoxFunction(
        kRaisingKind, [](clsGraf*) -> clsBox* { throw Exception("memoria esaurita"); });
    clsGraf graf{nullptr};
    clsBox* mine = CreateBoxOfKind(&graf, "clsBoxRectangle");
    mine->Name = "mine";
    graf.AddBox(mine);
    try {
        graf.Load(flowtest::ToConfig(TwoBoxes(kRaisingKind)));
        ADD_FAILURE() << "the text was loaded";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string("Diagramma non caricato: una casella di tipo ") + kRaisingKind +
                      " non si pu\xF2 creare: memoria esaurita.");
    }
    ASSERT_EQ(graf.GetBoxCount(), 1);
    EXPECT_STREQ(graf.GetBox(0)->Name.c_str(), "mine");

    // A kind nobody registered raises nothing: passed over as before.
    graf.Load(flowtest::ToConfig(TwoBoxes("clsBoxSconosciuta")));
    ASSERT_EQ(graf.GetBoxCount(), 1);
    EXPECT_STREQ(graf.GetBox(0)->Name.c_str(), "a");
}

} // namespace

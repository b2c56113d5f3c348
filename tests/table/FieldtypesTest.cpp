// The cell each column letter builds.
#include "table/Fieldtypes.h"

#include "table/Clsfield.h"
#include "table/Clsfieldcollection.h"

#include <gtest/gtest.h>
#include <memory>
#include <typeinfo>

using namespace zorvan;

// Each row pairs a capital letter with the exact classes expected for it and for its small letter,
// so a changed mapping fails under the letter that SCOPED_TRACE names.
TEST(FieldTypes, EachListedLetterBuildsItsSingleAndArrayCell) {
    struct Case {
        char letter;
        // A std::type_info cannot be copied, so the row holds references; the objects typeid names
        // last until the program ends.
        const std::type_info& single;
        const std::type_info& array;
    } cases[] = {
        {'T', typeid(clsTField<clsString>), typeid(clsFieldCollection<clsString>)},
        {'B', typeid(clsTField<bool>), typeid(clsFieldCollection<bool>)},
        {'C', typeid(clsTField<clsCurrency>), typeid(clsFieldCollection<clsCurrency>)},
        {'D', typeid(clsTField<clsDateTime>), typeid(clsFieldCollection<clsDateTime>)},
        {'F', typeid(clsTField<double>), typeid(clsFieldCollection<double>)},
        {'H', typeid(clsTField<char>), typeid(clsFieldCollection<char>)},
        {'I', typeid(clsTField<short>), typeid(clsFieldCollection<short>)},
        {'L', typeid(clsTField<int>), typeid(clsFieldCollection<int>)},
        {'S', typeid(clsTField<float>), typeid(clsFieldCollection<float>)},
        {'U', typeid(clsTField<std::uint64_t>), typeid(clsFieldCollection<std::uint64_t>)},
    };
    // Ties the rows to the table's own count: a type added there fails here until it gets a row.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kFieldTypeCount));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        std::unique_ptr<clsField> single(NewFieldForLetter(c.letter));
        // Adding 32 gives the ASCII small letter: 'T' is 84, and 116 is 't'.
        std::unique_ptr<clsField> array(NewFieldForLetter(static_cast<char>(c.letter + 32)));
        // Through the dereferenced base pointer typeid gives the built object's own class, so a
        // class derived from the expected one would fail too.
        EXPECT_EQ(typeid(*single), c.single);
        EXPECT_EQ(typeid(*array), c.array);
        EXPECT_FALSE(IsArrayLetter(c.letter));
        EXPECT_TRUE(IsArrayLetter(static_cast<char>(c.letter + 32)));
        EXPECT_EQ(FindFieldType(static_cast<char>(c.letter + 32)), FindFieldType(c.letter));
    }
}

TEST(FieldTypes, UnlistedLettersBuildSingleTextCells) {
    // Small 'x' and 'a' show that lower case alone makes no array; '\xE9' is negative where char
    // is signed.
    for (char letter : {'X', 'x', 'a', 'Z', '?', ' ', '\0', '\xE9'}) {
        // Traced as a number, since '\0' and '\xE9' do not print readably.
        SCOPED_TRACE(static_cast<int>(letter));
        std::unique_ptr<clsField> cell(NewFieldForLetter(letter));
        EXPECT_EQ(typeid(*cell), typeid(clsTField<clsString>));
        EXPECT_FALSE(IsArrayLetter(letter));
        EXPECT_EQ(FindFieldType(letter), nullptr);
    }
    // A formula cell needs its row, which makes it.
    EXPECT_EQ(NewFieldForLetter(kFormulaLetter), nullptr);
}

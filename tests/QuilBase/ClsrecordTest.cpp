#include "QuilBase/Clsrecord.h"

#include <gtest/gtest.h>
#include <string>

using namespace quilbase;

TEST(Clsrecord, FieldsAreAppendedAtFixedWidths) {
    clsRecord record;
    EXPECT_EQ(record.Tag, 1);
    EXPECT_EQ(record.AddField(5, "ab"), 5);
    EXPECT_EQ(record.AddField(2, clsString("cdef"), '*'), 7);
    EXPECT_EQ(record.AddField(3, clsString("g"), '*'), 10);
    EXPECT_EQ(record.AddNumber(5, 42), 15);
    EXPECT_EQ(record.AddNumber(3, 123456), 18); // the leading digits go
    EXPECT_EQ(record.AddField(-1, "lost"), 18);
    EXPECT_EQ(record.AddText("z", true), 20);
    EXPECT_EQ(record.ToStd(), std::string("ab   cdg**00042456z\0", 20));
}

TEST(Clsrecord, ParseNormalisesBankCoordinates) {
    struct Case {
        const char* text;
        const char* iban;
        int abi;
        int cab;
        const char* account;
    } cases[] = {
        {"it 12 a 01234 05678 000000000789", "IT12A0123405678000000000789", 1234, 5678,
         "000000000789"},
        {"IT60-X054.2811.1010.0000.0123.456", "IT60X0542811101000000123456", 5428, 11101,
         "000000123456"},
        {"DE00 1234 5678 9012 3456 78", "DE00123456789012345678", 23456, 78901, "2345678"},
        // The account is cut to its 12 positions.
        {"IT12A0123405678000000000789999", "IT12A0123405678000000000789", 1234, 5678,
         "000000000789"},
        // Digits in the bank and branch codes are read as numbers and refilled.
        {"IT12A1X2Y305678ABC", "IT12A0000105678ABC", 1, 5678, "ABC"},
        {"", "", 0, 0, ""},
        {"IT", "IT0000000000", 0, 0, ""},
    };
    for (const auto& c : cases) {
        clsIBAN iban(c.text);
        EXPECT_EQ(iban.ToStd(), c.iban) << c.text;
        EXPECT_EQ(iban.Abi(), c.abi) << c.text;
        EXPECT_EQ(iban.Cab(), c.cab) << c.text;
        EXPECT_EQ(iban.Account().ToStd(), c.account) << c.text;
    }
}

TEST(Clsrecord, PaddingBlanksAreRemovedAgain) {
    clsIBAN iban;
    // A short account is filled to 12 with blanks that normalisation removes.
    iban.SetItalian("12", "a", 1234, 5678, "789");
    EXPECT_EQ(iban.ToStd(), "IT12A0123405678789");
    EXPECT_EQ(iban.Account().ToStd(), "789");
    // A one-digit check moves every later field one place forward.
    iban.SetItalian("7", "A", 1234, 5678, "000000000789");
    EXPECT_EQ(iban.ToStd(), "IT7A0123405678000000000789");
    EXPECT_EQ(iban.Abi(), 12340);

    iban.SetGeneric("fr", "76", "3000 6000 01");
    EXPECT_EQ(iban.ToStd(), "FR763000600001");
    iban.Parse(iban); // a coordinate may be parsed from itself
    EXPECT_EQ(iban.ToStd(), "FR763000600001");
}

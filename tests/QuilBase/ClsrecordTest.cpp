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

// Every country of the registry, each at its own length: a coordinate made
// for it with the right check digits passes, one character more or less is
// refused naming both lengths. The registry holds 89 countries; some
// lengths, the shortest and the longest among them, as it gives them.
TEST(Clsrecord, EveryRegistryCountryTakesItsOwnLength) {
    const struct {
        const char* country;
        int length;
    } known[] = {{"IT", 27}, {"SM", 27}, {"VA", 22}, {"DE", 22}, {"FR", 27}, {"GB", 22},
                 {"CH", 21}, {"BE", 16}, {"NO", 15}, {"MT", 31}, {"LC", 32}, {"RU", 33},
                 {"HN", 28}, {"YE", 30}, {"US", 0},  {"CN", 0},  {"it", 0}};
    for (const auto& k : known)
        EXPECT_EQ(IbanLength(k.country), k.length) << k.country;
    // The check digits of a coordinate by the mod 97-10 rule, worked out
    // here digit by digit from its account part.
    auto make = [](const std::string& country, int bban) {
        const std::string account = std::string(static_cast<std::size_t>(bban), '7');
        int rest = 0;
        for (const char c : account + country + "00") {
            const int v = c >= 'A' ? c - 'A' + 10 : c - '0';
            rest = (v >= 10 ? rest * 100 + v : rest * 10 + v) % 97;
        }
        const int check = 98 - rest;
        return country + static_cast<char>('0' + check / 10) + static_cast<char>('0' + check % 10) +
               account;
    };
    int countries = 0;
    for (char a = 'A'; a <= 'Z'; ++a)
        for (char b = 'A'; b <= 'Z'; ++b) {
            const std::string country{a, b};
            const int length = IbanLength(country.c_str());
            if (length == 0) {
                EXPECT_NE(IbanFault(make(country, 18).c_str()).ToStd().find("che non \xE8 la sigla"),
                          std::string::npos)
                    << country;
                continue;
            }
            ++countries;
            EXPECT_GE(length, 15) << country;
            EXPECT_LE(length, 34) << country;
            const std::string right = make(country, length - 4);
            EXPECT_EQ(IbanFault(right.c_str()).ToStd(), "") << right;
            for (const int d : {-1, 1}) {
                const std::string wrong = make(country, length - 4 + d);
                EXPECT_NE(IbanFault(wrong.c_str()).ToStd().find("un IBAN che comincia con " +
                                                                 country + " ne ha " +
                                                                 std::to_string(length)),
                          std::string::npos)
                    << wrong;
            }
        }
    EXPECT_EQ(countries, 89);
}

TEST(Clsrecord, AnIbanIsJudgedAsABankTakesIt) {
    const struct {
        const char* text;
        const char* fault;
    } cases[] = {
        // No coordinate is no fault: the field may stay empty.
        {"", ""},
        {"   ", ""},
        {"IT60X0542811101000000123456", ""},
        // The paper form: groups of four, in any letter case.
        {"IT60 X054 2811 1010 0000 0123 456", ""},
        {"it60x0542811101000000123456", ""},
        {"GB82 WEST 1234 5698 7654 32", ""},
        {"MT84MALT011000012345MTLCAST001S", ""},
        {"NO9386011117947", ""},
        // One digit too many: the slips cut it and named another account.
        {"IT60X05428111010000001234567",
         "ha 28 caratteri, uno di troppo: un IBAN che comincia con IT ne ha 27"},
        {"IT60X05428111010000001234",
         "ha 25 caratteri, 2 in meno: un IBAN che comincia con IT ne ha 27"},
        // A wrong check digit, two digits swapped.
        {"IT61X0542811101000000123456",
         "ha cifre di controllo (61) che non tornano con il resto: un carattere \xE8 scritto "
         "male o scambiato con un altro"},
        {"IT60X0542811101000000123465",
         "ha cifre di controllo (60) che non tornano con il resto: un carattere \xE8 scritto "
         "male o scambiato con un altro"},
        // 99 leaves what 02 leaves divided by 97; only 02 to 98 are check digits.
        {"IT02X0542811101000000120038", ""},
        {"IT99X0542811101000000120038",
         "ha cifre di controllo (99) che non tornano con il resto: un carattere \xE8 scritto "
         "male o scambiato con un altro"},
        {"ITAAX0542811101000000123456",
         "ha cifre di controllo (AA) che non tornano con il resto: un carattere \xE8 scritto "
         "male o scambiato con un altro"},
        // Punctuation, an accented letter: not a bank's characters.
        {"IT60-X054-2811-1010-0000-0123-456",
         "contiene \"-\", e un IBAN ha solo lettere e cifre"},
        {"IT60X0542811101000000123\xE8""56", "contiene \"\xE8\", e un IBAN ha solo lettere e cifre"},
        {"60X0542811101000000123456", "non comincia con la sigla di un paese (due lettere, come IT)"},
        {"I", "non comincia con la sigla di un paese (due lettere, come IT)"},
        {"US60X0542811101000000123456",
         "comincia con \"US\", che non \xE8 la sigla di un paese che usa l'IBAN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IbanFault(c.text).ToStd(), c.fault) << c.text;
        EXPECT_EQ(IbanRefusal(c.text).ToStd(),
                  *c.fault ? std::string("un IBAN valido, e questo ") + c.fault : "")
            << c.text;
    }
}

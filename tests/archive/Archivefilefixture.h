// The archive file's test fixture, shared by the file's own tests and its
// SQL cases: a folder of its own, an archive to save and one to load into,
// and the bytes of hand-made frames and blocks.
#pragma once

#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace archivefile {

using quilbase::clsDateTime;
using quilbase::clsString;
using testsupport::AddTable;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

using Options = clsArchivio::clsLoadArchive;

inline constexpr const char* kAwkwardText = "l'acqua \"fredda\"\r\nseconda riga";

inline std::string Varint(std::uint32_t value) {
    clsString out;
    out.AppendVarUInt32(value);
    return out.ToStd();
}

inline std::string Counted(const std::string& text) {
    return Varint(static_cast<std::uint32_t>(text.size())) + text;
}

// Every table with its definition and every cell, in name order.
inline std::string Dump(clsArchivio& archive) {
    return testsupport::DumpTables(archive);
}

class ArchiveFile : public ::testing::Test {
protected:
    clsString Path(const char* name) const { return clsString(dir.File(name).c_str()); }

    Options WithKey(int key) const {
        Options options;
        options.archiveKey = key;
        return options;
    }

    // Writes the bytes and loads them into loaded.
    int LoadBytes(const std::string& bytes, const Options& options = Options()) {
        WriteWholeFile(dir.File("in.qvx"), bytes);
        return loaded.LoadArchive(Path("in.qvx"), options);
    }

    // A frame of the current version around the given table positions.
    static std::string Frame(int tableCount, const std::string& blocks, bool end = true) {
        return Varint(clsArchivio::kArchiveMagic) + Varint(38) + Varint(3) + Varint(5) +
               Varint(0x1234) + Varint(0) + Varint(tableCount) + Varint(0) + blocks +
               (end ? Varint(clsArchivio::kArchiveEnd) : "");
    }

    // A whole block of T(a L, b T) without rows, in folder 1.
    static std::string Block(const std::string& name) {
        return Varint(clsRowSet::kBeginMarker) + Varint(0) + Counted(name) + Varint(2) + Varint(0) +
               Counted("a,b") + Counted("LT") + Varint(1) +
               Varint(static_cast<std::uint32_t>(clsRowSet::kEndMarker));
    }

    // The file of an archive with one table "Giorni<n>" per date, holding it
    // in its one row.
    std::string WithDates(const std::vector<clsDateTime>& days) {
        for (std::size_t n = 0; n < days.size(); ++n) {
            const std::string name = "Giorni" + std::to_string(n);
            clsRowSet* table = AddTable(archive, name.c_str(), "Quando", "D");
            EXPECT_NE(table, nullptr);
            if (table) table->SetDateField(0, days[n], table->NewRow(false));
        }
        EXPECT_TRUE(archive.SaveAs(Path("dates.qvx"), 0, 0, {}, ""));
        return ReadWholeFile(dir.File("dates.qvx"));
    }

    // The same file as format 25 wrote it: each date a keyed day number.
    static std::string OlderDateForm(std::string bytes, const std::vector<clsDateTime>& days) {
        for (const clsDateTime& day : days) {
            const std::string packed = "\x08" + day.PackedText().ToStd();
            const std::size_t at = bytes.find(packed);
            EXPECT_NE(at, std::string::npos);
            if (at == std::string::npos) continue;
            const auto number = static_cast<std::uint32_t>(day.DayNumber());
            std::string older(4, '\0');
            for (int i = 0; i < 4; ++i)
                older[static_cast<std::size_t>(i)] = static_cast<char>((number >> (8 * i)) & 0xFF);
            bytes.replace(at, packed.size(), older);
        }
        bytes[5] = 25;
        return bytes;
    }

    TempDir dir;
    clsArchivio archive;
    clsArchivio loaded;
};

} // namespace archivefile

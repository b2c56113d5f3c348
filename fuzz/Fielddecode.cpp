// The binary forms of cells and rows. The first byte chooses the form (bits
// 0-2: a cell's buffer form, a cell's file form, a row's buffer form, a
// row's packed form, a row record of the file), whether it is keyed (bit 3)
// and whether row records carry a status byte (bit 4); the second byte picks
// the cell's type letter (a column of the small table). A cell that reads
// is written and read back and must give the same text: a value the reader
// lets in and the writer cannot keep would be lost at the next save.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsvariant.h"
#include "archive/Clsarchivio.h"
#include "fuzz/Fuzzing.h"
#include "fuzz/Tables.h"
#include "table/Clsfield.h"
#include "table/Clsrow.h"
#include "table/Clsrowset.h"
#include "table/Fieldtypes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

enum Form { kCellBuffer, kCellFile, kRowBuffer, kRowPacked, kRowFile, kFormCount };

const quilbase::clsString kLineBreak("\n");

// Every getter once, so decoded values meet the conversions.
void ReadBack(const zorvan::clsField& cell) {
    cell.GetText(kLineBreak);
    cell.GetString(0);
    cell.GetInt(0);
    cell.GetUInt64(0);
    cell.GetDouble(0);
    cell.GetCurrency(0);
    cell.GetDateTime(0);
    delete cell.GetVariant(0);
}

void CheckRoundTrip(char letter, const zorvan::clsField& cell, int keyA, int keyB) {
    quilbase::clsString buffer;
    cell.WriteToBuffer(keyA, keyB, buffer);
    std::unique_ptr<zorvan::clsField> again(zorvan::NewFieldForLetter(letter));
    const bool read = again->ReadFromBuffer(keyA, keyB, buffer.c_str(), buffer.Length()) >= 0;
    if (!read || again->GetText(kLineBreak) != cell.GetText(kLineBreak)) {
        std::fprintf(stderr, "a '%c' cell does not read back what it wrote\n", letter);
        std::abort();
    }
}

void DecodeCell(int form, char letter, std::string_view bytes, int keyA, int keyB) {
    std::unique_ptr<zorvan::clsField> cell(zorvan::NewFieldForLetter(letter));
    int read = -1;
    if (form == kCellBuffer) {
        read = cell->ReadFromBuffer(keyA, keyB, bytes.data(), static_cast<int>(bytes.size()));
    } else {
        quilbase::clsFile file;
        if (!file.Open(quilbase::clsString(fuzzing::WriteTemp("cell.bin", bytes)), "rb")) return;
        read = cell->ReadFromFile(keyA, keyB, file);
    }
    if (read < 0) return;
    ReadBack(*cell);
    CheckRoundTrip(letter, *cell, keyA, keyB);
}

void DecodeRow(int form, bool hasStatus, std::string_view bytes, int keyA, int keyB) {
    zorvan::clsArchivio archive;
    zorvan::clsRowSet* table = fuzzing::AddSmallTables(archive);
    zorvan::clsRow* row = table ? table->GetRow(0) : nullptr;
    if (!row) return;
    const quilbase::clsString src(bytes);
    if (form == kRowBuffer) {
        row->ReadFromBuffer(keyA, keyB, src);
    } else if (form == kRowPacked) {
        row->ReadPacked(src);
    } else {
        quilbase::clsFile file;
        if (!file.Open(quilbase::clsString(fuzzing::WriteTemp("row.bin", bytes)), "rb")) return;
        row->ReadFromFile(keyA, keyB, file, hasStatus);
    }
    quilbase::clsString out;
    row->GetLine(out, false, 0, kLineBreak);
    row->WriteToBuffer(out, keyA, keyB);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const std::uint8_t options = input.Byte();
    const std::uint8_t column = input.Byte();
    const std::string_view bytes = input.Rest();
    const int form = (options & 7) % kFormCount;
    const int keyA = (options & 8) ? quilbase::GetArchiveSettings().defaultKey : 0;
    const int keyB = keyA < 0 ? -1 : 0;
    if (form == kCellBuffer || form == kCellFile) {
        const std::size_t count = std::strlen(fuzzing::kPersoneLetters);
        DecodeCell(form, fuzzing::kPersoneLetters[column % count], bytes, keyA, keyB);
    } else {
        DecodeRow(form, (options & 16) != 0, bytes, keyA, keyB);
    }
    return 0;
}

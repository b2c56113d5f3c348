// Seeds: writes the starting corpus of every fuzz target through the
// system's own writers (the archive and table-block writers, the cell and
// row writers, the XML and JSON writers, the row text export, the packet
// writer, the printer configuration export, the perft log, the settings
// writer), so the seeds are files the system itself makes. Text forms that
// have no writer here (form text, module text, formulas, statements, the
// lists the web services hand out) are written as a user or the service
// would; packages by the tests' packer, which follows the documented layout.
//
//   fuzz_seeds <folder>   one subfolder per target, a few small files each
//
// The committed corpus (fuzz/corpus) began as this program's output; the
// replay tests run both, so a change of format that the seeds follow is
// replayed at once.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clscompresslz.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Clsxml.h"
#include "QuilBase/Clszorvblob.h"
#include "QuilBase/Scrambler.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsdase.h"
#include "chess/engine/Chessengine.h"
#include "components/data/Zorvanarchive.h"
#include "dockit/Clsgraf.h"
#include "fuzz/Fuzzing.h"
#include "fuzz/Nimbratables.h"
#include "fuzz/Offscreen.h"
#include "fuzz/Tables.h"
#include "platform/vcl/core/Registry.h"
#include "platform/vcl/core/Settings.h"
#include "platform/vcl/core/Streams.h"
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Images.h"
#include "platform/vcl/gui/Jpeg.h"
#include "print/Quilgrid.h"
#include "remote/Clstcppacket.h"
#include "remote/Zorvancommands.h"
#include "table/Clsfield.h"
#include "table/Clsmaster.h"
#include "table/Clsrow.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Packagepacker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Set once by main before the first seed function runs. Put builds its paths from it, and
// RegistrySeeds and BlobSeeds make their scratch folders under it, so nothing here may run while
// it is still empty.
fs::path gRoot;

// The seed lands in root/target/name, and the target's folder is made on first use. A second call
// with the same target and name replaces the first file, so names must differ within a target.
void Put(const char* target, const std::string& name, const std::string& bytes) {
    const fs::path folder = gRoot / target;
    fs::create_directories(folder);
    // Binary mode keeps the payload byte for byte, since many seeds hold NULs, CRLF pairs or
    // compressed data; trunc lets a rerun into the same folder replace longer files left by an
    // earlier one.
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One option byte in front of the payload.
std::string Opt(int options, const std::string& payload) {
    // The count-and-character constructor yields one byte even for options 0, where a string
    // literal holding a NUL would come out empty. Opt(64, "ab") gives three bytes: 40 61 62 in
    // hex. Values up to 255 keep all their bits through the cast.
    return std::string(1, static_cast<char>(options)) + payload;
}

// Texts as seeds named prefix + their index, the option byte cycling
// through 0 to 3 so every pair of option bits is seeded.
template <std::size_t N>
void PutNumbered(const char* target, const char* prefix, const char* const (&texts)[N]) {
    // N is deduced from the array, so adding a text needs no count to be kept in step. With prefix
    // "c", text 6 becomes "c6" with option byte 2. Inserting a text in the middle shifts the names
    // and option bytes of those after it.
    for (std::size_t n = 0; n < N; ++n)
        Put(target, prefix + std::to_string(n), Opt(static_cast<int>(n % 4), texts[n]));
}

// A file that does not open gives an empty string, not an error, because the stream iterator is at
// its end from the start. The parentheses in the return make a string from an iterator range, so
// embedded NULs are kept.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Packets are passed here as well as strings, which gives their whole content, header included;
// callers that want the values alone cut kHeaderLength bytes off the result.
std::string Text(const quilbase::clsString& text) {
    return text.ToStd();
}

// Read from the settings at each call and not copied into a constant, so keyed seeds follow the
// same default key that the remote server harness saves its archive with.
int DefaultKey() {
    return quilbase::GetArchiveSettings().defaultKey;
}

// --- Archives and table blocks -------------------------------------------------

void ArchiveSeeds() {
    const std::string folder = fuzzing::TempFolder();
    // Three variations: system tables with the default key, a bare archive with key 0, and a
    // partial save with the default key. The name serves both as the temporary file's name and as
    // the seed's.
    struct {
        const char* name;
        bool systemTables;
        int key;
        bool partial;
    } kArchives[] = {
        {"system-keyed.zrv", true, DefaultKey(), false},
        {"small-plain.zrv", false, 0, false},
        {"small-partial.zrv", false, DefaultKey(), true},
    };
    for (const auto& a : kArchives) {
        // A new archive for each round, so the system tables made for the first one do not carry
        // over into the two saved without them.
        zorvan::clsArchivio archive;
        fuzzing::AddSmallTables(archive);
        if (a.systemTables) archive.CreateSystemTables();
        const quilbase::clsString path(folder + "/" + a.name);
        archive.SaveAs(path, 1, a.key, {.partial = a.partial}, quilbase::clsString());
        const std::string bytes = ReadFile(path.ToStd());
        // Both targets get the same bytes, and no option byte goes in front: the seed is the
        // archive file itself.
        Put("archiveload", a.name, bytes);
        Put("archiverecover", a.name, bytes);
    }
}

// Writes one table to a scratch file and hands back its bytes. The same path is reused by each
// call, which works because a call has read its bytes into its own string before the next one
// reopens the file.
std::string TableBlock(zorvan::clsRowSet& table, int key, bool definitionOnly) {
    const quilbase::clsString path(fuzzing::TempFolder() + "/block.bin");
    {
        // The inner scope ends the file object before ReadFile opens the path again, so the bytes
        // read back are the finished block and not a part still held in a buffer.
        quilbase::clsFile file;
        if (!file.Open(path, "wb")) return std::string();
        table.WriteTable(file, key, definitionOnly, false);
    }
    return ReadFile(path.ToStd());
}

void TableBlockSeeds() {
    zorvan::clsArchivio archive;
    zorvan::clsRowSet* persone = fuzzing::AddSmallTables(archive);
    zorvan::clsRowSet* citta = archive.FindRowSet("Citta");
    if (!persone || !citta) return;
    // Set before the first block is written, so each block of this table below comes from a table
    // that has an order.
    persone->SetOrderBy("Nome");
    // Option bit 6 reads with the default key; the version is 38 less bits 0-4.
    Put("tableblock", "plain", Opt(0, TableBlock(*persone, 0, false)));
    // 64 is bit 6 alone, so the low five bits are 0 and the version read is 38. The bit has to
    // agree with the key given to TableBlock, or the seed would be read with the wrong key.
    Put("tableblock", "keyed", Opt(64, TableBlock(*persone, DefaultKey(), false)));
    Put("tableblock", "definition", Opt(0, TableBlock(*persone, 0, true)));
    // Two keyed tables back to back, then five raw bytes, 06 02 55 AA 07. None of the five is NUL,
    // which matters because appending a plain literal to a string stops at the first NUL.
    Put("tableblock", "two-blocks",
        Opt(64, TableBlock(*citta, DefaultKey(), false) +
                    TableBlock(*persone, DefaultKey(), false) +
                    "\x06\x02"
                    "U\xAA\x07"));
    // 13 | 32 is 45: the low five bits give 13, so the version is 38 - 13 = 25, as the seed's name
    // says, and bit 5 is set as well. Bit 6 is clear, which matches the key 0 the block is written
    // with.
    Put("tableblock", "version-25-scan", Opt(13 | 32, TableBlock(*citta, 0, false)));
}

// --- Cells, rows and the record store --------------------------------------------

enum Form { kCellBuffer, kCellFile, kRowBuffer, kRowPacked, kRowFile };

// The cells follow one another in column order with nothing between them, relying on WriteToBuffer
// to append to the string it is given. A column without a cell adds no bytes, unlike in Packed,
// where it still gets an offset.
std::string CellsBuffer(const zorvan::clsRow& row, int keyA, int keyB) {
    quilbase::clsString cells;
    for (int col = 0; col < row.GetColCount(); ++col)
        if (const zorvan::clsField* cell = row.GetField(col))
            cell->WriteToBuffer(keyA, keyB, cells);
    return Text(cells);
}

// The packed form: 16-bit offsets of each cell's end, then the cells.
std::string Packed(const zorvan::clsRow& row) {
    // Offsets count from the start of the packed form, low byte first. Cells of 3, 5 and 2 bytes
    // need a table of 6 bytes, so their ends are 9, 14 and 16 and the table reads 09 00 0E 00 10
    // 00. The whole row has to stay under 65536 bytes for its offsets to fit.
    std::vector<std::string> cells;
    for (int col = 0; col < row.GetColCount(); ++col) {
        // A fresh string for each cell, so its size is that cell's length alone. A missing cell
        // stays empty and gets the same end as the one before it, which keeps the offsets in step
        // with the columns.
        quilbase::clsString one;
        if (const zorvan::clsField* cell = row.GetField(col)) cell->WriteToBuffer(0, 0, one);
        cells.push_back(Text(one));
    }
    std::string offsets;
    std::string body;
    // Starts past the offset table itself, at two bytes for each cell.
    int at = static_cast<int>(2 * cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // On entering the loop body, at is still the end of the previous cell, so the first round
        // has nothing to write; the last cell's end is added after the loop. That gives exactly
        // one offset for each cell.
        if (i > 0) {
            offsets += static_cast<char>(at & 0xFF);
            offsets += static_cast<char>((at >> 8) & 0xFF);
        }
        at += static_cast<int>(cells[i].size());
        body += cells[i];
    }
    offsets += static_cast<char>(at & 0xFF);
    offsets += static_cast<char>((at >> 8) & 0xFF);
    return offsets + body;
}

// The packed and buffer forms are built in memory, but this one needs a real file, because the row
// writer takes a clsFile. A file that cannot be opened gives an empty string.
std::string RowFile(const zorvan::clsRow& row, int key) {
    const quilbase::clsString path(fuzzing::TempFolder() + "/row.bin");
    {
        quilbase::clsFile file;
        if (!file.Open(path, "wb")) return std::string();
        // The second key is the sign of the first, -1 for a negative key and 0 otherwise, as if
        // key were widened to twice its size. FieldSeeds derives keyB the same way, so the file
        // and buffer forms are written under the same pair.
        row.WriteToFile(key, key < 0 ? -1 : 0, file, false);
    }
    return ReadFile(path.ToStd());
}

// The single-cell counterpart of RowFile, with the same pair of keys and the same
// close-before-reading scope.
std::string CellFile(const zorvan::clsField& cell, int key) {
    const quilbase::clsString path(fuzzing::TempFolder() + "/cell.bin");
    {
        quilbase::clsFile file;
        if (!file.Open(path, "wb")) return std::string();
        cell.WriteToFile(key, key < 0 ? -1 : 0, file);
    }
    return ReadFile(path.ToStd());
}

// Covers the five forms with one row: each cell as a plain buffer, a keyed buffer and a file, then
// the whole row in its three forms. The option byte holds the Form value, 0 to 4, in its low three
// bits, and 8 marks the seeds written with a key.
void FieldSeeds() {
    zorvan::clsArchivio archive;
    zorvan::clsRowSet* persone = fuzzing::AddSmallTables(archive);
    if (!persone) return;
    // Dereferenced without a test, so this counts on AddSmallTables giving the table at least one
    // row.
    const zorvan::clsRow& row = *persone->GetRow(0);
    const int key = DefaultKey();
    const int keyB = key < 0 ? -1 : 0;
    for (int col = 0; col < row.GetColCount(); ++col) {
        const zorvan::clsField* cell = row.GetField(col);
        if (!cell) continue;
        quilbase::clsString plain;
        cell->WriteToBuffer(0, 0, plain);
        quilbase::clsString keyed;
        cell->WriteToBuffer(key, keyB, keyed);
        // Indexed by column, so the letters must cover at least the columns of this table and stay
        // in their order. The letter only goes into the seed's name, for example "3-" followed by
        // the fourth letter.
        const std::string letter(1, fuzzing::kPersoneLetters[col]);
        const std::string prefix = std::to_string(col) + "-" + letter;
        // The byte after the options is the column the cell belongs to. The row seeds below carry
        // a 0 in the same place so that the layout stays the same for both.
        const char column = static_cast<char>(col);
        Put("fielddecode", prefix + "-buffer", Opt(kCellBuffer, column + Text(plain)));
        Put("fielddecode", prefix + "-buffer-keyed", Opt(kCellBuffer | 8, column + Text(keyed)));
        Put("fielddecode", prefix + "-file", Opt(kCellFile, column + CellFile(*cell, 0)));
    }
    // The column byte is built with a count because a literal "\0" would add nothing. kRowBuffer
    // is 2, so this seed begins with 02 00 and its keyed twin, 2 | 8, with 0A 00.
    Put("fielddecode", "row-buffer",
        Opt(kRowBuffer, std::string(1, '\0') + CellsBuffer(row, 0, 0)));
    Put("fielddecode", "row-buffer-keyed",
        Opt(kRowBuffer | 8, std::string(1, '\0') + CellsBuffer(row, key, keyB)));
    Put("fielddecode", "row-packed", Opt(kRowPacked, std::string(1, '\0') + Packed(row)));
    Put("fielddecode", "row-file", Opt(kRowFile, std::string(1, '\0') + RowFile(row, 0)));
    Put("fielddecode", "row-file-keyed",
        Opt(kRowFile | 8, std::string(1, '\0') + RowFile(row, key)));
}

// A record-store slot as a store lays it out (see Clsdase.h), with the kind
// bits applied 4, 2, 1 by the base library's encoders.
std::string StoreRecord(char state, std::uint8_t kind, const std::string& plain, std::uint64_t id) {
    // Builds one slot as '<', the state, a base64 header, ">[", the data, "]" and filler dots. The
    // encoders run from the innermost out, compress, scramble, then base64, so a reader has to
    // undo them in the opposite order.
    quilbase::clsString data{std::string_view(plain)};
    // Handed to the scrambler below and then written in the header; a record without the scrambled
    // bit carries 0 here.
    std::uint64_t check = 0;
    if (kind & quildase::kDaseCompressed) data.Compress(false, 6);
    if (kind & quildase::kDaseScrambled) {
        const quilbase::RecordStoreSettings& seeds = quilbase::GetRecordStoreSettings();
        quilbase::ScrambleWithStateInverse(data.Buffer(), data.Length(), seeds.scrambleSeedLow,
                                           seeds.scrambleSeedHigh, check);
    }
    if (kind & quildase::kDaseBase64) data.Base64Encode();
    // Taken after all the encoders have run, so it is the length as stored between the brackets,
    // not that of the plain text.
    const std::uint64_t used = static_cast<std::uint64_t>(data.Length());
    quilbase::clsString header;
    header += static_cast<char>(kind);
    // Six variable-length numbers follow the kind byte. For 30 bytes of stored data and id 10 they
    // are 54, 30, 10, the check, 0 and the magic number. The slot size is thus the stored length
    // plus 24.
    for (std::uint64_t v : {used + 24, used, id, check, std::uint64_t{0}, quildase::kDaseMagic})
        header.AppendVarUInt64(v);
    // Encoded as a whole after the last number, so the binary header becomes text that cannot
    // contain the '>' that ends it.
    header.Base64Encode();
    std::string slot = std::string("<") + state + Text(header) + ">[" + Text(data) + "]";
    // Pads the slot to the size its header states. With 30 bytes of data and a 16-character header
    // the slot is 30 + 16 + 5 = 51 long, so 3 dots bring it to 54. The comparison comes first
    // because the subtraction is unsigned and would wrap when the slot is already that long.
    slot.append(used + 24 > slot.size() ? used + 24 - slot.size() : 0, '.');
    return slot;
}

// Each seed is the letter D followed by slots laid end to end. The same row record goes into most
// of them, so the seeds differ in their encoding, not in what they hold.
void RecordStoreSeeds() {
    zorvan::clsArchivio archive;
    zorvan::clsRowSet* persone = fuzzing::AddSmallTables(archive);
    if (!persone) return;
    // A row's store record: tag 2, the table's store key, then its buffer form.
    quilbase::clsString payload;
    // The two numbers tell a reader what the record is and which table it belongs to, so they must
    // come before the row's own bytes. The table key is the one shared with the harness through
    // fuzzing::kStoreTableKey.
    payload.AppendVarUInt64(2);
    payload.AppendVarUInt64(fuzzing::kStoreTableKey);
    quilbase::clsString buffer;
    persone->GetRow(0)->GetRowData()->WriteToBuffer(buffer, 0, 0);
    payload += buffer;
    const std::string row = Text(payload);
    using quildase::kDaseBase64;
    using quildase::kDaseCompressed;
    using quildase::kDaseScrambled;
    Put("recordstore", "plain", "D" + StoreRecord(' ', 0, row, 10));
    // The same row under ids 11 to 14: base64 alone, scrambled alone, compressed alone, then all
    // three together, which is where the order of the encoders matters.
    Put("recordstore", "every-kind",
        "D" + StoreRecord(' ', kDaseBase64, row, 11) + StoreRecord(' ', kDaseScrambled, row, 12) +
            StoreRecord(' ', kDaseCompressed, row, 13) +
            StoreRecord(' ', kDaseBase64 | kDaseScrambled | kDaseCompressed, row, 14));
    // One slot with the state '?' in place of the blank, and one with the usual state whose
    // payload is plain text without the tag and table key a row record starts with.
    Put("recordstore", "free-and-text",
        "D" + StoreRecord('?', 0, "left over", 20) + StoreRecord(' ', 0, "not a row", 21));
}

// --- Texts -------------------------------------------------------------------------

void XmlSeeds() {
    // One tree is built and then written four ways, as XML and as JSON, each in the default and
    // the compact layout, so the node kinds added here reach both parsers' seeds.
    quilbase::clsXML document;
    document.AddChild(quilbase::xmlInstruction, "xml")->SetText("version=\"1.0\"");
    quilbase::clsXML* root = document.AddElement("Stampa");
    // Angle brackets, an ampersand and apostrophes in an attribute value, so the writer has to
    // escape and the parser to undo it. The quotes in Titolo do the same for element text.
    root->SetAttribute("Nome", "Riparto <2024> & 'acqua'");
    root->AddTextElement("Titolo", "Consumi \"totali\"");
    root->AddChild(quilbase::xmlComment, "nota")->SetText("una nota");
    // The same markup characters inside CDATA, where they stand as they are and are not escaped.
    root->AddChild(quilbase::xmlCData, "")->SetText("<grezzo> & non letto");
    quilbase::clsXML* styles = root->AddElement("Stili");
    styles->AddChild(quilbase::xmlEmpty, "Stile")->SetAttribute("id", "1");
    styles->AddTextElement("Stile", "Arial")->SetAttribute("id", "2");
    // A nested shape from one text, with a repeated name: Riga appears twice under Corpo.
    root->AddTree("Pagina(Intestazione,Corpo(Riga,Riga))");
    Put("xmltext", "document.xml", Text(document.ToXmlText()));
    Put("xmltext", "compact.xml", Text(document.ToXmlText(quilbase::clsString(), true)));
    // Written by hand because it needs a processing instruction that points to another element by
    // path and attribute: class="root/classes:id=k1" names the c element above it, which has
    // attributes, text and a child of its own.
    Put("xmltext", "class-directive.xml",
        "<root><classes><c id=\"k1\" color=\"red\">t<x id=\"1\"/></c></classes>"
        "<item id=\"mine\"><?vk class=\"root/classes:id=k1\"?></item></root>");
    // The five predefined entities, then a decimal and a hexadecimal character reference (65 is A,
    // hex 42 is B), both kinds of attribute quote, an empty CDATA section and a bare instruction.
    Put("xmltext", "entities.xml",
        "<a b='x' c=\"&lt;&gt;&amp;&quot;&apos;&#65;&#x42;\">&#233;<!-- c --><![CDATA[]]>"
        "<?pi x?></a>");

    Put("jsontext", "document.json", Text(document.ToJsonText()));
    Put("jsontext", "compact.json", Text(document.ToJsonText(quilbase::clsString(), true)));
    Put("jsontext", "values.json",
        "{\"a\": [1, -2.5e3, true, false, null, \"t\\u00e9\\n\\\"\"], \"b\": {\"c\": [], "
        "\"d\": {}}, \"e\": [[1, [2, [3]]]]}");
}

void FormAndModuleSeeds() {
    // One property of each textual shape: doubled apostrophes ('R&D ''q''' is R&D 'q'), a
    // character code between two quoted pieces, a string continued with a plus sign, a list, a
    // set, a collection, hexadecimal data over two lines, and nested objects.
    Put("formtext", "form.dfm",
        "object Form1: TForm1\r\n"
        "  Left = 10\r\n"
        "  Caption = 'R&D ''q'''\r\n"
        "  Hint = 'caf'#233' bar'\r\n"
        "  Items.Strings = (\r\n"
        "    'one'\r\n"
        "    'two ' +\r\n"
        "    'three')\r\n"
        "  Options = [a, b]\r\n"
        "  Columns = <\r\n"
        "    item\r\n"
        "      Width = 20\r\n"
        "    end>\r\n"
        "  Picture.Data = {\r\n"
        "    0102\r\n"
        "    0304}\r\n"
        "  inherited Panel1: TPanel\r\n"
        "    object Table1IdCliente: TAutoIncField\r\n"
        "      FieldName = 'IdCliente'\r\n"
        "    end\r\n"
        "  end\r\n"
        "end\r\n");
    // Tabs separate the items here. A brace with a name opens a block and a lone brace closes it;
    // blocks are nested, and two starred names appear inside the first.
    Put("moduletext", "module.txt",
        "{Pag\tWidth=2100\t{Font\tFontStyle=65536\tColor=255\t}\t*Variables\tA=1\t*Other\tB=2\t}"
        "\t{Styles\t{Title\tSize=1\tStyle=458754\t}\t}\t");
    // A value with the characters XML would have to escape, and the lowest 32-bit integer, which
    // has no positive counterpart of the same size.
    Put("moduletext", "escapes.txt", "{M\tA=x<y&z'\"\tModuleName=x\tColor=-2147483648\t}\t");
}

void FormulaSeeds() {
    // Table formulas name Persone and columns such as Nome and Eta, as the statements in SqlSeeds
    // do. Some carry a second program inside a text, with its own quotes and line breaks. There
    // are 18, named f0 to f17; the FT lookup is index 3 and so gets both option bits.
    const char* kFormulas[] = {
        "1+2*3-4/5^2",
        "FTEXT(\"nessuno\") & FLEN(\"abc\") & FCASE(\"Abc\", 1)",
        "IF(AND(1>0, NOT(0)), \"si\", \"no\")",
        "FT(\"Persone\", \"Nome\", \"Id=1\")",
        "FMIN(\"Persone\", \"Eta\") + FMAX(\"Persone\", \"Eta\")",
        "FSET(\"x\", 5) & FV(\"x\") & FVAR(\"x\")",
        "FTOKEN(\"a;b;c\", \";\", 2) & FFILL(\"-\", 3)",
        "FMD5(\"abc\") & FHEX(255) & FBIN(5) & F64(\"abc\") & FREVERSE(\"abc\")",
        "ROUND(2.555, 2) + ROUNDUP(1.1, 0) + ROUNDDOWN(1.9, 0) + FSQR(16) + FMOD(7, 3)",
        "FEXECUTE(\"1+1\" & CRLF & \"FV('x')\")",
        "FSCRIPT(\"set a=1\" & CRLF & \"print a\")",
        "FMACROADD(\"m\", \"1+1\") & FMACRO(\"m\")",
        "FLIST(\"select Nome from Persone order by Eta\")",
        "FSORT(\"c,a,b\", \",\") & FNOREP(\"a,a,b\", \",\")",
        "FCURR(1234.5, 2) & FDPIC(\"01/02/2024\", \"dd/mm/yyyy\")",
        "FPARSE(\"FV('a')+b*c\")",
        "FSEARCH(\"Persone\", \"Nome\", \"Anna\")",
        "SUM(1, 2, 3) & FRADD(\"A1:B2\")",
    };
    // Option bit 0 applies substitutions, bit 1 lists the special forms.
    PutNumbered("formula", "f", kFormulas);
}

void SqlSeeds() {
    // Each statement becomes a seed of its own with option 0, from a plain select through joins to
    // insert, update and delete.
    const char* kStatements[] = {
        "select * from Persone",
        "select Nome,Eta from Persone where Eta>0 and Nome<>'' order by Eta desc",
        "select count(*) as n from Persone where Attivo=1 or Peso<0",
        "select * from Persone left join Citta on Idcitta=Idcitta",
        "select Nome from Persone inner join Citta on Idcitta=Idcitta having Eta>1",
        "insert into Persone(Nome,Eta,Voti) values('Carla',40,'1\n2')",
        "update Persone set Eta=Eta+1, Nome=Nome & '!' where Id=1",
        "delete from Persone where Eta<0",
        "select Nome from Persone where Nome like 'A%' order by Nome",
    };
    std::string all;
    int n = 0;
    for (const char* s : kStatements) {
        Put("sqlstatement", "s" + std::to_string(n++), Opt(0, s));
        // n has already been raised, so the test takes s0 to s5: the five selects and the insert,
        // but not the update or the delete. The insert has a line break inside its quoted value,
        // so the joined text has seven lines for six statements.
        if (n <= 6) all += std::string(s) + "\n";
    }
    // Hex 15 sets bits 0, 2 and 4 of the option byte.
    Put("sqlstatement", "several", Opt(0x15, all));
}

void ImportSeeds() {
    zorvan::clsArchivio archive;
    zorvan::clsRowSet* persone = fuzzing::AddSmallTables(archive);
    if (!persone) return;
    quilbase::clsStrings lines;
    // The table's own export gives the lines, so the seed keeps to whatever the exporter writes;
    // they are joined with CRLF below.
    persone->SaveToList(lines, false, 0, "\n", false, quilbase::clsCInts(), true);
    std::string text;
    for (int i = 0; i < lines.Count(); ++i)
        text += Text(lines.ValueAt(i)) + "\r\n";
    // Bit 1: the first line is the header.
    Put("textimport", "with-header", Opt(2, text));
    // Cuts after the first line feed, which drops the header line, and leaves bit 1 clear to
    // match. Were there no line feed, find would give npos, npos + 1 is 0, and the whole text
    // would be used.
    Put("textimport", "rows-only", Opt(1 | 4, text.substr(text.find('\n') + 1)));
    Put("textimport", "unpivot", Opt(8, "Nome\tEta\tPeso\nAnna\t3\t4\nBruno\t5\t6\n"));

    // Text: options, separator, quote, first row, first column, then lines.
    Put("sheetimport", "csv", std::string("\0;\"\x01\x01", 5) + "1;2;\"a;b\"\n=A1+B1;x\n;;3\n");
    // The length 5 is given because the first byte, the options, is NUL and would end the literal.
    // Here the other four are a tab, an apostrophe, row 3 and column 2. The lines stay in a
    // literal of their own, since a digit or letter a to f right after \x02 would be taken into
    // the escape.
    Put("sheetimport", "tabs", std::string("\0\t'\x03\x02", 5) + "'t'\t=SUM(A1:B2)\n");
    quilbase::clsXML instance;
    quilbase::clsXML* xbrl = instance.AddElement("xbrl");
    xbrl->AddTextElement("Ricavi", "100")->SetAttribute("contextRef", "c1");
    xbrl->AddTextElement("Costi", "40")->SetAttribute("contextRef", "c2");
    // With option bit 0 the rest is an XML instance, so no separator, quote or first cell follows
    // the option byte.
    Put("sheetimport", "instance.xml", Opt(1, Text(instance.ToXmlText())));

    // An instance as filers write it: prefixed elements, an instant and a
    // duration context, facts with units.
    quilbase::clsXML filed;
    filed.AddChild(quilbase::xmlInstruction, "xml")->SetText("version=\"1.0\"");
    quilbase::clsXML* root = filed.AddElement("xbrli:xbrl");
    root->SetAttribute("xmlns:xbrli", "http://www.xbrl.org/2003/instance");
    // An empty text stands for a date that the context does not have. The loop tests the first
    // character of each, so c1 gets one instant and c2 a start and an end.
    const struct {
        const char *id, *instant, *start, *end;
    } kContexts[] = {{"c1", "2024-12-31", "", ""}, {"c2", "", "2024-01-01", "2024-12-31"}};
    for (const auto& c : kContexts) {
        quilbase::clsXML* context = root->AddElement("xbrli:context");
        context->SetAttribute("id", c.id);
        context->AddElement("xbrli:entity")->AddTextElement("xbrli:identifier", "01234567890");
        quilbase::clsXML* period = context->AddElement("xbrli:period");
        if (*c.instant) period->AddTextElement("xbrli:instant", c.instant);
        if (*c.start) period->AddTextElement("xbrli:startDate", c.start);
        if (*c.end) period->AddTextElement("xbrli:endDate", c.end);
    }
    // Declared because the Ricavi fact names it in unitRef, just as contextRef names one of the
    // contexts made above. The ids have to match for the references to resolve.
    root->AddElement("xbrli:unit")->SetAttribute("id", "EUR");
    quilbase::clsXML* fact = root->AddTextElement("itcc-ci:Ricavi", "1250.50");
    fact->SetAttribute("contextRef", "c1");
    fact->SetAttribute("unitRef", "EUR");
    // A fact without a unit, its text holding a quote, a leading equals sign and a semicolon,
    // characters that mean something in a sheet or a separated text.
    root->AddTextElement("itcc-ci:Nota", "\"=A1\" e ;")->SetAttribute("contextRef", "c2");
    Put("xbrlimport", "instance.xbrl", Text(filed.ToXmlText()));
}

// --- Remote packets and frames ----------------------------------------------------

// A frame as the socket layer sends it: the block's length, then the block.
std::string FrameOf(const quilbase::clsString& packet) {
    // The length in front is that of the compressed block, not of the packet. If packing fails the
    // result is empty, so the seed lacks that frame but the others around it stay well formed.
    quilbase::clsCompressLZ packer(9);
    if (!packer.Pack(packet.c_str(), packet.Length())) return std::string();
    quilbase::clsString frame;
    frame.AppendVarUInt32(static_cast<std::uint32_t>(packer.ResultLength()));
    // Appended with its length, since compressed bytes may include NUL.
    frame.Append(reinterpret_cast<const char*>(packer.Result()), packer.ResultLength());
    return frame.ToStd();
}

void PacketSeeds() {
    // A packet just constructed already holds its header, which is why it makes a seed without
    // anything packed into it.
    qsockets::clsTcpPacket header;
    zorvan::clsArchivio archive;
    zorvan::clsRowSet* persone = fuzzing::AddSmallTables(archive);
    qsockets::clsTcpPacket request;
    // The values follow the header in exactly this order, with no names to tell them apart, so a
    // reader has to unpack them in the same sequence. The list of strings is empty, and the 64-bit
    // number is negative.
    request.Pack_int(3);
    request.Pack_string("select * from Persone");
    request.Pack_strings(quilbase::clsStrings());
    request.Pack_currency(quilbase::clsCurrency(12.34, 2));
    request.Pack_double(0.5);
    request.Pack_bool(true);
    request.Pack_int64(-2);
    quilbase::clsCInts widths;
    widths.AddValue(80, 2);
    request.Pack_cints(widths);
    zorvan::clsTableInfo info;
    if (persone && persone->GetTableInfo(info)) request.Pack_tableinfo(info);
    // Bit 1: read after the header; bit 2: recorded in a traffic log.
    Put("tcppacket", "header", Opt(2, Text(header)));
    Put("tcppacket", "request", Opt(2 | 4, Text(request)));
    // The same values with the header cut off and bit 1 clear, so that reading starts directly at
    // the first value.
    Put("tcppacket", "values", Opt(0, Text(request).substr(qsockets::clsTcpPacket::kHeaderLength)));
    // Bit 0: frames from a peer.
    Put("tcppacket", "frames", Opt(1, FrameOf(header) + FrameOf(request) + std::string(1, '\0')));
}

// --- Chess text -------------------------------------------------------------------

void ChessSeeds() {
    // The first line of each text is a position and the others are moves; the second text leaves
    // that line empty. They cover castling, promotion by capture, en passant, a position line with
    // trailing operations, knights that need a file or rank to tell them apart, and a set with the
    // letters S and M.
    const char* kTexts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\ne4\ne5\nNf3\nNc6\nBb5\na6",
        "\nd4\nd5\nc4\ndxc4\ne3\nb5\na4\nc6\naxb5\ncxb5\nQf3",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -\nO-O\nO-O-O\nNxf7",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1\nbxa8=Q\nbxa1=N",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1\ne4\nfxe3\ng4\nfxg3",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6 3 40 bm exd6; id \"ep\";\nexd6\ne5d6",
        "k7/8/8/8/3N4/8/8/2r3NK w - -\nNf3\nNge2\nN1f3",
        "rnsmkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNSMKSNR w KQkq -\ne2e4\ne7e5",
    };
    // Bit 0 runs a short perft, bit 1 matches SAN after generating the legal
    // moves.
    PutNumbered("chesstext", "c", kTexts);
}

// Flowchart texts written by the graph itself: links both ways, a nested
// group, a script and a property.
void FlowchartSeeds() {
    // Has to come before the first CreateBoxOfKind, which is asked for boxes by the names
    // registered here.
    quilgrafica::RegisterBoxKinds();
    quilgrafica::clsGraf graf(nullptr);
    // The graph to fill is a parameter, so the same helper puts boxes in the outer graph and in
    // the one inside the group.
    auto add = [&graf](quilgrafica::clsGraf& into, const char* kind, const char* name) {
        quilgrafica::clsBox* box = quilgrafica::CreateBoxOfKind(&into, kind);
        box->Name = name;
        box->Frame = TRect(10, 20, 110, 60);
        return into.AddBox(box);
    };
    quilgrafica::clsBox* a = add(graf, "clsBoxRectangle", "A");
    quilgrafica::clsBox* b = add(graf, "clsBoxLine", "B");
    // The cast is valid only because the kind asked for is clsBoxGroup; changing the name means
    // changing the type with it. It is needed to reach the group's inner Graf.
    auto* group = static_cast<quilgrafica::clsBoxGroup*>(add(graf, "clsBoxGroup", "G"));
    add(*group->Graf, "clsBoxPicture", "inner");
    // The two links form a loop, so anything that walks the graph by its links meets a box it has
    // already visited.
    a->Connect(b);
    b->Connect(a);
    // The text has no '|', so it is not divided and its tab stays inside one piece. The property
    // below likewise has an equals sign inside its value.
    a->Script.Split("uno\tdue", '|');
    a->Properties.Put("p", "x=y");
    quilgrafica::clsConfig lines;
    graf.Save(lines);
    Put("flowtext", "graph.txt", std::string(lines.GetText("\r\n").View()) + "\r\n");
}

// --- Remote server requests -------------------------------------------------------

// Requests of the remote server's target: each as a 16-bit length and its
// bytes, written by the packet writer without the header the harness adds.
class Requests {
public:
    // Turns an operation into the command number that travels, so that seeds follow the command
    // table; the int overload takes a number as it is, even one without an operation.
    qsockets::clsTcpPacket& Begin(ZorvanOp op) {
        return Begin(ZorvanRemoteCommand(static_cast<int>(op)));
    }
    // Closes the request before it, then reuses the same packet. The reference returned is
    // therefore good only until the next Begin or Bytes: pack a request's values before starting
    // another, even when the earlier reference has its own name.
    qsockets::clsTcpPacket& Begin(int command) {
        End();
        packet_.Reset();
        packet_.Pack_int(command);
        open_ = true;
        return packet_;
    }
    // Ends the last request, which no later Begin will do. Calling it again adds nothing, because
    // End acts only on an open request.
    std::string Bytes() {
        End();
        return bytes_;
    }

private:
    // Adds the finished request to bytes_, low length byte first: a body of 300 bytes is preceded
    // by 2C 01. A body must stay below 65536 bytes for its length to fit.
    void End() {
        if (!open_) return;
        const std::string body = Text(packet_).substr(qsockets::clsTcpPacket::kHeaderLength);
        bytes_ += static_cast<char>(body.size() & 0xFF);
        bytes_ += static_cast<char>((body.size() >> 8) & 0xFF);
        bytes_ += body;
        open_ = false;
    }
    qsockets::clsTcpPacket packet_;
    std::string bytes_;
    // True from Begin until End has stored the request. It keeps the first Begin from storing an
    // empty request and Bytes from storing the last one twice.
    bool open_ = false;
};

void ServerSeeds() {
    {
        // After the login: a query read row by row, a script, a computed
        // formula, a blob, the tables, a save.
        Requests r;
        // The requests run in order on one session, so those about rows depend on this query
        // coming first. There are 14 in this block, within the 16 the harness takes from one
        // input.
        r.Begin(ZorvanOp::SqlQuery).Pack_string("select * from Persone order by Eta");
        r.Begin(ZorvanOp::SqlQuery).Pack_string("");
        auto& count = r.Begin(ZorvanOp::SqlGetRowCount);
        count.Pack_int(0);
        auto& text = r.Begin(ZorvanOp::SqlGetTextFieldByName);
        text.Pack_int(0);
        text.Pack_string("Nome");
        text.Pack_int(0);
        r.Begin(ZorvanOp::SqlNext).Pack_int(0);
        r.Begin(ZorvanOp::SqlClose).Pack_int(0);
        // The script's lines are the values of a list, with the line numbers as their names.
        quilbase::clsStrings script;
        script.Put("1", "set a=1");
        script.Put("2", "print a");
        r.Begin(ZorvanOp::ExecuteScript).Pack_strings(script);
        r.Begin(ZorvanOp::Compute).Pack_string("FT(\"Persone\", \"Nome\", \"Id=1\") & 1+2");
        r.Begin(ZorvanOp::SqlExecute).Pack_string("update Persone set Eta=Eta+1 where Id=1");
        auto& blob = r.Begin(ZorvanOp::SetBlob);
        blob.Pack_int(0);
        blob.Pack_string("dati del blob");
        blob.Pack_string("nota.txt");
        blob.Pack_int(0);
        r.Begin(ZorvanOp::GetBlob).Pack_int(1);
        r.Begin(ZorvanOp::GetTableInfo).Pack_string("Persone");
        auto& list = r.Begin(ZorvanOp::ListTables);
        list.Pack_strings(quilbase::clsStrings());
        list.Pack_int(-1);
        list.Pack_bool(false);
        list.Pack_bool(true);
        r.Begin(ZorvanOp::Save).Pack_bool(false);
        // Bit 0 makes the harness log in before the first of these requests, so the list itself
        // holds no login.
        Put("remoteserver", "session", Opt(1, r.Bytes()));
    }
    {
        // Before any login: the connection check, a refused login, a request
        // that needs a session, a command that names a path, no command.
        Requests r;
        // Option 0 leaves the session without a login, and this login fails on its password while
        // its user is the accepted one, so the requests after it still meet no session.
        r.Begin(ZorvanOp::Reload).Pack_bool(true);
        auto& login = r.Begin(ZorvanOp::Login);
        login.Pack_string("nome");
        login.Pack_string("remoto");
        login.Pack_string("sbagliata");
        r.Begin(ZorvanOp::SqlExecute).Pack_string("delete from Persone");
        auto& path = r.Begin(ZorvanOp::ExportArchive);
        path.Pack_string("/tmp/fuori.zrv");
        path.Pack_string("Persone");
        // These two use the int overload and pack no values at all: the request is the command
        // number alone.
        r.Begin(2);
        r.Begin(209);
        Put("remoteserver", "before-login", Opt(0, r.Bytes()));
    }
    {
        // A login inside the requests, then the component's hook and a table
        // made and filled; the requests carry their own headers (bit 1).
        qsockets::clsTcpPacket packet;
        std::string bytes;
        // Unlike Requests, this keeps the packet's header, since option bit 1 tells the harness
        // not to put one in front. The 16-bit length therefore counts the header too.
        auto add = [&bytes, &packet] {
            const std::string body = Text(packet);
            bytes += static_cast<char>(body.size() & 0xFF);
            bytes += static_cast<char>((body.size() >> 8) & 0xFF);
            bytes += body;
        };
        packet.Reset();
        // The login travels as the first request and not through option bit 0. The harness keeps
        // one packet for the whole input, so the session it opens carries over to the two requests
        // after it.
        packet.Pack_int(qsockets::kCommandLogin);
        packet.Pack_string("nome");
        packet.Pack_string("remoto");
        packet.Pack_string("parola");
        add();
        // The packet is reused, so it has to be reset before each request; otherwise the values of
        // the one before would be sent again in front of the new command.
        packet.Reset();
        packet.Pack_int(qsockets::kCommandVirtualFunction);
        quilbase::clsIntegers map;
        map.Put("a", 1);
        packet.Pack_integers(map);
        packet.Pack_strings(quilbase::clsStrings());
        add();
        packet.Reset();
        packet.Pack_int(ZorvanRemoteCommand(static_cast<int>(ZorvanOp::AddRecord)));
        packet.Pack_string("Citta");
        packet.Pack_string("Nome");
        packet.Pack_string("'Roma'");
        add();
        Put("remoteserver", "own-headers", Opt(2, bytes));
    }
}

// --- Packages, settings, release and tariff lists, perft work --------------------------

void PackageSeeds() {
    using testsupport::PackedEntry;
    // Taken from the settings in use, so the packer's keys agree with those a reader takes from
    // the same place.
    const quilbase::PackageSettings s = quilbase::GetPackageSettings();
    // The empty key text: K is the negated constant (see Clspackage.h).
    const testsupport::PackerKeys keys{(0 - (0 ^ s.chunkKeyConstant)) ^ 0, s.positionCheckXor,
                                       s.unscrambleMask};
    // 24 characters followed by a run of 300 equal ones, so the compressing methods have something
    // to shorten.
    const std::string text = "strumento di assistenza\n" + std::string(300, 'x');
    Put("package", "stored",
        Opt(0, testsupport::PackPackage({PackedEntry{.name = "leggimi.txt", .data = text}}, keys)));
    // One package with six entries, each changing one thing: method 1 on 200 NULs, method 2 on the
    // text, no prefix, scrambled, an extra header, and a name that climbs out of its folder.
    Put("package", "every-method",
        Opt(0, testsupport::PackPackage(
                   {PackedEntry{.name = "rle.bin", .data = std::string(200, '\0'), .method = 1},
                    PackedEntry{.name = "lz.bin", .data = text, .method = 2},
                    PackedEntry{.name = "plain.bin", .data = text, .prefixed = false},
                    PackedEntry{.name = "scrambled.bin", .data = text, .scrambled = true},
                    PackedEntry{.name = "extra.bin", .data = "e", .extraHeader = "head"},
                    PackedEntry{.name = "../fuori.txt", .data = "no"}},
                   keys)));
}

// A file as the settings writer makes it, holding texts the writer must
// quote, and one typed by hand.
void SettingsSeeds() {
    // Starts from the defaults, so the file has a usable value for the settings not changed here.
    NimbraSettings settings = DefaultSettings();
    // A comma, a semicolon and a hash, which settings files commonly take as a list separator or
    // the start of a comment. The next value adds a leading blank, quotes, a backslash and a
    // trailing tab, which are lost unless quoted or escaped.
    settings.web.host = "http://127.0.0.1:8080/a,b;c#d";
    settings.web.site = " sito \"quotato\" \\ fine\t";
    settings.web.connectTimeoutMs = 15000;
    // The largest unsigned 32-bit number, which a reader going through a signed 32-bit integer
    // could not hold.
    settings.package.requestKeyLow = 0xFFFFFFFF;
    settings.package.assistanceSha256 = quilbase::clsString(std::string(64, '0').c_str());
    settings.remote.acceptedUser = "utente \xE8\x01";
    settings.remote.passwordDigest = "ab:cd";
    settings.print.pdfResolution = 300;
    const std::string path = fuzzing::TempFolder() + "/settings.ini";
    // The seed is made only if the writer reports success, so a file left from before is not taken
    // for this one's output.
    if (WriteSettingsFile(path, settings)) Put("settings", "settings.ini", ReadFile(path));
    // Quotes that are opened and not closed, one of them after an escaped quote, a number with
    // blanks around it, and a hexadecimal prefix without digits.
    Put("settings", "by-hand.ini",
        "[web]\nhost=http://h/a,b\nsite=\"x;y\\\"\\x41\nstartupRequestPath=\"a\n"
        "[remote]\nreceiveTimeoutMs=  12 \n[print]\npdfResolution=0x\n");
}

void ListSeeds() {
    const std::string setup = "setup di prova";
    const std::string md5 = Text(quilbase::Md5Digest(quilbase::clsString(setup)));
    // The harness takes the first line as the header to look for, so the list proper begins at
    // [Altro]. The wanted section comes second, in capitals, with CRLF line ends and a third field
    // after the digest.
    Put("releaselist", "release.txt",
        "[Nimbra]\n[Altro]\r\nhttp://h/altro.exe\t" + md5 +
            "\r\n[NIMBRA]\r\n"
            "http://h/release/nimbra-setup.exe\t" +
            md5 + "\tpiu\r\n");
    // The address ends in "..", which the harness refuses as a setup name should it ever be taken.
    // The next seed has a path with backslashes and no digest.
    Put("releaselist", "no-file", "[Nimbra]\n[Nimbra]\nhttp://h/rel/..\t" + md5 + "\n");
    Put("releaselist", "separators", "[Q]\n[q]\nC:\\setup\\x.exe\n");

    // Five fields separated by tabs. After a full line come an empty one, one with two dates
    // missing and a sixth field added, and one that stops after the file name.
    Put("tarifflist", "tariffe.txt",
        "acqua2024.dat\t01/01/2024\t01/01/2024\t31/12/2024\tAcqua 2024\r\n"
        "\r\n"
        "vecchia.dat\t01/01/2020\t\t\tL'acqua \"vecchia\"\tin piu\r\n"
        "corta.dat\n");
    // A line of HTML between two entries, as when a server's error page ends up in the list.
    Put("tarifflist", "error-page", "a.dat\t\t\t\tA\n<html><body>404</body></html>\nb.dat\n");
}

// A work file as a person writes it, and the log a first run of the engine
// wrote of it (option bit 1: the log, a NUL, then the work file).
void PerftSeeds() {
    // A line is a position, a comma and the number of moves expected. 20 and 48 are the legal
    // moves of the first two positions; the third has 14, so its 99 cannot be matched. The last
    // line is no position at all.
    const std::string work =
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1,20\r\n"
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -,48\r\n"
        "\r\n"
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1,99\r\n"
        "non una posizione,5\r\n";
    Put("perftwork", "work.txt", Opt(0, work));
    // Cut at the blank line, so the engine is given only the first two positions. In the seed
    // below, the log thus covers the start of the work file, and the rest is still to be done.
    const std::string path = fuzzing::WriteTemp("perft.txt", work.substr(0, work.find("\r\n\r\n")));
    // The engine writes its log beside the work file under this name. Removing an old one first
    // means that what is read back below comes from this run alone.
    std::remove((fuzzing::TempFolder() + "/perft.out.txt").c_str());
    {
        quilbase::clsTSafeOutput output(true, nullptr); // the engine prints nothing
        qvxChess::clsEngineZeltra engine(output, "seeds");
        engine.RunPerft(quilbase::clsString(path), 1, false);
    }
    // Read only after the scope above has ended the engine and its output, so the log is complete.
    const std::string log = ReadFile(fuzzing::TempFolder() + "/perft.out.txt");
    Put("perftwork", "resumed", Opt(2, log + std::string(1, '\0') + work));
}

// --- Imported templates and tariff files ----------------------------------------------

// Files as the main window exports them: an archive of the application's
// tables written with the template tables or the tariff tables only.
void ArchiveImportSeeds() {
    // The system tables are needed as well as the application's own, since two of the rows below
    // go into ZSYS tables.
    zorvan::clsArchivio archive;
    archive.CreateSystemTables();
    if (!fuzzing::AddNimbraTables(archive)) return;
    // Parents come before the rows that refer to them: the two uses and the tariff are inserted
    // first, and the items then name them as idUso 1 and 2 and idTariffa 1. The module's cell
    // names its module as 1 in the same way.
    const char* const kRows[] = {
        "insert into Usi(Nome,Ordine) values('Domestico',1)",
        "insert into Usi(Nome,Ordine) values('Commerciale',2)",
        "insert into Tariffe(Ordine,Nome,Data) values(1,'Acqua 2024','01/01/2024')",
        "insert into Voci(idTariffa,Ordine,Nome,Tipo,Prezzo,Minimo,Massimo,idUso) "
        "values(1,1,'Prima fascia',0,0.5,0,80,1)",
        "insert into Voci(idTariffa,Ordine,Nome,Tipo,Prezzo,Formula,idUso) "
        "values(1,2,'Quota',5,0,'CONSUMO*2',2)",
        "insert into ZSYSMODULI(idSubKey,Nome,Configurazione) "
        "values(1,'Riparto','<Module Name=\"Riparto\"><Page><Width>2100</Width></Page></Module>')",
        "insert into ZSYSCELLEMODULO(idModulo,X,Y,W,H,Testo) values(1,10,20,300,40,'Totale')",
    };
    for (const char* row : kRows)
        archive.SqlExecute(quilbase::clsString(row), zorvan::QueryRows::All);
    const int key = DefaultKey();
    // One filled archive is saved three times with different table lists. The last entry has the
    // tariff tables but option 0, the value used for the template file, so a tariff file is
    // offered where a template is expected.
    struct {
        const char* name;
        int options;
        const char* tables;
    } kFiles[] = {
        {"modulo.mom", 0, "ZSYSMODULI,ZSYSCELLEMODULO"},
        {"tariffe.dat", 1, "Usi,Tariffe,Voci"},
        {"tariffe-as-template.dat", 0, "Usi,Tariffe,Voci"},
    };
    for (const auto& f : kFiles) {
        const quilbase::clsString path(fuzzing::TempFolder() + "/" + f.name);
        // A save that fails writes no seed, and the remaining files are still made.
        if (!archive.SaveAs(path, 38, key, {}, f.tables)) continue;
        Put("archiveimport", f.name, Opt(f.options, ReadFile(path.ToStd())));
    }
}

// --- Printer configurations ----------------------------------------------------------

// Configurations as the engine exports them: page set-up, styles of every
// kind and variables; then the zoom and band fields as a person edits them.
// Fonts and canvases need the Qt application.

void PrintConfigSeeds() {
    // Has to come before the grid is constructed, since its styles use fonts.
    fuzzing::MakeOffscreenApplication();
    TQuilGrid grid(nullptr);
    // The sizes are in tenths of a millimetre: 2100 by 2970 is an A4 page of 210 by 297 mm.
    grid.SetPageWidthDmm(2100);
    grid.SetPageHeightDmm(2970);
    grid.CreateStyle("STILE_TITOLI", "Arial", 12, 15, TFontStyles() << fsBold, clBlue, 3, clRed,
                     clYellow, bsSolid, 0);
    grid.CreateStyle("STILE_NUMERI", "Courier New", 8, 0x1154, TFontStyles() << fsItalic, clBlack,
                     0, clBlack, clWhite, bsClear, 0);
    grid.CreateStyle("STILE_VUOTO", 0, 0);
    // Markup characters and apostrophes in a variable's value, which the XML writer has to escape.
    grid.SetVarStr("INTESTAZIONE", "Condominio <Via Roma> & 'C'");
    quilbase::clsXML document;
    grid.ExportConfiguration(&document, "Tabella di riparto");
    const std::string text = Text(document.ToXmlText());
    Put("printconfig", "exported.xml", Opt(0, text));
    Put("printconfig", "exported-pdf.xml", Opt(1, text));
    std::string banded = text;
    // Each edit looks for the field exactly as exported, tag and value together, and changes its
    // first occurrence. One that is not found is left out silently, so a change in the exporter's
    // defaults makes this seed lose that edit. The S followed by byte EC is an accented word in a
    // single-byte code page.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"<ZoomWidth>100<", "<ZoomWidth>50.5<"},
          {"<VerticalBands>0<", "<VerticalBands>3<"},
          {"<VerticalBandDmm>0<", "<VerticalBandDmm>990<"},
          {"<AutoZoom>No<", "<AutoZoom>S\xEC<"}})
        if (const std::size_t at = banded.find(from); at != std::string::npos)
            banded.replace(at, from.size(), to);
    Put("printconfig", "banded.xml", Opt(1, banded));
}

// --- Pastes, replies, registry keys, pictures, draw scripts, blobs --------------------------

// Texts as the grids' copies write them and as a person types or another
// program copies them, for each paste (option bits 0-1) with and without a
// line of names, trimming or a hidden column.
void GridPasteSeeds() {
    // The low two bits pick one of the four pastes and the higher ones are flags: 3 | 8 | 16 is
    // 27, the fourth paste with two flags. The largest value, 3 | 32 | 128 = 163, still fits the
    // option byte.
    const struct {
        int options;
        const char* text;
    } kPastes[] = {
        {0, "0\t1\t4\tC1\tnuova\tRossi\tDomestico\t2,5"},
        {0, "idInterno\tInterno\tNote\r\n2\tA2\tcambiata\r\n0\tC2\t\"a \"\"b\"\"\"\r\n"},
        {0 | 8, "Interno\tNumPersone\r\nD1\t1.500\r\n\r\nD2\t-1"},
        {1, "3\t1\t9\tB2\tdue righe\tBianchi\tCommerciale\t1"},
        {1 | 4, "Interno\tidPersona\tidUso\r\nE1\tNessuno\tDomestico\r\nE2\t2\t1"},
        {1 | 16, "F1\tcaff\xE8?\r\n"},
        {2, "1\t1\t1\tA1\tda appunti\t1\t1\t2\r\n0\t1\t5\tG1\t\t2\t2\t1"},
        {2 | 4 | 16, " H1 \t riga con spazi \r\n"},
        {2 | 8, "Interno\tA1\tA2\r\nNote\tx\ty"},
        {3, "A9\tdalla griglia\r\nB9\t\x01\t"},
        {3 | 32 | 128, "1,5\t2\r\n3\t\r\n\t\t\t\t\t\t\t\t9"},
        {3 | 8 | 16, "1\t1\t2\tZ\t?\t1\t1\t1"},
    };
    int n = 0;
    for (const auto& paste : kPastes)
        Put("gridpaste", "paste" + std::to_string(n++), Opt(paste.options, paste.text));
}

// Replies the server would send: for the first command of each kind of
// reply, code 0 and its values written by the packet's writers; error codes
// alone; a save's reason; a login's session; a lost connection.
void RemoteClientSeeds() {
    zorvan::clsArchivio archive;
    zorvan::clsRowSet* persone = fuzzing::AddSmallTables(archive);
    zorvan::clsTableInfo info;
    // Without the table, info keeps its initial state and the "tableinfo" reply is still written
    // from it.
    if (persone) persone->GetTableInfo(info);
    // Keyed by the names found in the reply column of the command table. Each function appends one
    // value to the packet, so a reply with several values is made by calling them one after
    // another. A kind missing here only means that the commands using it get no seed of their own.
    const std::map<std::string, std::function<void(qsockets::clsTcpPacket&)>> kinds = {
        {"byte", [](qsockets::clsTcpPacket& p) { p.Pack_byte('T'); }},
        {"int", [](qsockets::clsTcpPacket& p) { p.Pack_int(1); }},
        {"uint", [](qsockets::clsTcpPacket& p) { p.Pack_uint(7); }},
        {"bool", [](qsockets::clsTcpPacket& p) { p.Pack_bool(true); }},
        {"double", [](qsockets::clsTcpPacket& p) { p.Pack_double(12.5); }},
        {"int64", [](qsockets::clsTcpPacket& p) { p.Pack_int64(-2); }},
        {"int32", [](qsockets::clsTcpPacket& p) { p.Pack_enum(1); }},
        {"string", [](qsockets::clsTcpPacket& p) { p.Pack_string("Anna"); }},
        {"strings",
         [](qsockets::clsTcpPacket& p) {
             quilbase::clsStrings list;
             list.Put("Nome", "Anna");
             list.Put("Eta", "34");
             p.Pack_strings(list);
         }},
        {"cstrings",
         [](qsockets::clsTcpPacket& p) {
             quilbase::clsCStrings lines;
             lines.AddValue("Anna", 1);
             lines.AddValue("Bruno", 1);
             p.Pack_cstrings(lines);
         }},
        {"cints",
         [](qsockets::clsTcpPacket& p) {
             quilbase::clsCInts values;
             values.AddValue(3, 1);
             values.AddValue(-1, 1);
             p.Pack_cints(values);
         }},
        {"intmap",
         [](qsockets::clsTcpPacket& p) {
             quilbase::clsIntegers map;
             map.Put("Persone", 1);
             p.Pack_integers(map);
         }},
        {"master",
         [](qsockets::clsTcpPacket& p) { p.Pack_master(zorvan::clsMaster(1, "Id", "IdPersona")); }},
        {"tableinfo", [&info](qsockets::clsTcpPacket& p) { p.Pack_tableinfo(info); }},
        {"currency",
         [](qsockets::clsTcpPacket& p) { p.Pack_currency(quilbase::clsCurrency(12.34, 2)); }},
        {"datetime",
         [](qsockets::clsTcpPacket& p) {
             quilbase::clsDateTime when;
             when.SetYear(2024);
             when.SetMonth(3);
             when.SetDay(1);
             p.Pack_datetime(when);
         }},
        {"stringslist",
         [](qsockets::clsTcpPacket& p) {
             qsockets::clsRecordList records(true);
             auto* record = new quilbase::clsStrings();
             record->Put("Nome", "Anna");
             records.Add(quilbase::clsString("1"), record);
             p.Pack_records(records);
         }},
    };
    // Writes the three bytes the client harness reads first: the operation's index, low byte
    // first, and the options. Index 300 gives 2C 01. The reply follows with its header, because
    // the harness hands it over as a whole packet.
    const auto seed = [](int index, int options, const qsockets::clsTcpPacket& reply) {
        std::string bytes;
        bytes += static_cast<char>(index & 0xFF);
        bytes += static_cast<char>((index >> 8) & 0xFF);
        bytes += static_cast<char>(options);
        return bytes + Text(reply);
    };
    // The harness's operations: the command table without the server's own
    // hook (2) and the debug log, which never travels.
    int index = 0;
    // Reply columns already seeded, compared as whole texts: "int" and "int, string&" count as
    // two.
    std::set<std::string> seen;
    for (const qsockets::RemoteCommandRow& row : qsockets::RemoteCommandTable()) {
        // Skipped rows must not advance index. The harness numbers only the operations that
        // travel, so counting one more here would aim each later seed at the operation after the
        // one meant.
        if (row.command == qsockets::kCommandVirtualFunction ||
            !qsockets::ClientSends(qsockets::RouteOfCommand(row.command)))
            continue;
        // Advanced before it is known whether the reply can be built, since an operation keeps its
        // number even if it gets no seed.
        const int at = index++;
        qsockets::clsTcpPacket reply;
        reply.Pack_int(qsockets::kRemoteOk);
        std::string reply_kinds = row.reply;
        bool known = true;
        // Takes the column apart at ", ". For "int, string&" the first round reads "int" up to 3
        // and moves to 5; the second reads to the end at 12, and 14 stops the loop. A "-" stands
        // for no values, so the reply is the code alone.
        for (std::size_t from = 0; reply_kinds != "-" && from <= reply_kinds.size();) {
            std::size_t end = reply_kinds.find(", ", from);
            if (end == std::string::npos) end = reply_kinds.size();
            std::string kind = reply_kinds.substr(from, end - from);
            // The mark of a filled argument is dropped, as its value is packed like a result of
            // the same kind.
            if (!kind.empty() && kind.back() == '&') kind.pop_back();
            const auto found = kinds.find(kind);
            // One unknown kind gives up the whole reply, because a packet without that value would
            // be short.
            if (found == kinds.end()) {
                known = false;
                break;
            }
            found->second(reply);
            from = end + 2;
        }
        const bool save = row.command == qsockets::kCommandSave;
        // insert tells whether this reply column is new, so one command stands for each. The save
        // and command 25 are seeded even when another command with the same column came first.
        if (known && (seen.insert(row.reply).second || save || row.command == 25)) {
            if (save) {
                // A failed save and its reason.
                qsockets::clsTcpPacket failed;
                // The code is still 0: the call itself worked, and the false and the reason after
                // it say that the save did not.
                failed.Pack_int(qsockets::kRemoteOk);
                failed.Pack_bool(false);
                failed.Pack_string("il file o la sua cartella sono in sola lettura");
                Put("remoteclient", "save-refused", seed(at, 0, failed));
            }
            Put("remoteclient", "reply-" + std::to_string(row.command), seed(at, 0, reply));
        }
        // A single operation is enough for the replies that carry an error code and no values,
        // since the code is read in front of any result.
        if (row.command == 80) {
            for (const int code : {qsockets::kRemoteNotLoggedIn, qsockets::kRemoteFailed}) {
                qsockets::clsTcpPacket error;
                error.Pack_int(code);
                Put("remoteclient", "error-" + std::to_string(code), seed(at, 0, error));
            }
            // Option bit 0 makes the harness's client refuse to send or receive, so the reply in
            // this seed is not delivered.
            Put("remoteclient", "lost", seed(at, 1, reply));
        }
    }
}

// Keys as the registry writes them: texts with the characters it escapes,
// numbers and flags, a key with a subkey; and files damaged by hand.
void RegistrySeeds() {
    // The registry layer keeps keys as files under the configuration folder. Pointing that
    // variable at a scratch folder keeps these keys out of the user's own settings; it stays set
    // for the rest of the run.
    const fs::path config = gRoot / "registry-config";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    {
        TRegistry key;
        if (key.OpenKey("Software\\Quil\\Nimbra", true)) {
            key.WriteString("LastFile", "C:\\Dati\\archivio 100%.dat");
            // Slashes in the value's name, where a path would use them, and an equals sign, a
            // semicolon and a comma in its text.
            key.WriteString("Percorso/Con/Barre", "a=b; c, d");
            key.WriteString("Vuoto", "");
            key.WriteInteger("Larghezza", -1280);
            key.WriteBool("Massimizzata", true);
            key.WriteString("Lista", "uno, due, tre");
            key.CloseKey();
        }
        // A subkey is kept in a folder named after its parent, so this one becomes
        // Nimbra/Colonne.ini beside Nimbra.ini, as the paths below expect.
        if (key.OpenKey("Software\\Quil\\Nimbra\\Colonne", true)) {
            key.WriteInteger("Nome", 120);
            key.CloseKey();
        }
    }
    // Read after the key object's scope has ended, so both files are written out by then.
    const fs::path keys = config / "nimbra/registry/HKCU/Software/Quil";
    Put("registry", "written.ini", ReadFile((keys / "Nimbra.ini").string()));
    Put("registry", "subkey.ini", ReadFile((keys / "Nimbra/Colonne.ini").string()));
    // A comment line, a quoted path with doubled backslashes, letters where the program keeps a
    // number, and a value continued on the next line by a backslash.
    Put("registry", "by-hand.ini",
        "; scritto a mano\r\n[General]\r\nLastFile=\"C:\\\\Dati\\\\a.dat\"\r\nLarghezza=abc\r\n"
        "Continua=uno \\\ndue\r\n");
    Put("registry", "cut-short.ini", "[General]\nLastFile=a\n[Gene");
    Put("registry", "not-a-setting.ini", "[General]\nsolo testo\n");
    // Removed because each folder left under the root is meant to be one target's seeds. BlobSeeds
    // does the same with its own.
    fs::remove_all(config);
}

// Pictures as the layer writes them: bitmaps of each pixel format it saves
// (option bits 0-1 for the format it saves again in), JPEGs in colour and
// grey (option bit 0, bits 1-7 the quality).
void ImageSeeds() {
    fuzzing::MakeOffscreenApplication();
    TBitmap picture;
    // An odd width, so rows need padding. BMP rows are filled up to 4 bytes: 13 pixels take 2
    // bytes at 1 bit and become 4, take 39 at 24 bits and become 40, and fill 52 exactly at 32
    // bits.
    picture.SetSize(13, 7);
    picture.Canvas()->Brush()->SetColor(clYellow);
    picture.Canvas()->Rectangle(1, 1, 12, 6);
    picture.Canvas()->Pen()->SetColor(clBlue);
    picture.Canvas()->LineTo(13, 7);
    const struct {
        TPixelFormat format;
        const char* name;
    } kFormats[] = {{pf1bit, "bits1.bmp"}, {pf24bit, "bits24.bmp"}, {pf32bit, "bits32.bmp"}};
    int options = 0;
    for (const auto& f : kFormats) {
        // Each format is made from a fresh copy of the original. Converting one bitmap in turn
        // would lose the colours at the 1-bit step and pass the loss on to the others.
        TBitmap copy;
        copy.Assign(&picture);
        copy.SetPixelFormat(f.format);
        TMemoryStream bytes;
        copy.SaveToStream(&bytes);
        // Options count 0, 1, 2 along with the formats. The size is passed with the pointer, as
        // the picture's bytes include NULs.
        Put("bmpimage", f.name,
            Opt(options++, std::string(static_cast<const char*>(bytes.Memory()),
                                       static_cast<std::size_t>(bytes.Size()))));
    }
    // Colour first, then grey; the grey flag and the quality are set before the picture is
    // assigned and saved.
    for (const bool grey : {false, true}) {
        TJPEGImage jpeg;
        jpeg.SetGrayscale(grey);
        jpeg.SetCompressionQuality(grey ? 40 : 90);
        jpeg.Assign(&picture);
        TMemoryStream bytes;
        jpeg.SaveToStream(&bytes);
        // The quality is shifted past bit 0: colour gives 75 << 1 = 150, grey 1 | 40 = 41, that is
        // grey with quality 20. Both differ from the 90 and 40 the files were written with, so
        // saving again changes the compression.
        Put("jpegimage", grey ? "grey.jpg" : "colour.jpg",
            Opt(grey ? 1 | (20 << 1) : 75 << 1,
                std::string(static_cast<const char*>(bytes.Memory()),
                            static_cast<std::size_t>(bytes.Size()))));
    }
}

// Draw scripts as the print engine writes them: fonts, pens, text boxes with
// their line breaks, lines, boxes and the pictures of the working folder, on
// more than one page.
void DrawScriptSeeds() {
    // Each line is a letter and its comma-separated values. The first script is an ordinary
    // two-page one; the second has small letters, a picture called manca.bmp, empty pages and a
    // comment; the third has negative and very large coordinates and fields left empty.
    const char* kScripts[] = {
        "F,12,0,B,0,Arial\nT,100,100,800,60,Condominio Aurora\nN,255,20,H,30\n"
        "B,100,200,1900,400\nL,100,450,1900,450\nP\nF,8,128,IU,2,Courier New\n"
        "T,100,100,600,200,Prima riga\xA7seconda|colonna\n",
        "f,10,0,WCO,1,\nI,10,10,300,200,foto.bmp\nI,400,10,300,200,foto.jpg\n"
        "I,10,300,100,100,manca.bmp\nP\nP\n; un commento\nX,1,2\n",
        "N,0,1,F,0\nB,-10,-10,99999,99999\nF,,,,\nT,0,0,0,0,vuoto\nI,1,1,1,1,foto.emf\n",
    };
    int n = 0;
    // No option byte: the input is the script from its first character.
    for (const char* script : kScripts)
        Put("drawscript", "script" + std::to_string(n++), script);
}

// Side files as the engine writes them: clear bytes, and ciphered ones under
// two codes.
void BlobSeeds() {
    const fs::path folder = gRoot / "blob-folder";
    fs::create_directories(folder);
    zorvan::clsArchivio archive;
    // Set before the first SetBlob, which writes its side file into this folder.
    archive.SetBlobFolder(quilbase::clsString(folder.c_str()));
    for (const int code : {0, 1, 5}) {
        quilbase::clsZorvBlob blob(quilbase::clsString("contenuto del blob\r\ncon due righe"));
        blob.SetCryptCode(code);
        const int id = archive.SetBlob(blob);
        // An id of 0 or less means no blob was stored, so there is no file to read and this code
        // gets no seed.
        if (id <= 0) continue;
        // The option byte repeats the code the file was written under, so the harness can read it
        // with the same one.
        Put("blobfile", "code" + std::to_string(code),
            Opt(code, ReadFile(archive.GetBlobPath(id).ToStd())));
    }
    fs::remove_all(folder);
}

} // namespace

// Each seed function writes to targets of its own, so one can be added or left out without
// touching the files of the others. What they share is the root, the temporary folder and the
// process's settings.
int main(int argc, char** argv) {
    // Exactly one argument, the output folder; anything else prints the usage and returns 2 before
    // a file is written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    // Must come before the calls below, since each of them writes through this path.
    gRoot = argv[1];
    ArchiveSeeds();
    TableBlockSeeds();
    FieldSeeds();
    RecordStoreSeeds();
    XmlSeeds();
    FormAndModuleSeeds();
    FormulaSeeds();
    SqlSeeds();
    ImportSeeds();
    PacketSeeds();
    ChessSeeds();
    FlowchartSeeds();
    ServerSeeds();
    PackageSeeds();
    SettingsSeeds();
    ListSeeds();
    PerftSeeds();
    ArchiveImportSeeds();
    PrintConfigSeeds();
    GridPasteSeeds();
    RemoteClientSeeds();
    RegistrySeeds();
    ImageSeeds();
    DrawScriptSeeds();
    BlobSeeds();
    return 0;
}

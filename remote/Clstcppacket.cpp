/*
 * Turns typed values into a tagged byte stream for remote requests and replies, and reads them
 * back in the same order. The packet is itself the byte string: writers append a tag and a body at
 * its end, while readers move position_ forward and throw through Fail or ThrowError when a tag,
 * length or number does not fit. Compound values are built from the simple ones, so each writer
 * and its reader must list the same members in the same order. A packet being built starts with
 * the header Reset puts there; one received is set with SetData, and ReadHeader must pass its
 * header before the body is read.
 */
#include "remote/Clstcppacket.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstrings.h"
#include "components/data/Zorvanarchive.h"
#include "table/Clsmaster.h"
#include "table/Clstableinfo.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>
#include <system_error>

namespace qsockets {

using quilbase::clsString;

namespace {

// The varint at pos of a number bits (32 or 64) wide: false when the end
// cuts it off, or it is written wider than such a number (more groups than
// it takes, or bits above it), whose high part reading would drop.
bool ReadVarintOfWidth(const clsString& bytes, int& pos, int bits, std::uint64_t& value) {
    // The width in groups is rounded up: (32 + 6) / 7 gives 5 groups and (64 + 6) / 7 gives 10.
    const int start = pos;
    if (!bytes.ReadVarUInt64(pos, value)) return false;
    const int groups = pos - start;
    if (groups > (bits + 6) / 7) return false;
    // Five groups carry 35 bits, so a 32-bit number can still have up to three bits too many. The
    // 64-bit case is kept out of this line because shifting a 64-bit value by 64 is undefined.
    if (bits < 64) return (value >> bits) == 0;
    // The tenth group of a 64-bit number holds its top bit alone.
    return groups < 10 || static_cast<unsigned char>(bytes.c_str()[start + 9]) <= 1;
}

// Fail uses this one text for tags, lengths, counts and numbers alike; only a wrong flag tag has a
// message of its own.
constexpr const char* kCheckCodeFailed = "clsTcpPacket::CheckCode failed!";
constexpr const char* kBoolFailed = "UnPack_bool failed!";

// The least bytes each item of a list takes on the wire.
constexpr int kTextBytes = 3;              // 04 02 00
constexpr int kIntBytes = 2;               // 02 00
constexpr int kPairBytes = 2 * kTextBytes; // key and value
constexpr int kKeyedIntBytes = kTextBytes + kIntBytes;
// An empty record is a string list with no pairs: its own tag and a count of 0.
constexpr int kRecordBytes = 1 + kIntBytes; // 07 02 00

// The login request's command: its texts are credentials.
constexpr int kLoginCommand = ZorvanRemoteCommand(static_cast<int>(ZorvanOp::Login));

// The header's bytes (the header code and the local time, to the second as
// it is packed), made once a second on each thread rather than for every
// packet: a conversion takes the process's local-time lock, and a request
// and its reply make three headers. Empty when no header was made in this
// second (a conversion that gave no date is tried again at the next one).
std::string_view HeaderBytes() {
    // Each thread has its own buffer and second, so no lock is needed here. The start value -1
    // makes a thread's first call build the header.
    thread_local std::time_t madeAt = -1;
    thread_local char made[clsTcpPacket::kHeaderLength];
    const std::time_t now = std::time(nullptr);
    if (now != madeAt) {
        madeAt = -1;
        quilbase::clsDateTime local;
        local.SetNow();
        const clsString packed = local.PackedText();
        // The lead bytes below state a length of 8, so a date text of another length cannot go
        // into the fixed header and the caller gets an empty view.
        if (packed.Length() != 8) return {};
        // As Pack_int(kHeaderCode) and Pack_datetime write them (the header
        // code is one varint byte).
        static_assert(clsTcpPacket::kHeaderCode < 0x80);
        // Six lead bytes and the 8 of the date make 14. The length 8 also fits one varint byte,
        // which is why plain bytes can stand in for the writers' calls.
        const char lead[] = {clsTcpPacket::kTagInt,    clsTcpPacket::kHeaderCode,
                             clsTcpPacket::kTagDateTime, clsTcpPacket::kTagString,
                             clsTcpPacket::kTagInt,    8};
        static_assert(sizeof lead + 8 == clsTcpPacket::kHeaderLength);
        std::memcpy(made, lead, sizeof lead);
        std::memcpy(made + sizeof lead, packed.c_str(), 8);
        // Set only after both copies, so a second is marked as made only when the buffer holds its
        // whole header.
        madeAt = now;
    }
    // The view points into this thread's buffer, which a later call overwrites once the second has
    // changed; the caller must copy it at once, as Reset does.
    return {made, sizeof made};
}

} // namespace

// A new packet already holds a header, so values can be packed straight away.
clsTcpPacket::clsTcpPacket() {
    Reserve(kReserve);
    Reset();
}

clsTcpPacket::~clsTcpPacket() = default;

void clsTcpPacket::Release() {
    Clear(true);
    Rewind();
}

// Replaces all the bytes, the header from Reset included, and adds none: the data must bring its
// own header if ReadHeader is to follow.
void clsTcpPacket::SetData(const clsString& data) {
    Rewind();
    Assign(data.c_str(), data.Length());
}

// --- Packet operations -------------------------------------------------------------

void clsTcpPacket::GiveBack() {
    // Release drops the content along with the memory, so this may be called only when the
    // packet's bytes are no longer needed. At or below kKeptCapacity nothing changes, and the
    // buffer serves the next packet.
    if (Capacity() > kKeptCapacity) Release();
}

// Reading starts at 0 afterwards, in front of the new header, while writers append behind it.
void clsTcpPacket::Reset() {
    GiveBack();
    Clear();
    Rewind();
    const std::string_view header = HeaderBytes();
    if (!header.empty()) {
        Append(header.data(), static_cast<int>(header.size()));
        return;
    }
    // No date this second: the header as the clock gives it now.
    quilbase::clsDateTime local;
    // The ordinary writers take a date text of whatever length, but ReadHeader accepts only one of
    // 8 bytes.
    local.SetNow();
    Pack_int(kHeaderCode);
    Pack_datetime(local);
}

// Checks the form of the header and passes over the sender's time without decoding it. On return
// position_ is at the first item of the body, which in a request is the command.
void clsTcpPacket::ReadHeader() {
    if (UnPack_int() != kHeaderCode) Fail();
    CheckCode(kTagDateTime);
    CheckCode(kTagString);
    if (UnPack_int() != 8 || Remaining() < 8) Fail();
    Skip(8);
}

// Walks the header with a position of its own, so position_ stays where it was, and answers -1
// where ReadHeader would throw. A command sent as -1 cannot be told from a packet that is no
// request.
int clsTcpPacket::RequestCommand() const {
    int pos = 0;
    const auto tag = [&](char expected) {
        // Moves on by one byte even when the tag is wrong; that does no harm, since a failed check
        // ends the walk.
        return pos >= 0 && pos < Length() && c_str()[pos++] == expected;
    };
    // As ReadHeader and UnPack_int read them: a 32-bit varint, whole.
    const auto integer = [&](int& value) {
        std::uint64_t read = 0;
        if (!tag(kTagInt) || !ReadVarintOfWidth(*this, pos, 32, read)) return false;
        value = static_cast<int>(static_cast<std::uint32_t>(read));
        return true;
    };
    int value = 0;
    // The tests run left to right and each moves pos, so their order is the wire order. With a
    // 14-byte header, the command's tag is found at index 14.
    if (!integer(value) || value != kHeaderCode || !tag(kTagDateTime) || !tag(kTagString) ||
        !integer(value) || value != 8 || Length() - pos < 8)
        return -1;
    pos += 8;
    return integer(value) ? value : -1;
}

bool clsTcpPacket::WriteToLog(quilbase::clsFile& file) {
    // A copy is cut, never the packet itself, which may still have to be sent or read.
    clsString logged(*this);
    const int saved = position_;
    try {
        Rewind();
        ReadHeader();
        // position_ is now just behind the command, so the cut keeps the header and command and
        // drops the credentials that follow.
        if (UnPack_int() == kLoginCommand) logged.Truncate(position_);
    } catch (const std::exception&) {
        // Not a request: the bytes are recorded as they are.
    }
    // Reached whether or not the reading threw, so logging does not disturb a reader part-way
    // through the packet.
    position_ = saved;
    if (!file.WriteNumber(1) || !file.WriteNextNumber()) return false;
    // The record is 1, the next number, the bytes and 2. A failure while the bytes are written
    // shows in IsOk, and then the closing 2 is not written.
    logged.WriteTo(file, true);
    return file.IsOk() && file.WriteNumber(2);
}

// --- Writers -------------------------------------------------------------------------

void clsTcpPacket::PackTag(char tag) {
    *this += tag;
}

void clsTcpPacket::Pack_byte(char value) {
    PackTag(kTagByte);
    *this += value;
}

// A negative number goes as its 32-bit pattern: -1 becomes 0xFFFFFFFF and takes five varint bytes
// after the tag, where 5 takes one. UnPack_int casts it back.
void clsTcpPacket::Pack_int(int value) {
    PackTag(kTagInt);
    AppendVarUInt32(static_cast<std::uint32_t>(value));
}

void clsTcpPacket::Pack_uint(unsigned int value) {
    PackTag(kTagUInt);
    AppendVarUInt32(value);
}

void clsTcpPacket::Pack_int64(std::int64_t value) {
    PackTag(kTagInt64);
    AppendVarUInt64(static_cast<std::uint64_t>(value));
}

// The number travels as decimal text inside a string item, so the wire does not depend on either
// machine's layout of a double.
void clsTcpPacket::Pack_double(double value) {
    PackTag(kTagDouble);
    clsString text;
    text.SetDouble(value);
    Pack_string(text);
}

// The tag alone is the value and no body follows, so a flag takes one byte.
void clsTcpPacket::Pack_bool(bool value) {
    PackTag(value ? kTagTrue : kTagFalse);
}

// The parts keep their own tags inside the currency's, so this is three tags and two numbers;
// UnPack_currency reads them with the plain readers.
void clsTcpPacket::Pack_currency(const quilbase::clsCurrency& value) {
    PackTag(kTagCurrency);
    Pack_int64(value.Mantissa());
    Pack_int(value.Decimals());
}

void clsTcpPacket::Pack_enum(int value) {
    PackTag(kTagEnum);
    Pack_int(value);
}

void clsTcpPacket::Pack_datetime(const quilbase::clsDateTime& value) {
    PackTag(kTagDateTime);
    Pack_string(value.PackedText());
}

// The length counts bytes and comes first, so a text may hold any byte, zero included. "ab" is
// written as 04 02 02 61 62.
void clsTcpPacket::Pack_string(const clsString& value) {
    PackTag(kTagString);
    Pack_int(value.Length());
    if (value.Length() > 0) Append(value.c_str(), value.Length());
}

int clsTcpPacket::Pack_strings(const quilbase::clsStrings& value) {
    PackTag(kTagStrings);
    const int count = value.Count();
    Pack_int(count);
    for (int i = 0; i < count; ++i) {
        Pack_string(value.KeyAt(i));
        Pack_string(value.ValueAt(i));
    }
    return count;
}

int clsTcpPacket::Pack_cstrings(const quilbase::clsCStrings& value) {
    PackTag(kTagCStrings);
    const int count = value.Count();
    Pack_int(count);
    for (int i = 0; i < count; ++i)
        Pack_string(value.ValueAt(i));
    return count;
}

void clsTcpPacket::Pack_master(const zorvan::clsMaster& value) {
    PackTag(kTagMaster);
    Pack_int(value.GetMasterHandle());
    Pack_string(value.GetMasterField());
    Pack_string(value.GetDetailField());
}

// Tag 10 body, in this order:
//
//   | #  | member                              | form                    |
//   |----|-------------------------------------|-------------------------|
//   | 1  | row count                           | int                     |
//   | 2  | folder                              | int                     |
//   | 3  | auto-increment column (-1: none)    | int                     |
//   | 4  | auto-increment counter              | int                     |
//   | 5  | damaged mark                        | int                     |
//   | 6  | table name                          | text                    |
//   | 7  | field names                         | text, "," joined        |
//   | 8  | extra fields                        | text, "," joined        |
//   | 9  | type letters                        | text                    |
//   | 10 | default order                       | text                    |
//   | 11 | key fields                          | text                    |
//   | 12 | filter                              | text                    |
//   | 13 | filter on                           | int                     |
//   | 14 | widths                              | int count, int each     |
//   | 15 | remove deleted                      | flag                    |
//   | 16 | ODBC database                       | text                    |
//   | 17 | ODBC statement                      | flag                    |
//   | 18 | linked fields                       | text, "," joined pairs  |
//   | 19 | extra text                          | text                    |
//   | 20 | formulas                            | text, CR joined pairs   |
void clsTcpPacket::Pack_tableinfo(const zorvan::clsTableInfo& value) {
    PackTag(kTagTableInfo);
    Pack_int(value.GetRowCount());
    Pack_int(value.GetFolder());
    Pack_int(value.GetAutoIncColumn());
    Pack_int(value.GetAutoIncCounter());
    // This mark and the filter's go as an int of 1 or 0, while the two later flags use Pack_bool.
    // The reader expects exactly this mix, so changing one form here breaks every read after it.
    Pack_int(value.IsDamaged() ? 1 : 0);
    Pack_string(value.GetName());
    Pack_string(value.GetFieldsText());
    Pack_string(value.GetExtraFieldsText());
    Pack_string(value.GetTypeLetters());
    Pack_string(value.GetDefaultOrder());
    Pack_string(value.GetKeyFields());
    Pack_string(value.GetFilter());
    Pack_int(value.GetFilterOn() ? 1 : 0);
    const std::vector<int>& widths = value.GetWidths();
    // The widths have no list tag, only a count and the ints, so Pack_cints cannot replace this
    // loop unless the reader changes too.
    Pack_int(static_cast<int>(widths.size()));
    for (const int width : widths)
        Pack_int(width);
    Pack_bool(value.GetRemoveDeleted());
    Pack_string(value.GetOdbcDatabase());
    Pack_bool(value.GetOdbcStatement());
    Pack_string(value.GetLinkedFieldsText());
    Pack_string(value.GetExtraText());
    Pack_string(value.GetFormulasText());
}

int clsTcpPacket::Pack_integers(const quilbase::clsIntegers& value) {
    PackTag(kTagIntegers);
    const int count = value.Count();
    Pack_int(count);
    for (int i = 0; i < count; ++i) {
        Pack_string(value.KeyAt(i));
        Pack_int(value.ValueAt(i));
    }
    return count;
}

void clsTcpPacket::Pack_cints(const quilbase::clsCInts& value) {
    PackTag(kTagCInts);
    Pack_int(value.Count());
    for (int i = 0; i < value.Count(); ++i)
        Pack_int(value.ValueAt(i));
}

int clsTcpPacket::Pack_records(const clsRecordList& value) {
    PackTag(kTagRecords);
    const int count = value.Count();
    Pack_int(count);
    static const quilbase::clsStrings kEmpty;
    for (int i = 0; i < count; ++i) {
        const quilbase::clsStrings* record = value.GetValue(i);
        // A missing record is written as an empty one, so that the number of records still matches
        // the count already sent.
        Pack_strings(record ? *record : kEmpty);
    }
    return count;
}

// --- Readers -----------------------------------------------------------------------

void clsTcpPacket::Fail() {
    // The readers count on this not returning: what follows a check, such as the read in
    // UnPack_byte, takes it as passed.
    quilbase::ThrowError(kCheckCodeFailed);
}

void clsTcpPacket::Skip(std::int64_t n) {
    // The sum is made in 64 bits and cut to the length, so a large n can neither overflow nor move
    // position_ past the end.
    position_ = static_cast<int>(std::min<std::int64_t>(position_ + n, Length()));
}

char clsTcpPacket::ReadByte() {
    // The end of the packet gives 0 without moving, the same as a real zero byte. A caller that
    // must tell them apart looks at Remaining first, as UnPack_byte does.
    if (position_ < 0 || position_ >= Length()) return 0;
    return (*this)[position_++];
}

bool clsTcpPacket::CheckCode(char expected) {
    if (ReadByte() != expected) Fail();
    return true;
}

std::uint64_t clsTcpPacket::ReadVarint(int bits) {
    // A number the end of the packet cuts off is no number, nor one wider
    // than its kind.
    std::uint64_t value = 0;
    if (!ReadVarintOfWidth(*this, position_, bits, value)) Fail();
    return value;
}

// Refuses a count the remaining bytes cannot hold before a loop starts on it. With 11 bytes left
// and pairs of at least 6, a count of 1 passes and 2 fails, as 12 is more than 11. The product is
// made in 64 bits because a large count times 6 would overflow an int. Passing is no promise that
// the items are whole; each is still checked as it is read.
int clsTcpPacket::ReadCount(int minItemBytes) {
    const int count = UnPack_int();
    if (count < 0 || static_cast<std::int64_t>(count) * minItemBytes > Remaining()) Fail();
    return count;
}

char clsTcpPacket::UnPack_byte() {
    CheckCode(kTagByte);
    if (Remaining() < 1) Fail();
    return ReadByte();
}

void clsTcpPacket::UnPack_byte(char& value) {
    value = UnPack_byte();
}

int clsTcpPacket::UnPack_int() {
    CheckCode(kTagInt);
    return static_cast<int>(static_cast<std::uint32_t>(ReadVarint(32)));
}

void clsTcpPacket::UnPack_int(int& value) {
    value = UnPack_int();
}

std::int64_t clsTcpPacket::UnPack_int64() {
    CheckCode(kTagInt64);
    return static_cast<std::int64_t>(ReadVarint(64));
}

void clsTcpPacket::UnPack_int64(std::int64_t& value) {
    value = UnPack_int64();
}

double clsTcpPacket::UnPack_double() {
    CheckCode(kTagDouble);
    clsString text;
    UnPack_string(text);
    // The text Pack_double writes, whole: "12abc" or "1e999" is no number.
    double value = 0;
    const char* end = text.c_str() + text.Length();
    const auto read = std::from_chars(text.c_str(), end, value);
    // For "12abc" the parse stops at the "a" without an error, so only the end pointer refuses it;
    // "1e999" is read to its end but reported as out of range.
    if (text.IsEmpty() || read.ec != std::errc{} || read.ptr != end) Fail();
    return value;
}

void clsTcpPacket::UnPack_double(double& value) {
    value = UnPack_double();
}

void clsTcpPacket::UnPack_uint(unsigned int& value) {
    CheckCode(kTagUInt);
    value = static_cast<std::uint32_t>(ReadVarint(32));
}

void clsTcpPacket::UnPack_bool(bool& value) {
    const char tag = ReadByte();
    // Set before the tag is checked, so on a wrong tag the caller's variable is false when the
    // error is thrown.
    value = tag == kTagTrue;
    if (tag != kTagTrue && tag != kTagFalse) quilbase::ThrowError(kBoolFailed);
}

void clsTcpPacket::UnPack_currency(quilbase::clsCurrency& value) {
    CheckCode(kTagCurrency);
    // Read in separate statements because the order in which a call's arguments are evaluated is
    // not fixed, and the mantissa comes first on the wire.
    const std::int64_t mantissa = UnPack_int64();
    const int decimals = UnPack_int();
    value = quilbase::clsCurrency::FromMantissa(mantissa, decimals);
}

void clsTcpPacket::UnPack_enum(int& value) {
    CheckCode(kTagEnum);
    value = UnPack_int();
}

void clsTcpPacket::UnPack_datetime(quilbase::clsDateTime& value) {
    CheckCode(kTagDateTime);
    clsString packed;
    UnPack_string(packed);
    // No date, or the 8 bytes of one.
    quilbase::clsDateTime read;
    // An empty text leaves the fresh date as it is, which stands for no date. The caller's value
    // is assigned only after this check, so a refused text does not change it.
    if (!packed.IsEmpty() && (packed.Length() != 8 || !read.SetPackedText(packed))) Fail();
    value = read;
}

void clsTcpPacket::UnPack_string(clsString& value) {
    CheckCode(kTagString);
    const int n = UnPack_int();
    // A text is whole or none: one the packet cuts short is never read as
    // the bytes there are.
    if (n < 0 || n > Remaining()) Fail();
    if (n > 0)
        value.Assign(c_str() + position_, n);
    else
        value.Clear();
    Skip(n);
}

void clsTcpPacket::UnPack_master(zorvan::clsMaster& value) {
    CheckCode(kTagMaster);
    const int handle = UnPack_int();
    clsString master;
    clsString detail;
    UnPack_string(master);
    UnPack_string(detail);
    value = zorvan::clsMaster(handle, master, detail);
}

// Reads the whole body into locals before changing the table, so a packet that fails part-way
// leaves the caller's table info untouched.
void clsTcpPacket::UnPack_tableinfo(zorvan::clsTableInfo& value) {
    CheckCode(kTagTableInfo);
    const int rowCount = UnPack_int();
    const int folder = UnPack_int();
    const int autoIncColumn = UnPack_int();
    const int autoIncCounter = UnPack_int();
    const int damaged = UnPack_int();
    clsString name, fields, extraFields, letters, order, keys, filter;
    UnPack_string(name);
    UnPack_string(fields);
    UnPack_string(extraFields);
    UnPack_string(letters);
    UnPack_string(order);
    UnPack_string(keys);
    UnPack_string(filter);
    const int filterOn = UnPack_int();
    const int widthCount = ReadCount(kIntBytes);
    quilbase::clsCInts widths;
    for (int i = 0; i < widthCount; ++i)
        widths.AddValue(UnPack_int(), 1);
    bool removeDeleted = false;
    bool odbcStatement = false;
    clsString odbcDatabase, linked, extraText, formulas;
    UnPack_bool(removeDeleted);
    UnPack_string(odbcDatabase);
    UnPack_bool(odbcStatement);
    UnPack_string(linked);
    UnPack_string(extraText);
    UnPack_string(formulas);

    // The owner is not on the wire, so the table keeps the one it has.
    value.Set(value.GetOwner(), {.name = name.c_str(),
                                 .fields = fields.c_str(),
                                 .letters = letters.c_str(),
                                 .keyFields = keys.c_str(),
                                 .defaultOrder = order.c_str(),
                                 .filter = filter,
                                 .filterOn = filterOn != 0,
                                 .folder = folder,
                                 .autoIncColumn = autoIncColumn,
                                 .autoIncCounter = autoIncCounter,
                                 .removeDeleted = removeDeleted,
                                 .odbcDatabase = odbcDatabase,
                                 .odbcStatement = odbcStatement,
                                 .extraFields = extraFields.c_str(),
                                 .linkedFields = linked.c_str(),
                                 .extraText = extraText.c_str(),
                                 .formulas = formulas.c_str()});
    value.SetRowCount(rowCount);
    value.SetDamaged(damaged != 0);
    // Comes after Set, since the field count depends on the fields just set. The two counts may
    // differ: of three widths for two fields the third is dropped, and a field without a sent
    // width is left as Set made it.
    for (int i = 0; i < widths.Count() && i < value.GetFieldCount(); ++i)
        value.SetWidth(i, widths.ValueAt(i));
}

int clsTcpPacket::UnPack_strings(quilbase::clsStrings& value) {
    CheckCode(kTagStrings);
    // The old content goes before the count is read, so a packet that fails from here on leaves
    // the list empty or partly filled. The result is the count the packet gave, not the list's
    // size afterwards.
    value.Clear(true);
    const int count = ReadCount(kPairBytes);
    for (int i = 0; i < count; ++i) {
        clsString key;
        clsString text;
        UnPack_string(key);
        UnPack_string(text);
        value.Put(key, text, false, false);
    }
    return count;
}

int clsTcpPacket::UnPack_cstrings(quilbase::clsCStrings& value) {
    CheckCode(kTagCStrings);
    value.Clear({.deleteItems = true});
    const int count = ReadCount(kTextBytes);
    for (int i = 0; i < count; ++i) {
        clsString line;
        UnPack_string(line);
        value.AddValue(line, 1);
    }
    return count;
}

int clsTcpPacket::UnPack_records(clsRecordList& value) {
    CheckCode(kTagRecords);
    // The records made below are handed over as raw pointers, so a list that does not own its
    // items would leave them with nobody to free them. Checked before Clear, so a refused list
    // keeps its content.
    if (!value.Owns()) Fail();
    value.Clear(true);
    const int count = ReadCount(kRecordBytes);
    for (int i = 0; i < count; ++i) {
        auto record = std::make_unique<quilbase::clsStrings>();
        UnPack_strings(*record);
        // Ownership passes only once the list has taken the record; when Add answers with a
        // negative index, the unique_ptr still frees it.
        if (value.Add(record.get()) >= 0) record.release();
    }
    return count;
}

// Unlike UnPack_strings this does not clear the list first: the pairs are put into what it already
// holds, so a caller who wants only the packet's pairs must pass an empty one.
int clsTcpPacket::UnPack_integers(quilbase::clsIntegers& value) {
    CheckCode(kTagIntegers);
    const int count = ReadCount(kKeyedIntBytes);
    for (int i = 0; i < count; ++i) {
        clsString key;
        UnPack_string(key);
        value.Put(key, UnPack_int());
    }
    return count;
}

// Appends to the values already there, as UnPack_integers does without clearing. Only the ints are
// on the wire; the 1 stored with each is set here.
int clsTcpPacket::UnPack_cints(quilbase::clsCInts& value) {
    CheckCode(kTagCInts);
    const int count = ReadCount(kIntBytes);
    for (int i = 0; i < count; ++i)
        value.AddValue(UnPack_int(), 1);
    return count;
}

} // namespace qsockets

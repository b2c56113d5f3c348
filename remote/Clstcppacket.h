// Clstcppacket: clsTcpPacket, the tagged value stream of the remote archive.
//
// A packet is a clsString of values, each one tag byte and a body, written at
// the end and read back in the same order from a read position. Every request,
// reply and notification of the remote archive is one packet; the socket
// layer (Clssocket) carries it as one compressed frame.
//
// Header, written by Reset (so by the constructor too): 14 bytes
//
//   | offset | bytes   | meaning                                   |
//   |--------|---------|-------------------------------------------|
//   | 0      | 02 61   | int 97                                    |
//   | 2      | 13      | tag 19, date-time                         |
//   | 3      | 04 02 08| its text: tag 4, length as tag-2 int 8    |
//   | 6      | 8 bytes | the packed local time of the Reset        |
//
// Values (every integer of a body is a varint: 7-bit groups, low first):
//
//   | tag | value              | body after the tag                        |
//   |-----|--------------------|-------------------------------------------|
//   | 1   | char               | one raw byte                              |
//   | 2   | int                | varint of the 32-bit pattern (1..5 bytes) |
//   | 3   | unsigned int       | as tag 2                                  |
//   | 4   | text               | tag-2 length, then the raw bytes          |
//   | 7   | clsStrings         | tag-2 count, per entry key and value (4)  |
//   | 8   | clsCStrings        | tag-2 count, each line (4)                |
//   | 9   | clsMaster          | handle (2), master field (4), detail (4)  |
//   | 10  | clsTableInfo       | see Pack_tableinfo                        |
//   | 11  | clsIntegers        | tag-2 count, per entry key (4), int (2)   |
//   | 12  | clsCInts           | tag-2 count, each int (2)                 |
//   | 14  | false              | nothing                                   |
//   | 15  | true               | nothing                                   |
//   | 16  | clsCurrency        | mantissa (21), decimals (2)               |
//   | 17  | enumeration        | a tag-2 value                             |
//   | 18  | double             | text (4) of SetDouble(value, -1)          |
//   | 19  | clsDateTime        | text (4) of the 8 packed bytes, or empty  |
//   | 20  | list of clsStrings | tag-2 count, each record as a tag-7 value |
//   | 21  | 64-bit int         | varint of the 64-bit pattern (1..10)      |
//
// Invariants:
//   1. Writers append at the end and never move the read position; readers
//      start at the read position and leave it after what they consumed.
//   2. A reader that meets a tag other than its own raises "clsTcpPacket::
//      CheckCode failed!" (a flag reader "UnPack_bool failed!"); the position
//      then stands after the offending byte and values read before stay in
//      their targets. Reading at or past the end meets tag 0.
//   3. Bytes from outside never make a reader allocate beyond them, and a
//      value is whole or none: a negative text length, a text longer than
//      what remains, a number or a byte the end cuts off, a number written
//      wider than its kind holds (a 32-bit one past 2^32 - 1, a 64-bit one
//      past 2^64 - 1: its high part would be dropped), a double whose text
//      is not a number, a date whose packed bytes are not one, or a list
//      count that the remaining bytes cannot hold raises the CheckCode
//      failure before anything is added (a value inside a composite one
//      likewise).
//   4. The read position stays within 0 .. Length().
//   5. The user id never travels: Reset, Rewind and SetData keep it.
//
// A packet has no lock: one thread owns it at a time.
#pragma once

#include "QuilBase/Clscollection.h"
#include "QuilBase/Clsstring.h"

#include <cstdint>

namespace quilbase {
class clsCInts;
class clsCStrings;
class clsCurrency;
class clsDateTime;
class clsFile;
class clsIntegers;
class clsStrings;
} // namespace quilbase

namespace zorvan {
class clsMaster;
class clsTableInfo;
} // namespace zorvan

namespace qsockets {

// The records of Pack_records and UnPack_records; the keys do not travel.
using clsRecordList = quilbase::clsCollection<quilbase::clsStrings, quilbase::clsString>;

class clsTcpPacket : public quilbase::clsString {
public:
    enum Tag : char {
        kTagByte = 1,
        kTagInt = 2,
        kTagUInt = 3,
        kTagString = 4,
        kTagStrings = 7,
        kTagCStrings = 8,
        kTagMaster = 9,
        kTagTableInfo = 10,
        kTagIntegers = 11,
        kTagCInts = 12,
        kTagFalse = 14,
        kTagTrue = 15,
        kTagCurrency = 16,
        kTagEnum = 17,
        kTagDouble = 18,
        kTagDateTime = 19,
        kTagRecords = 20,
        kTagInt64 = 21,
    };
    static constexpr int kReserve = 1024 * 1024;
    static constexpr int kKeptCapacity = 4 * kReserve;
    static constexpr int kHeaderLength = 14;
    static constexpr int kHeaderCode = 97;

    // Reserves kReserve bytes and writes the header.
    clsTcpPacket();
    clsTcpPacket(const clsTcpPacket&) = delete;
    clsTcpPacket& operator=(const clsTcpPacket&) = delete;

    // Virtual operations after those of clsString, in slot order.
    ~clsTcpPacket() override;
    // Frees the buffer and rewinds.
    virtual void Release();
    // The bytes become a copy of data, rewound.
    virtual void SetData(const quilbase::clsString& data);

    int Position() const { return position_; }
    int UserId() const { return userId_; }
    void SetUserId(int id) { userId_ = id; }
    // The archive's load the session of UserId was opened on: a load drops
    // every session, and the next ones are numbered from the start again.
    std::uint64_t SessionLoad() const { return sessionLoad_; }
    void SetSessionLoad(std::uint64_t load) { sessionLoad_ = load; }
    int Remaining() const { return Length() - position_; }

    // --- Packet operations -------------------------------------------------
    // Empties the packet and writes the header with the current local time;
    // gives back a buffer grown large first.
    void Reset();
    // Frees the buffer when a large request or reply grew it past
    // kKeptCapacity, so that a connection does not keep it for its life.
    void GiveBack();
    void Rewind() { position_ = 0; }
    // Reads the header at the read position (int 97, then a date-time of 8
    // bytes); the CheckCode failure when it is not there.
    void ReadHeader();
    // The command of a request: the int after the header, read from the
    // start; -1 when the bytes hold no header and int there. The read
    // position stays where it is, and nothing is raised.
    int RequestCommand() const;
    // One traffic-log record: WriteNumber(1), WriteNextNumber, the bytes with
    // their length, WriteNumber(2); false at the first write that fails. A
    // login request is recorded as its header and command number only, so
    // no credentials reach the log.
    bool WriteToLog(quilbase::clsFile& file);

    // --- Writers -------------------------------------------------------------
    void PackTag(char tag);
    void Pack_byte(char value);
    void Pack_int(int value);
    void Pack_uint(unsigned int value);
    void Pack_int64(std::int64_t value);
    void Pack_double(double value);
    void Pack_bool(bool value);
    void Pack_currency(const quilbase::clsCurrency& value);
    void Pack_enum(int value);
    void Pack_datetime(const quilbase::clsDateTime& value);
    void Pack_string(const quilbase::clsString& value);
    int Pack_strings(const quilbase::clsStrings& value);
    int Pack_cstrings(const quilbase::clsCStrings& value);
    void Pack_master(const zorvan::clsMaster& value);
    void Pack_tableinfo(const zorvan::clsTableInfo& value);
    int Pack_integers(const quilbase::clsIntegers& value);
    void Pack_cints(const quilbase::clsCInts& value);
    int Pack_records(const clsRecordList& value);

    // --- Readers -------------------------------------------------------------
    // The byte at the read position, which moves on; 0 at or past the end.
    char ReadByte();
    bool CheckCode(char expected);

    char UnPack_byte();
    void UnPack_byte(char& value);
    int UnPack_int();
    void UnPack_int(int& value);
    std::int64_t UnPack_int64();
    void UnPack_int64(std::int64_t& value);
    double UnPack_double();
    void UnPack_double(double& value);
    void UnPack_uint(unsigned int& value);
    void UnPack_bool(bool& value);
    void UnPack_currency(quilbase::clsCurrency& value);
    void UnPack_enum(int& value);
    void UnPack_datetime(quilbase::clsDateTime& value);
    void UnPack_string(quilbase::clsString& value);
    void UnPack_master(zorvan::clsMaster& value);
    // Widths are applied to the definition's columns in order; widths beyond
    // its fields are read and dropped (a definition keeps one per field).
    void UnPack_tableinfo(zorvan::clsTableInfo& value);
    // Clears the list first.
    int UnPack_strings(quilbase::clsStrings& value);
    // Clears the list first.
    int UnPack_cstrings(quilbase::clsCStrings& value);
    // Clears the list first; each record is a new clsStrings that the list
    // owns (a list that does not own its values is refused with the CheckCode
    // failure before anything is read).
    int UnPack_records(clsRecordList& value);
    // Append to what the list holds.
    int UnPack_integers(quilbase::clsIntegers& value);
    int UnPack_cints(quilbase::clsCInts& value);

private:
    [[noreturn]] static void Fail();
    // The varint at the read position, of a kind of bits (32 or 64) wide.
    std::uint64_t ReadVarint(int bits);
    // A tag-2 count whose items take at least minItemBytes each.
    int ReadCount(int minItemBytes);
    // Moves the read position by n, clipped at the end.
    void Skip(std::int64_t n);

    int position_ = 0;
    int userId_ = 0;
    std::uint64_t sessionLoad_ = 0;
};

} // namespace qsockets

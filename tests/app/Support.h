// Support: an application object over an archive component of its own in a
// temporary folder, and the text form of an archive's schema that the golden
// file holds.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "app/Clsnimbra.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "table/Clstableinfo.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace apptest {

// The tables of folder 2, in their order of creation (object ids grow), one
// block each: key, index, folder, auto-number (column and counter), every
// field with its letter and width, and the linked-field text.
inline std::string SchemaText(TZorvanArchive& archive) {
    quilbase::clsStrings names;
    archive.ListTables(names, zorvan::clsArchivio::kUserFolder);
    std::vector<std::pair<int, quilbase::clsString>> tables;
    for (int i = 0; i < names.Count(); ++i)
        tables.emplace_back(archive.GetTableId(names.ValueAt(i)), names.ValueAt(i));
    std::sort(tables.begin(), tables.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (const auto& [id, name] : tables) {
        zorvan::clsTableInfo info;
        if (!archive.GetTableInfo(name, info)) continue;
        text += "table " + info.GetName().ToStd() + "\n";
        text += "  key " + info.GetKeyFields().ToStd() + "\n";
        text += "  index " + info.GetDefaultOrder().ToStd() + "\n";
        text += "  folder " + std::to_string(info.GetFolder()) + "\n";
        text += "  autonumber column " + std::to_string(info.GetAutoIncColumn()) + " counter " +
                std::to_string(info.GetAutoIncCounter()) + "\n";
        for (int f = 0; f < info.GetFieldCount(); ++f)
            text += "  field " + info.GetFieldName(f).ToStd() + " " +
                    info.GetTypeLetters().ToStd().substr(f, 1) + " " +
                    std::to_string(info.GetWidth(f)) + "\n";
        text += "  linked " + info.GetLinkedFieldsText().ToStd() + "\n";
    }
    return text;
}

// The same text with its table blocks in name order: a loaded archive
// numbers its tables afresh, so only a new one keeps the order of creation.
inline std::string ByName(const std::string& schema) {
    std::vector<std::string> blocks;
    for (std::size_t at = 0; at < schema.size();) {
        std::size_t next = schema.find("\ntable ", at);
        next = next == std::string::npos ? schema.size() : next + 1;
        blocks.push_back(schema.substr(at, next - at));
        at = next;
    }
    std::sort(blocks.begin(), blocks.end());
    std::string text;
    for (const std::string& block : blocks)
        text += block;
    return text;
}

// The field names of a table, comma-separated; empty when it is missing.
inline std::string FieldsOf(TZorvanArchive& archive, const char* table) {
    zorvan::clsTableInfo info;
    if (!archive.GetTableInfo(table, info)) return "";
    return info.GetFieldsText().ToStd();
}

// A component that keeps the fields AddField accepted and every statement
// it executed, and can be made to fail at one field: raising (failAt) or
// refusing it, as an archive answers a field it cannot add (refuseAt).
class RecordingArchive : public TZorvanArchive {
public:
    using TZorvanArchive::TZorvanArchive;
    int AddField(const quilbase::clsString& table, const quilbase::clsString& name, const char type,
                 const quilbase::clsString& value) override {
        if (!failAt.empty() && name.ToStd() == failAt) throw std::runtime_error("step failed");
        if (!refuseAt.empty() && name.ToStd() == refuseAt) return -1;
        const int column = TZorvanArchive::AddField(table, name, type, value);
        if (column >= 0) added.push_back(table.ToStd() + "." + name.ToStd());
        return column;
    }
    int SqlExecute(const quilbase::clsString& sql) override {
        executed.push_back(sql.ToStd());
        return TZorvanArchive::SqlExecute(sql);
    }
    std::vector<std::string> added;
    std::vector<std::string> executed;
    std::string failAt;
    std::string refuseAt;
};

// The application object of one test (Applicazione stays the global frame)
// on a recording component, with a temporary folder.
class AppArchive : public ::testing::Test {
protected:
    AppArchive() {
        archive.SetName("Archivio");
        nimbra.SetArchive(&archive);
    }

    std::string File(const char* name) const { return dir.File(name); }
    // A new archive through the frame, opened as the main window opens it.
    void NewAndOpen(const std::string& path) {
        ASSERT_TRUE(nimbra.NewArchive(path.c_str()));
        nimbra.OpenArchive(path.c_str());
    }

    testsupport::TempDir dir;
    RecordingArchive archive{nullptr};
    clsNimbra nimbra;
};

} // namespace apptest

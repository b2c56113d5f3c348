// Clsscriptquery: the named queries of a script and the script runner.
//
// The runner takes the lines in order; loop statements record their line as
// the label of a query, and next and seek jump back to it. Words are cut at
// single blanks (two blanks give an empty word, quotes protect nothing); a
// line whose first word is no keyword is a comment. Blanks, tabs, CR and LF
// are trimmed from both ends of a line, so lines cut from a CR LF text run as
// the ones of an LF text do.
#include "query/Clsscriptquery.h"

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Archivescope.h"
#include "archive/Clsarchivio.h"
#include "expr/Clsoperando.h"
#include "expr/Clsparser.h"
#include "query/Archiveof.h"
#include "query/Sqlstatements.h"
#include "table/Clsrowset.h"

#include <memory>
#include <utility>
#include <vector>

using quilbase::clsString;
using quilbase::clsStrings;

namespace zorvan {

clsScriptQuery::clsScriptQuery(clsArchivio* archive, const clsString& select, bool withWriter)
    : archive_(archive) {
    // A script reads through its queries and writes through their rows:
    // a statement that changes data is never run here.
    if (!archive_ || !IsSelect(select)) return;
    // The reader is closed again when the writer cannot be opened.
    clsQueryHandle reader(*archive_, select, QueryRows::All);
    if (withWriter) writer_ = archive_->SqlQuery(select, QueryRows::All);
    reader_ = reader.Release();
}

clsScriptQuery::~clsScriptQuery() {
    if (!archive_) return;
    archive_->SqlClose(reader_);
    archive_->SqlClose(writer_);
}

namespace {

bool IsEdge(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// Tabs as blanks; blanks, CR and LF gone from both ends.
clsString CleanLine(const clsString& raw) {
    clsString line = quilbase::Replace(raw, "\t", " ");
    int begin = 0;
    int end = line.Length();
    while (begin < end && IsEdge(line[begin]))
        ++begin;
    while (end > begin && IsEdge(line[end - 1]))
        --end;
    return quilbase::SubString(line, begin, end - begin);
}

// One line cut into words: Next gives the next word, Rest the untrimmed text
// from the current position (empty at the end).
class Words {
public:
    explicit Words(const clsString& line) : line_(line) {}
    clsString Next() { return pos_ < 0 ? clsString() : quilbase::GetToken(line_, ' ', pos_); }
    clsString Rest() const { return pos_ < 0 ? clsString() : quilbase::Rest(line_, pos_); }

private:
    const clsString& line_;
    int pos_ = 0;
};

bool Is(const clsString& word, const char* keyword) {
    return word.Compare(keyword, false) == 0;
}

// The run's named queries and loop labels.
class ScriptRun {
public:
    ScriptRun(clsParser& parser, clsStrings& output)
        : parser_(parser), archive_(ArchiveOf(parser.GetArchive())), output_(output) {}

    int Run(const clsStrings& lines);

private:
    struct Named {
        clsString name;
        std::unique_ptr<clsScriptQuery> query;
    };
    struct Label {
        clsString name;
        int line;
    };

    clsScriptQuery* Find(const clsString& name) const {
        for (const Named& q : queries_)
            if (q.name.Compare(name, false) == 0) return q.query.get();
        return nullptr;
    }
    int LabelOf(const clsString& name) const {
        for (const Label& l : labels_)
            if (l.name.Compare(name, false) == 0) return l.line;
        return 0;
    }
    void SetLabel(const clsString& name, int line) {
        for (Label& l : labels_)
            if (l.name.Compare(name, false) == 0) {
                l.line = line;
                return;
            }
        labels_.push_back({name, line});
    }
    // The formula's text on a level of its own; empty when it fails.
    clsString Evaluate(const clsString& formula) {
        clsString result;
        lastCode_ = parser_.Solve(formula, result, false, true);
        if (lastCode_ != 0) result.Truncate(0);
        return result;
    }

    void Query(Words& words);
    void Close(const clsString& name);
    void Loop(Words& words, int line);
    // The line to go on with after a next or seek.
    int Step(Words& words, bool seek, int line);
    void Copy(const clsString& name, int mode);
    void Set(const clsString& rest);

    clsParser& parser_;
    clsArchivio* archive_;
    clsStrings& output_;
    std::vector<Named> queries_;
    std::vector<Label> labels_;
    int lastCode_ = 0;
};

void ScriptRun::Query(Words& words) {
    const clsString name = words.Next();
    const clsString as = words.Next();
    const clsString rest = words.Rest();
    if (name.IsEmpty() || !Is(as, "as")) return;
    clsString select;
    lastCode_ = parser_.Solve(rest, select, false, false);
    if (lastCode_ != 0 || select.IsEmpty()) return;
    queries_.push_back({name, std::make_unique<clsScriptQuery>(archive_, select, true)});
}

void ScriptRun::Close(const clsString& name) {
    for (auto it = queries_.begin(); it != queries_.end(); ++it)
        if (it->name.Compare(name, false) == 0) {
            queries_.erase(it);
            return;
        }
}

void ScriptRun::Loop(Words& words, int line) {
    words.Next(); // "on"
    const clsString name = words.Rest();
    const clsScriptQuery* q = Find(name);
    if (!q) return;
    archive_->SqlFirst(q->GetReader());
    archive_->SqlAddVariables(q->GetReader(), name);
    SetLabel(name, line);
}

int ScriptRun::Step(Words& words, bool seek, int line) {
    const clsString name = words.Next();
    if (name.IsEmpty()) return line;
    const clsString expr = words.Rest();
    const int label = LabelOf(name);
    const clsScriptQuery* q = Find(name);
    if (!q) return line;
    if (!expr.IsEmpty()) {
        const clsString row = Evaluate(expr);
        if (!row.IsEmpty()) {
            const int n = quilbase::Atol32(row.c_str());
            if (n >= 0) archive_->SqlSetCurrentRow(q->GetReader(), n);
        }
    }
    if (seek || archive_->SqlNext(q->GetReader()) >= 0) {
        archive_->SqlAddVariables(q->GetReader(), name);
        return label;
    }
    return line;
}

// Modes of Copy.
constexpr int kCopy = 0;
constexpr int kUpdate = 1;
constexpr int kNew = 2;

void ScriptRun::Copy(const clsString& name, int mode) {
    const clsScriptQuery* q = Find(name);
    if (!q || !q->HasBothHandles()) return;
    const int reader = q->GetReader();
    const int writer = q->GetWriter();
    const int row = archive_->SqlGetCurrentRow(reader);
    if (row < 0) return;
    if (mode == kUpdate) {
        archive_->SqlSetCurrentRow(writer, row);
        return;
    }
    clsRowSet* target = archive_->GetQueryRowSet(writer);
    archive_->SetModified();
    if (mode == kCopy) {
        archive_->SqlAddVariables(reader, name + "$");
        const int added = target->DuplicateRow(row, false);
        archive_->SqlSetCurrentRow(writer, added);
    } else {
        archive_->SqlAddVariables(writer, name + "$");
        target->NewRow(false);
    }
    archive_->SqlAddVariables(writer, name);
}

void ScriptRun::Set(const clsString& rest) {
    const int equal = rest.Find('=');
    if (equal < 0) return;
    clsString target = quilbase::Left(rest, equal);
    target.Trim();
    clsString expr = quilbase::Rest(rest, equal + 1);
    expr.Trim();
    const int point = target.Find('.');
    clsString q = point < 0 ? target : quilbase::Left(target, point);
    clsString field = point < 0 ? clsString() : quilbase::Rest(target, point + 1);
    q.Trim();
    field.Trim();
    if (q.IsEmpty()) return;
    const clsString value = Evaluate(expr);
    if (point < 0) {
        parser_.AddVariable2(q, clsOperando(value));
        output_.Put(q, value);
        return;
    }
    const clsScriptQuery* query = Find(q);
    if (!query || query->GetWriter() < 0 || archive_->SqlEof(query->GetWriter())) return;
    archive_->SqlSetTextFieldByName(query->GetWriter(), field, value);
    output_.Add(value);
}

int ScriptRun::Run(const clsStrings& lines) {
    if (!archive_) return 0;
    for (int i = 0; i < lines.Count(); ++i) {
        const clsString line = CleanLine(lines.ValueAt(i));
        if (line.IsEmpty()) continue;
        Words words(line);
        const clsString keyword = words.Next();
        if (Is(keyword, "query")) {
            Query(words);
        } else if (Is(keyword, "close")) {
            Close(words.Rest());
        } else if (Is(keyword, "loop")) {
            Loop(words, i);
        } else if (Is(keyword, "next") || Is(keyword, "seek")) {
            i = Step(words, Is(keyword, "seek"), i);
        } else if (Is(keyword, "copy")) {
            Copy(words.Rest(), kCopy);
        } else if (Is(keyword, "update")) {
            Copy(words.Rest(), kUpdate);
        } else if (Is(keyword, "new")) {
            Copy(words.Rest(), kNew);
        } else if (Is(keyword, "set")) {
            Set(words.Rest());
        } else if (Is(keyword, "print")) {
            output_.Add(Evaluate(words.Rest()));
        } else if (Is(keyword, "printl")) {
            const clsString value = Evaluate(words.Rest());
            const int last = output_.Count() - 1;
            if (last < 0)
                output_.Add(value);
            else
                output_.SetValueAt(last, output_.ValueAt(last) + value);
        }
    }
    queries_.clear();
    return lastCode_;
}

} // namespace

int ExecuteScript(clsParser& parser, const clsStrings& lines, clsStrings& output) {
    ScriptRun run(parser, output);
    return run.Run(lines);
}

int SetConstantsFromTable(clsParser& parser, const clsString& table) {
    clsArchivio* archive = ArchiveOf(parser.GetArchive());
    if (!archive) return 1;
    const clsQueryHandle query(*archive, "select * from " + table, QueryRows::All);
    const int handle = query.Get();
    if (handle < 0) return 1;
    for (archive->SqlFirst(handle); !archive->SqlEof(handle); archive->SqlNext(handle))
        parser.AddVariable(archive->SqlGetTextFieldByName(handle, "Nome") + "=" +
                           archive->SqlGetTextFieldByName(handle, "Valore"));
    return 1;
}

} // namespace zorvan

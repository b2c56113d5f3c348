// Zorvanmail: TZorvanArchive::StoreMail, the mail store.
//
// A mail is one row of ZSYSMAILS and one row of ZSYSMAILATT per attachment,
// whose content is a blob. The store is written only through operations of
// the archive interface (queries, new rows, typed setters, SetBlob), so a
// derived client that forwards them elsewhere stores mails there unchanged.
//
// Invariants:
//   1. The answer is the idMail of the new row, or 0 when no mail row was
//      made (not connected, no ZSYSMAILS, no new row, a field of it refused:
//      the row is taken back); then nothing is written, no blob either.
//   2. An attachment is stored only from a piece of the "|" list that names a
//      file with at least one byte; a blob whose ZSYSMAILATT row cannot be
//      made or written is deleted again, with that row.
//   3. Type holds 0 while the attachments are written and the call's type
//      only after the last of them, so a reader that sees a type other than 0
//      sees the whole mail; when that last write is refused the answer is 0
//      and the mail stays at 0, being written.
//   4. Both queries are closed on every way out.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Scopes.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "platform/vcl/core/Dates.h"
#include "utilities/core/Utilitiescomuni.h"

#include <utility>

using quilbase::clsString;

namespace {

// Stores one attachment of the mail id through the open ZSYSMAILATT query.
void StoreAttachment(TZorvanArchive& archive, int rows, int mail, const clsString& path,
                     int cryptCode) {
    clsString content;
    if (path.IsEmpty() || content.LoadFromFile(path) <= 0) return;
    const int blob = archive.SetBlob(0, content, path, cryptCode);
    if (blob == 0) return;
    const int row = archive.SqlNewDataRow(rows, false);
    if (row >= 0 && archive.SqlSetIntFieldByName(rows, "idMail", mail, kPlainField) == 0 &&
        archive.SqlSetIntFieldByName(rows, "idBlob", blob, kPlainField) == 0) {
        // The engine's ZSYSMAILATT has no such column (the setter then writes
        // nothing); the blob's own row keeps the code.
        quilbase::BestEffort(
            archive.SqlSetIntFieldByName(rows, "CryptCode", cryptCode, kPlainField));
        return;
    }
    // A blob no mail names would never be read.
    if (row >= 0) quilbase::AfterFailure(archive.SqlDeleteRow(rows, row));
    quilbase::AfterFailure(archive.DeleteBlob(blob));
}

} // namespace

int TZorvanArchive::StoreMail(const clsString& to, const clsString& cc, const clsString& ccn,
                              const clsString& subject, const clsString& text,
                              const clsString& attachments, const clsString& extra,
                              zorvan::archivio_mailtypes type, int cryptCode) {
    // Selects no row: a cursor to append to.
    TZorvanQueryHandle mail(*this, "select * from ZSYSMAILS where idMail=0");
    if (!mail.Valid()) return 0;
    const int h = mail.Get();
    const clsString date = ToCls(DateToText(Now(), false));
    const int row = SqlNewDataRow(h, false);
    if (row < 0) return 0;
    const int id = SqlGetIntFieldByName(h, "idMail", kPlainField);
    bool written = SqlSetIntFieldByName(h, "idUser", GetUserId(), kPlainField) == 0 &&
                   SqlSetIntFieldByName(h, "Type", 0, kPlainField) == 0;
    for (const auto& [field, value] : {std::pair<const char*, const clsString&>{"Date", date},
                                       {"To", to},
                                       {"CC", cc},
                                       {"CCN", ccn},
                                       {"Subject", subject},
                                       {"Text", text},
                                       {"Extra", extra}})
        written = written && SqlSetTextFieldByName(h, field, value, kPlainField) == 0;
    if (!written) {
        quilbase::AfterFailure(SqlDeleteRow(h, row));
        return 0;
    }

    {
        const TZorvanQueryHandle rows(*this,
                                      clsString("select * from ZSYSMAILATT where idMail=") + id);
        if (rows.Valid()) {
            // Every piece, the empty ones too; no quotes: a path may hold any
            // character but the separator.
            for (int pos = 0; pos >= 0;)
                StoreAttachment(*this, rows.Get(), id, quilbase::GetToken(attachments, '|', pos),
                                cryptCode);
        }
    }

    if (type != 0 && SqlSetIntFieldByName(h, "Type", type, kPlainField) != 0) return 0;
    return id;
}

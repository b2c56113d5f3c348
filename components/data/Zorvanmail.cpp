// Zorvanmail: TZorvanArchive::StoreMail, the mail store.
//
// A mail is one row of ZSYSMAILS and one row of ZSYSMAILATT per attachment,
// whose content is a blob. The store is written only through operations of
// the archive interface (queries, new rows, typed setters, SetBlob), so a
// derived client that forwards them elsewhere stores mails there unchanged.
//
// Invariants:
//   1. The answer is the idMail of the new row, or 0 when no mail row was
//      made (not connected, no ZSYSMAILS, no new row); then nothing is
//      written, no blob either.
//   2. An attachment is stored only from a piece of the "|" list that names a
//      file with at least one byte; a blob whose ZSYSMAILATT row cannot be
//      made is deleted again.
//   3. Type holds 0 while the attachments are written and the call's type
//      only after the last of them, so a reader that sees a type other than 0
//      sees the whole mail.
//   4. Both queries are closed on every way out.
#include "QuilBase/Clsstring.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "platform/vcl/core/Dates.h"
#include "utilities/core/Utilitiescomuni.h"

using quilbase::clsString;

namespace {

// Stores one attachment of the mail id through the open ZSYSMAILATT query.
void StoreAttachment(TZorvanArchive& archive, int rows, int mail, const clsString& path,
                     int cryptCode) {
    clsString content;
    if (path.IsEmpty() || content.LoadFromFile(path) <= 0) return;
    const int blob = archive.SetBlob(0, content, path, cryptCode);
    if (blob == 0) return;
    if (archive.SqlNewDataRow(rows, false) < 0) {
        archive.DeleteBlob(blob); // a blob no mail names would never be read
        return;
    }
    archive.SqlSetIntFieldByName(rows, "idMail", mail, kPlainField);
    archive.SqlSetIntFieldByName(rows, "idBlob", blob, kPlainField);
    // The engine's ZSYSMAILATT has no such column (the setter then writes
    // nothing); the blob's own row keeps the code.
    archive.SqlSetIntFieldByName(rows, "CryptCode", cryptCode, kPlainField);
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
    if (SqlNewDataRow(h, false) < 0) return 0;
    const int id = SqlGetIntFieldByName(h, "idMail", kPlainField);
    SqlSetIntFieldByName(h, "idUser", GetUserId(), kPlainField);
    SqlSetIntFieldByName(h, "Type", 0, kPlainField);
    SqlSetTextFieldByName(h, "Date", date, kPlainField);
    SqlSetTextFieldByName(h, "To", to, kPlainField);
    SqlSetTextFieldByName(h, "CC", cc, kPlainField);
    SqlSetTextFieldByName(h, "CCN", ccn, kPlainField);
    SqlSetTextFieldByName(h, "Subject", subject, kPlainField);
    SqlSetTextFieldByName(h, "Text", text, kPlainField);
    SqlSetTextFieldByName(h, "Extra", extra, kPlainField);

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

    if (type != 0) SqlSetIntFieldByName(h, "Type", type, kPlainField);
    return id;
}

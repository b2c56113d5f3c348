// Zorvanexcel: TZorvanExcel, which sends the rows of a data set to a
// spreadsheet program driven by automation ("Excel.Application").
//
// OleOpen starts the program and opens a workbook file in it; OleSendData
// puts the whole data set on the clipboard as text (TAB between the values
// of a row, LF after each row) and pastes it in one call on the active
// sheet's range "A1" to the last cell (column letters of the column count,
// then the row count). Before the paste the columns of text and char fields
// get the text format "@", one range for each run of them, so that a text
// that reads as a number (a postcode "00123") stays a text. OnSendRow sees
// each row before its values, OnSendColumn each value and may change it; the
// data set is never written.
//
// The values are the fields' texts: money (exact, from its mantissa), real
// numbers (the digits their type holds), integers and booleans reach the
// sheet as plain decimal numbers, which it keeps as numbers while they have
// at most 15 significant digits; dates keep their text.
//
// Invariants:
//   1. Every automation call passes the system default locale (0x800).
//   2. Automation failures never leave the component: OleOpen answers false
//      and keeps why in GetOleError;
//      OleSendData ends at the failing step, tells the user why in a warning
//      box (a workbook that cannot be written by its path and the reason)
//      and answers false.
//   3. The automation values belong to the last OleOpen: one that fails
//      keeps no workbook of an earlier one, so nothing is pasted into a
//      workbook that was not asked for.
//   4. ZorvanDataSet is cleared when the data set is destroyed.
//   5. The program is never told to close or quit; OleSave saves nothing.
#pragma once

#include "QuilBase/Clsstring.h"
#include "platform/ole/Comobj.h"
#include "platform/vcl/core/Classes.h"

#include <functional>

class TZorvanDataSet;

using TSendColumnEvent =
    std::function<void(TObject* Sender, int Row, int Column, quilbase::clsString& String)>;
using TSendRowEvent = std::function<void(TObject* Sender, int Row, int RowCount)>;

class TZorvanExcel : public TComponent {
public:
    explicit TZorvanExcel(TComponent* owner);
    ~TZorvanExcel() override;

    bool OleVisible() const { return FOleVisible; }
    void SetOleVisible(bool value) { FOleVisible = value; }
    bool GetOleConnected() const { return FOleConnected; }
    // Stores the data set when it differs; not owned.
    void SetZorvanDataSet(TZorvanDataSet* value);
    TZorvanDataSet* GetZorvanDataSet() const { return FZorvanDataSet; }

    // Starts the program and opens the file as a workbook; answers whether
    // every step succeeded (GetOleConnected).
    // Why the last OleOpen that failed did; kept until the next failure.
    const quilbase::clsString& GetOleError() const { return FOleError; }
    bool OleOpen(const quilbase::clsString& fileName);
    // Sends the data set into the workbook's active sheet; false, after the
    // warning, when a step fails. Without a data set there is nothing to
    // send: true.
    bool OleSendData();
    // Saves nothing; answers true.
    bool OleSave(const quilbase::clsString& fileName);

    TSendColumnEvent OnSendColumn;
    TSendRowEvent OnSendRow;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    // Puts the program's Visible property.
    void PutVisible(bool visible);

    bool FOleVisible = false;
    bool FOleConnected = false;
    quilbase::clsString FOleError;
    TZorvanDataSet* FZorvanDataSet = nullptr;
    Variant FApplication;
    Variant FWorkbooks;
    Variant FWorkbook;
};

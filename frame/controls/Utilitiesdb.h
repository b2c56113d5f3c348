// Utilitiesdb: free functions over a VCL data set that the data-aware
// controls of the frame share: fields written and cleared by name, the
// data set's state, and a reload that keeps the cursor on its record.
//
// Invariants:
//   1. Every function takes a data set that may be null; a null or closed
//      data set reads as empty (0, empty text, null) and is never written.
//   2. Integer keys are plain 32-bit integers; 0 is "no key": a null field
//      reads as 0 and a key of 0 is never searched for.
//   3. Names are looked up by the data set, which raises EDatabaseError for
//      a name that names no field; SetFieldInteger and SetFieldString let it
//      through also for an empty name, ClearField and FieldIsNull answer an
//      empty name without asking. LocateKey and RefreshDataSet never raise:
//      what the data set raised in them goes to their why, when given.
//   4. RefreshDataSet finds the record again through the data set's first
//      auto-increment field only; control updates are enabled again
//      whatever happens.
#pragma once

#include "platform/vcl/core/Db.h"

// The field's text with blanks trimmed at both ends; empty for a null or
// closed data set and for a null field (an empty name reads as null).
AnsiString FieldText(TDataSet* dataSet, const AnsiString& fieldName);
// The field's integer; 0 for a null or closed data set and a null field.
int FieldInteger(TDataSet* dataSet, const AnsiString& fieldName);
void SetFieldInteger(TDataSet* dataSet, const AnsiString& fieldName, int& value);
void SetFieldString(TDataSet* dataSet, const AnsiString& fieldName, const AnsiString& value);
// True for an empty name, a null or closed data set, or a null field.
bool FieldIsNull(TDataSet* dataSet, const AnsiString& fieldName);
void ClearField(TDataSet* dataSet, const AnsiString& fieldName);
// The data set is editing or inserting.
bool IsEditing(TDataSet* dataSet);
// Closes and opens the data set.
void ReopenDataSet(TDataSet* dataSet);
// The current record's key through the first auto-increment field, whose
// name goes to fieldName; 0 (fieldName untouched) when closed, at the end or
// at the beginning, or without such a field.
int GetAutoIncKey(TDataSet* dataSet, AnsiString& fieldName);
// Moves to the record whose field equals key; true when the cursor stands on
// one afterwards. why (when given) gets what the data set raised, when it
// raised.
bool LocateKey(TDataSet* dataSet, const AnsiString& fieldName, int key,
               AnsiString* why = nullptr);
// Reloads the data set (opens a closed one) and goes back to the record the
// cursor stood on (invariant 4). False when the data set raised: it stays as
// the failure left it, and why (when given) gets what it raised.
bool RefreshDataSet(TDataSet* dataSet, AnsiString* why = nullptr);

// Disables the data set's control updates for a walk over its records and
// enables them again when the walk ends, also by an exception. A null data
// set holds nothing.
class TControlsDisabled {
public:
    explicit TControlsDisabled(TDataSet* dataSet) : dataSet_(dataSet) {
        if (dataSet_) dataSet_->DisableControls();
    }
    ~TControlsDisabled() {
        if (dataSet_) dataSet_->EnableControls();
    }
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    TDataSet* dataSet_;
};

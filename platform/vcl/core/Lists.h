// Lists: TList (untyped pointers) and TStrings/TStringList (texts with an
// object each).
//
// Invariants:
//   1. Indexes are 0-based; an index out of range throws EListError (TList) or
//      EStringListError (TStrings), naming the index.
//   2. Text joins the lines with CR LF after each; SetText splits at CR LF, LF
//      or a lone CR, and a final line break adds no empty line.
//   3. Name=value lines: the name is the text before the first "="; names and
//      IndexOf compare with ASCII case folding unless CaseSensitive is set.
//   4. A sorted TStringList keeps its lines in order (ASCII case folded unless
//      CaseSensitive) and places added lines itself; Duplicates decides what
//      an equal line does there.
//   5. TStringList never owns its objects.
#pragma once

#include "platform/vcl/core/Ansistring.h"
#include "platform/vcl/core/Classes.h"

#include <utility>
#include <vector>

class TStream;

class TList : public TObject {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    void* Items(int index) const;
    void SetItems(int index, void* item);
    void* operator[](int index) const { return Items(index); }
    int Add(void* item);
    void Insert(int index, void* item);
    void Delete(int index);
    // Removes the first occurrence; answers its index or -1.
    int Remove(void* item);
    int IndexOf(void* item) const;
    void Clear() { items_.clear(); }
    void Exchange(int index1, int index2);
    void* First() const { return Items(0); }
    void* Last() const { return Items(Count() - 1); }

private:
    void Check(int index) const;
    std::vector<void*> items_;
};

class TStrings : public TPersistent {
public:
    virtual int Count() const = 0;
    AnsiString Strings(int index) const { return Get(index); }
    void SetStrings(int index, const AnsiString& text) { Put(index, text); }
    AnsiString operator[](int index) const { return Get(index); }
    TObject* Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, TObject* object) { PutObject(index, object); }

    virtual int Add(const AnsiString& text);
    virtual int AddObject(const AnsiString& text, TObject* object);
    void Append(const AnsiString& text) { Add(text); }
    void AddStrings(TStrings* strings);
    virtual void Insert(int index, const AnsiString& text) = 0;
    void InsertObject(int index, const AnsiString& text, TObject* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int index1, int index2);
    virtual int IndexOf(const AnsiString& text) const;
    int IndexOfObject(TObject* object) const;

    // Name=value lines.
    int IndexOfName(const AnsiString& name) const;
    AnsiString Names(int index) const;
    AnsiString Values(const AnsiString& name) const;
    // An empty value removes the line.
    void SetValues(const AnsiString& name, const AnsiString& value);
    AnsiString ValueFromIndex(int index) const;

    virtual AnsiString Text() const;
    virtual void SetText(const AnsiString& text);

    // Bytes as they are (Windows-1252); CR LF line ends.
    void LoadFromStream(TStream* stream);
    void SaveToStream(TStream* stream) const;
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }
    bool CaseSensitive() const { return caseSensitive_; }
    virtual void SetCaseSensitive(bool value) { caseSensitive_ = value; }

    void Assign(TPersistent* source) override;

protected:
    virtual AnsiString Get(int index) const = 0;
    virtual void Put(int index, const AnsiString& text);
    virtual TObject* GetObject(int index) const;
    virtual void PutObject(int index, TObject* object);
    // Called with true when the first BeginUpdate starts and false when the
    // last EndUpdate ends.
    virtual void SetUpdateState(bool updating);
    int CompareStrings(const AnsiString& a, const AnsiString& b) const;
    [[noreturn]] void Error(int index) const;

private:
    int updateCount_ = 0;
    bool caseSensitive_ = false;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
public:
    int Count() const override { return static_cast<int>(items_.size()); }
    int Add(const AnsiString& text) override;
    int AddObject(const AnsiString& text, TObject* object) override;
    void Insert(int index, const AnsiString& text) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;
    int IndexOf(const AnsiString& text) const override;
    void SetCaseSensitive(bool value) override;

    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates value) { duplicates_ = value; }
    void Sort();
    // Sorted lists only: true when text is there; index is its place or where
    // it would go.
    bool Find(const AnsiString& text, int& index) const;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    AnsiString Get(int index) const override;
    void Put(int index, const AnsiString& text) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void SetUpdateState(bool updating) override;

private:
    void Changing();
    void Changed();
    void Check(int index) const;
    void InsertItem(int index, const AnsiString& text, TObject* object);

    std::vector<std::pair<AnsiString, TObject*>> items_;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

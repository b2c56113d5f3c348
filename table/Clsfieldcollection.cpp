/*
 * Holds an array of values of one type in a single cell, the elements lying in the cell itself
 * while they fit and otherwise in one cell heap block. Setters reach their element through Slot,
 * which lengthens the array on demand; Resize alone takes new room, for setters, copies and
 * readers. Getters turn the element into text and parse that, so an index without an element reads
 * as empty text. The first count_ slots are built objects and the rest raw memory, and capacity_
 * gives the size a block is released with, so the two must change together with the storage.
 */
#include "table/Clsfieldcollection.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Slotarray.h"
#include "table/Cellheap.h"
#include "table/Fieldbytes.h"
#include "table/Fieldtypes.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace zorvan {

namespace {

// The setters' growth, that of the pointer collections' slots: 2, 4, 6, 8,
// 11, 14, ...
int GrowthFor(int count, int capacity) {
    // Worked in 64 bits, since capacity * 5 can pass the int range. A full array of 8 gives 8 * 5
    // / 4 + 1 = 11; a full one of 2 gives only 3, which the next line raises to 4.
    std::int64_t grown = count > 0 ? std::int64_t{capacity} * 5 / 4 + 1 : 1;
    if (grown < std::int64_t{count} + 2) grown = std::int64_t{count} + 2;
    return grown > INT_MAX ? INT_MAX : static_cast<int>(grown);
}

[[noreturn]] void NoRoomForCopy() {
    quilbase::ThrowError("clsPCollection: not enough memory");
}

} // namespace

template <class T> clsFieldCollection<T>::~clsFieldCollection() {
    Free();
}

// Leaves an empty array with no room, which can be filled again. The elements are destroyed before
// their block goes back, and the block goes back with the size it was allocated with.
template <class T> void clsFieldCollection<T>::Free() {
    if (capacity_ == 0) return;
    std::destroy_n(Data(), count_);
    if (!InCell()) cellheap::Release(data_, static_cast<std::size_t>(capacity_) * sizeof(T));
    data_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}

// Changes the room, never the number of elements, and refuses a capacity that would drop one. Each
// false return comes before anything is moved, so the array is then as it was.
template <class T> bool clsFieldCollection<T>::Resize(int capacity) {
    static_assert(alignof(T) <= kFieldAlign, "the cell heap aligns blocks to kFieldAlign");
    if (capacity < count_ || capacity < 1 || quilbase::SlotFailureDue()) return false;
    if (FitsInCell(capacity)) {
        // Elements already in the cell (or none) stay where they are; those
        // of a block move into the cell, the block's address kept aside as
        // they take its place.
        if (capacity_ > 0 && !InCell()) {
            T* const block = data_;
            const int blockCapacity = capacity_;
            T* const into = reinterpret_cast<T*>(cellBytes_);
            std::uninitialized_move_n(block, count_, into);
            std::destroy_n(block, count_);
            cellheap::Release(block, static_cast<std::size_t>(blockCapacity) * sizeof(T));
        }
        capacity_ = capacity;
        return true;
    }
    // The new block is taken before the old place is touched, so a failed allocation loses
    // nothing.
    T* block = nullptr;
    try {
        block = static_cast<T*>(cellheap::Allocate(static_cast<std::size_t>(capacity) * sizeof(T)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (capacity_ > 0) {
        // The old place is noted while data_ and capacity_ still describe it. Only a block is
        // released; elements that lay in the cell have nothing to give back.
        T* const from = Data();
        const bool fromCell = InCell();
        std::uninitialized_move_n(from, count_, block);
        std::destroy_n(from, count_);
        if (!fromCell) cellheap::Release(from, static_cast<std::size_t>(capacity_) * sizeof(T));
    }
    // Set only now that the elements have moved out: data_ shares its place with the cell's own
    // bytes, and an earlier store would overwrite them.
    data_ = block;
    capacity_ = capacity;
    return true;
}

template <class T> clsField* clsFieldCollection<T>::Clone() const {
    // The unique_ptr deletes the half-made copy if AssignFrom throws.
    auto copy = std::make_unique<clsFieldCollection<T>>();
    copy->AssignFrom(*this);
    return copy.release();
}

template <class T> void clsFieldCollection<T>::AssignFrom(const clsFieldCollection& other) {
    // Copying from itself would destroy the elements before they are read.
    if (&other == this) return;
    std::destroy_n(Data(), count_);
    // Zero before Free and before the copy, so that neither Free nor a later destructor destroys
    // the old elements twice, even if copying one throws. Room that is large enough is kept and
    // reused.
    count_ = 0;
    if (capacity_ < other.count_) {
        Free();
        if (!Resize(other.count_)) NoRoomForCopy();
    }
    std::uninitialized_copy_n(other.Data(), other.count_, Data());
    count_ = other.count_;
}

// Setting index 5 in an array of 2 first adds default elements 2 to 5, so the count becomes 6. The
// pointer holds until the storage next changes. Null means an index out of range or no room, and
// the setters then store nothing; elements added before the room ran out stay.
template <class T> T* clsFieldCollection<T>::Slot(int idx) {
    if (idx < 0 || idx >= kMaxElements) return nullptr;
    while (count_ <= idx) {
        if (count_ == capacity_ && !Resize(GrowthFor(count_, capacity_))) return nullptr;
        ::new (static_cast<void*>(Data() + count_)) T();
        // Raised only after the element is built, so count_ never covers raw memory.
        ++count_;
    }
    return Data() + idx;
}

// --- Setters -----------------------------------------------------------------------

template <class T> void clsFieldCollection<T>::SetString(const clsString& text, int idx) {
    if (T* element = Slot(idx)) FieldValue<T>::Parse(text, *element);
}

template <class T> void clsFieldCollection<T>::SetInt(int value, int idx) {
    if (T* element = Slot(idx)) *element = FieldValue<T>::FromInt(value);
}

template <class T> void clsFieldCollection<T>::SetChar(char value, int idx) {
    // Converts with FromChar, where a single-value cell goes through SetInt.
    if (T* element = Slot(idx)) *element = FieldValue<T>::FromChar(value);
}

template <class T> void clsFieldCollection<T>::SetBool(bool value, int idx) {
    if (T* element = Slot(idx)) *element = FieldValue<T>::FromInt(value ? 1 : 0);
}

template <class T> void clsFieldCollection<T>::SetInt64(std::uint64_t value, int idx) {
    if (T* element = Slot(idx)) *element = FieldValue<T>::FromUInt64(value);
}

template <class T> void clsFieldCollection<T>::SetDouble(double value, int idx) {
    if (T* element = Slot(idx)) *element = FieldValue<T>::FromDouble(value);
}

template <class T> void clsFieldCollection<T>::SetCurrency(const clsCurrency& value, int idx) {
    SetString(value.Format(false, false), idx);
}

template <class T> void clsFieldCollection<T>::SetDateTime(const clsDateTime& value, int idx) {
    SetInt64(static_cast<std::uint64_t>(value.Packed()), idx);
}

// --- Import and export forms ---------------------------------------------------------
//
// Nothing is quoted: an element holding the separator comes back as two, a
// last element with an empty text form is lost, and an empty array comes back
// with one element.

template <class T>
void clsFieldCollection<T>::SetText(const clsString& text, const clsString& separator) {
    // Only the first character of separator divides the text; an empty separator passes 0.
    const char c = separator.IsEmpty() ? 0 : separator[0];
    int pos = 0;
    // Runs at least once, so an empty text still sets element 0. Elements beyond the last token
    // are neither changed nor removed.
    for (int i = 0; i < kMaxElements; ++i) {
        SetString(quilbase::GetToken(text, c, pos, false, false, 0), i);
        if (pos < 0) break;
    }
}

template <class T> clsString clsFieldCollection<T>::GetText(const clsString& separator) const {
    clsString text;
    for (int i = 0; i < count_; ++i) {
        if (i > 0) text += separator;
        text += FieldValue<T>::Text(Data()[i]);
    }
    return text;
}

template <class T> clsVariant* clsFieldCollection<T>::GetVariant(int idx) const {
    // Without this test an index past the end would yield a variant of the empty text's value
    // instead of null.
    if (!ElementAt(idx)) return nullptr;
    return FieldValue<T>::NewVariant(*this, idx);
}

// --- Getters: the element's text form, parsed -------------------------------------------

template <class T> clsString clsFieldCollection<T>::GetString(int idx) const {
    const T* element = ElementAt(idx);
    return element ? FieldValue<T>::Text(*element) : clsString();
}

template <class T> int clsFieldCollection<T>::GetInt(int idx) const {
    return quilbase::Atol32(GetString(idx).c_str());
}

template <class T> char clsFieldCollection<T>::GetChar(int idx) const {
    const clsString text = GetString(idx); // const: reading [0] of an empty text is its NUL
    return text[0];
}

template <class T> bool clsFieldCollection<T>::GetBool(int idx) const {
    return GetString(idx).ToBool(false);
}

template <class T> std::uint64_t clsFieldCollection<T>::GetUInt64(int idx) const {
    return GetString(idx).ToUInt64(10);
}

template <class T> long double clsFieldCollection<T>::GetDouble(int idx) const {
    return GetString(idx).ToDouble(0);
}

template <class T> clsCurrency clsFieldCollection<T>::GetCurrency(int idx) const {
    return GetString(idx).ToCurrency();
}

template <class T> clsDateTime clsFieldCollection<T>::GetDateTime(int idx) const {
    return GetString(idx).ToDateTime();
}

template <class T> std::int64_t clsFieldCollection<T>::GetInt64(int idx) const {
    return GetString(idx).ToInt64(10);
}

template <class T> int clsFieldCollection<T>::GetCount() const {
    return count_;
}

// --- Comparison ------------------------------------------------------------------------

template <class T> int clsFieldCollection<T>::Compare(const clsField* other) const {
    // The cast in CompareSameType does the class test, so null or another class gives 1 here too.
    return CompareSameType(other);
}

template <class T> int clsFieldCollection<T>::CompareSameType(const clsField* other) const {
    const auto* same = dynamic_cast<const clsFieldCollection<T>*>(other);
    if (!same) return 1;
    // The first differing element decides, and length only after that: {1, 3} against {1, 2, 9} is
    // 1, {1, 2} against {1, 2, 3} is -1, and the reverse is 1 when theirs runs out.
    for (int i = 0; i < count_; ++i) {
        const T* theirs = same->ElementAt(i);
        if (!theirs) return 1;
        // In arrays a NaN element is the smaller one.
        if (int r = FieldValue<T>::Compare(Data()[i], *theirs, -1)) return r;
    }
    return count_ < same->GetCount() ? -1 : 0;
}

// --- Stored forms --------------------------------------------------------------------

template <class T> int clsFieldCollection<T>::ReadFromFile(int keyA, int keyB, clsFile& file) {
    // Elements read are added after those already held, whereas ReadFromBuffer replaces them. An
    // answer of 0 is a valid empty array.
    int count = 0;
    if (!file.ReadVarInt(count) || count < 0 || count > kMaxElements) return -1;
    // Each element takes at least kMinFileBytes: a count the file cannot hold
    // is a lie, refused before anything is allocated for it.
    const std::int64_t least = std::int64_t{count} * FieldValue<T>::kMinFileBytes;
    // A negative remaining skips this test; a file that is too short then shows when an element's
    // ReadFile fails.
    const std::int64_t remaining = file.Remaining(least);
    if (remaining >= 0 && remaining < least) return -1;
    // Room for exactly the elements read, taken once.
    if (count > capacity_ - count_ && !Resize(count_ + count)) return -1;
    // Each value is read into a local first and joins the array only once its read succeeded.
    for (int i = 0; i < count; ++i) {
        T value{};
        if (!FieldValue<T>::ReadFile(keyA, keyB, file, value)) return -1;
        ::new (static_cast<void*>(Data() + count_)) T(std::move(value));
        ++count_;
    }
    return count;
}

template <class T>
int clsFieldCollection<T>::ReadFromBuffer(int keyA, int keyB, const char* src, int length) {
    int count = 0, pos = 0;
    if (!ReadBufferCount(src, length, count, pos) || count > kMaxElements) return -1;
    // A type with no positive bufferWidth is counted as one byte an element. With width 4 and 20
    // bytes left, a count of 6 needs 24 and is refused before the temporary array is allocated.
    const int width = std::max(FieldValue<T>::kType.bufferWidth, 1);
    if (std::int64_t{count} * width > length - pos) return -1;
    // Read in full first, so damaged bytes leave the elements as they were.
    auto values = std::make_unique<T[]>(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int used = FieldValue<T>::ReadBuffer(keyA, keyB, src + pos, length - pos, values[i]);
        if (used < 0) return -1;
        pos += used;
    }
    // Freed first, so Resize has no old elements to move and takes room for exactly count.
    Free();
    if (count > 0 && !Resize(count)) return -1;
    std::uninitialized_move_n(values.get(), count, Data());
    count_ = count;
    // The bytes used, including the leading count, so an empty array does not answer 0.
    return pos;
}

template <class T>
bool clsFieldCollection<T>::WriteToFile(int keyA, int keyB, clsFile& file) const {
    bool ok = file.WriteVarInt(count_) > 0;
    // WriteFile stands left of the && so that the remaining elements are still attempted after one
    // fails; ok keeps the failure.
    for (int i = 0; i < count_; ++i)
        ok = FieldValue<T>::WriteFile(keyA, keyB, file, Data()[i]) && ok;
    return ok;
}

template <class T>
int clsFieldCollection<T>::WriteToBuffer(int keyA, int keyB, clsString& dst) const {
    const int count = count_;
    // Room for the usual widths at once, so a whole array appends without
    // repeated growth.
    const std::int64_t room = dst.Length() + std::int64_t{count} * 9;
    // The reserve only saves work: 100 elements after 10 bytes ask for 910. Above the limit it is
    // skipped, which also keeps the cast within int.
    if (room < INT32_MAX / 2) dst.Reserve(static_cast<int>(room));
    dst.AppendVarUInt32(static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i)
        FieldValue<T>::WriteBuffer(keyA, keyB, dst, Data()[i]);
    // Counts elements, not bytes as ReadFromBuffer does.
    return count;
}

// The member templates are defined in this .cpp, so a further element type needs its own line here
// to link.
template class clsFieldCollection<clsString>;
template class clsFieldCollection<bool>;
template class clsFieldCollection<clsCurrency>;
template class clsFieldCollection<clsDateTime>;
template class clsFieldCollection<double>;
template class clsFieldCollection<char>;
template class clsFieldCollection<short>;
template class clsFieldCollection<int>;
template class clsFieldCollection<float>;
template class clsFieldCollection<std::uint64_t>;

} // namespace zorvan

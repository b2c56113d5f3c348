// Clscollection: the keyed collection clsCollection<V,K> and its node
// clsNodo<V,K>.
//
// A collection is an ordered array of nodes, each holding an optional copy of
// a key and a pointer to a value. It serves as the map by name (clsString
// keys, compared without regard to letter case), by record id (int) and by
// rate (double, compared exactly). Keys are not unique by construction: plain
// additions append; only AddUnique and Set keep one node per key.
//
// Invariants:
//   1. Positions 0..count-1 hold nodes or null (a deletion without packing
//      leaves a null); slots from count to capacity-1 are null; after every
//      addition count < capacity.
//   2. The array starts at 2 slots, or at the room Reserve asks for, and
//      doubles; it never shrinks, except that Clear frees it.
//   3. A node destroys its key copy, and its value when it owns it. A node
//      the collection makes with a key holds the copy inside itself (one
//      allocation, not two), and a new key for it is assigned there.
//   4. Find scans linearly while the collection is unsorted or holds at most
//      five positions. Beyond that, after a default ascending Sort, it searches
//      by halves, probing around empty slots, so a present key is always
//      found. Orders that Find cannot rely on (a caller's comparison, a
//      descending sort, a swap-last deletion, Move) keep the sorted flag as it
//      was but send Find back to the linear scan.
//   5. Comparison functions are C ones over two node-pointer slots and go to
//      qsort, which tolerates orders that are not strict.
//   6. Text keys: a default ascending Sort of more than kHashedFrom nodes also
//      files the position of every key that occurs once (and is at most
//      kFoldedKeyRoom bytes long) in a table by the hash of its folded bytes.
//      While Find may halve, it looks there first and takes a position only
//      when the node there still holds a key equal to the one sought; when
//      it does not (a deletion moved the nodes since) or the key is not
//      filed, it halves. The answers are those of the halving search.
#pragma once

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Slotarray.h"

#include <climits>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>

namespace quilbase {

// -1, 0 or 1. int and double keys compare exactly by value.
template <class K> int CompareKeys(const K& a, const K& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Text keys: equal when they have the same length and the same bytes with
// a-z folded; otherwise the common length decides, then the shorter first.
// Bytes that are equal as they stand need no folding: a lookup's keys share
// long stretches, so only the bytes that differ are folded. The same order
// serves keys held as views of other texts (CompareKeyBytes).
inline int CompareKeyBytes(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    for (std::size_t i = 0; i < n; ++i) {
        if (pa[i] == pb[i]) continue;
        const int ca = FoldUpper(pa[i]);
        const int cb = FoldUpper(pb[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <> inline int CompareKeys<clsString>(const clsString& a, const clsString& b) {
    return CompareKeyBytes(a.View(), b.View());
}

// A missing key equals a missing key and orders before any key.
template <class K> int CompareKeys(const K* a, const K* b) {
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    return CompareKeys<K>(*a, *b);
}

template <class V, class K> class clsNodo {
public:
    clsNodo() = default;
    clsNodo(const clsNodo&) = delete;
    clsNodo& operator=(const clsNodo&) = delete;
    virtual ~clsNodo() {
        DropKey();
        if (owns) delete value;
    }

    // The key becomes a copy of copied: assigned over the one the node has
    // (a text's flag too, as a copy takes it), else made.
    void TakeKey(const K& copied) {
        if (!key) {
            key = new K(copied);
            return;
        }
        *key = copied;
        if constexpr (std::is_same_v<K, clsString>) key->SetFlag(copied.Flag());
    }
    // The node without a key, its copy destroyed.
    void DropKey() {
        if (keyInside_)
            key->~K();
        else
            delete key;
        key = nullptr;
        keyInside_ = false;
    }

    K* key = nullptr;
    V* value = nullptr;
    bool owns = false;

protected:
    bool keyInside_ = false; // key points at the node's own copy
};

// A node made with its key, the copy held in the node itself (invariant 3);
// a key put in its place later is made apart.
template <class V, class K> class clsKeyedNodo final : public clsNodo<V, K> {
public:
    explicit clsKeyedNodo(const K& copied) {
        this->key = ::new (static_cast<void*>(held_)) K(copied);
        this->keyInside_ = true;
    }
    ~clsKeyedNodo() override { this->DropKey(); }

private:
    alignas(K) unsigned char held_[sizeof(K)];
};

// What a deletion from a clsCollection does beside freeing its node: pack
// closes the gap by moving the nodes after it down a place; keepValue leaves
// the value to the caller (the collection does not delete it, owner or
// not); swapLast fills the gap with the last node instead (not with
// keepValue). None of them: the slot stays, empty.
struct DeleteOptions {
    bool pack = false;
    bool keepValue = false;
    bool swapLast = false;
};

template <class V, class K> class clsCollection {
public:
    using Node = clsNodo<V, K>;
    // C comparison over two slots, each pointing at a Node*.
    using NodeCompare = int (*)(const void*, const void*);

    enum Flags : unsigned char {
        kOwns = 1,       // values stored from now on belong to their nodes
        kOption = 2,     // kept for the owner; no operation reads it
        kSorted = 4,     // nodes are in order (set by Sort)
        kDescending = 8, // Sort's default order is descending
    };

    explicit clsCollection(bool owns, bool option = false, bool descending = false, int tag = 0)
        : flags_((owns ? kOwns : 0) | (option ? kOption : 0) | (descending ? kDescending : 0)),
          tag_(tag) {}
    clsCollection(const clsCollection&) = delete;
    clsCollection& operator=(const clsCollection&) = delete;

    // Virtual operations, in slot order.
    virtual ~clsCollection() { Clear(true); }
    virtual int Add(V* value) { return Add(static_cast<const K*>(nullptr), value); }
    virtual V* Append(V* value) {
        Add(value);
        return value;
    }
    // The copy shares the node's value without owning it.
    virtual int AddNode(const Node* node) {
        if (!node) return -1;
        int at = Add(node->key, node->value);
        if (at >= 0) nodes_[at]->owns = false;
        return at;
    }
    virtual int Add(const K* key, V* value) {
        if (!nodes_) {
            Clear(true);
            nodes_ = AllocateSlots<Node*>(2);
            if (!nodes_) return -1;
            capacity_ = 2;
        }
        if (count_ + 1 >= capacity_ && !Grow()) return -1;
        // The node and its key are made before the node is placed, so an
        // exhausted heap leaves the nodes as they were.
        Node* node = key ? new clsKeyedNodo<V, K>(*key) : new Node;
        node->value = value;
        node->owns = (flags_ & kOwns) != 0;
        delete nodes_[count_]; // by the invariant, null
        nodes_[count_] = node;
        flags_ &= ~(kSorted | kKeyOrder);
        return count_++;
    }
    virtual int Add(const K& key, V* value) { return Add(&key, value); }
    // Room for room nodes in all before the array grows again; false, the
    // nodes as they were, when the heap refuses it.
    bool Reserve(int room) {
        if (room < 1 || room == INT_MAX) return room < 1;
        const int want = room + 1; // an addition leaves count below capacity
        if (nodes_ && want <= capacity_) return true;
        Node** fresh = AllocateSlots<Node*>(want);
        if (!fresh) return false;
        if (nodes_) {
            std::memcpy(fresh, nodes_, sizeof(Node*) * count_);
            FreeSlots(nodes_);
        }
        nodes_ = fresh;
        capacity_ = want;
        return true;
    }
    // When the key is present its index is answered and value stays the
    // caller's.
    virtual int AddUnique(const K& key, V* value) {
        int at = Find(key);
        return at >= 0 ? at : Add(key, value);
    }
    virtual int Set(const K& key, V* value) {
        int at = Find(key);
        if (at < 0) return Add(key, value);
        Node* node = nodes_[at];
        node->TakeKey(key);
        // Storing the value the node already holds must not destroy it.
        if (node->owns && node->value != value) delete node->value;
        node->value = value;
        node->owns = (flags_ & kOwns) != 0;
        return at;
    }
    virtual bool Move(int from, int to) {
        if (!InRange(from) || !InRange(to) || from == to) return false;
        MoveSlot(nodes_, from, to);
        flags_ &= ~kKeyOrder;
        return true;
    }
    virtual int Delete(const K& key, DeleteOptions options = {}) {
        int at = Find(key);
        return at < 0 ? count_ : DeleteAt(at, options);
    }
    virtual int DeleteAt(int index, DeleteOptions options = {}) {
        if (!InRange(index)) return count_;
        Node* node = nodes_[index];
        nodes_[index] = nullptr;
        if (node && options.keepValue) node->owns = false;
        delete node;
        if (options.swapLast && !options.keepValue) {
            --count_;
            nodes_[index] = nodes_[count_];
            nodes_[count_] = nullptr;
            if (index < count_) flags_ &= ~kKeyOrder;
        } else if (options.pack) {
            std::memmove(nodes_ + index, nodes_ + index + 1, sizeof(Node*) * (count_ - index - 1));
            --count_;
            nodes_[count_] = nullptr;
        }
        return count_;
    }
    virtual int DeleteValue(const V* value, DeleteOptions options = {}) {
        int at = IndexOfValue(value);
        return at < 0 ? -1 : DeleteAt(at, options);
    }
    // Deletes every node from index on; index <= 0 clears. Of the options
    // only keepValue counts (nothing is left to pack or swap), for every
    // node, the cleared case included.
    virtual int DeleteFrom(int index, DeleteOptions options = {}) {
        if (index <= 0) {
            if (options.keepValue) ForgetValues(0);
            Clear(true);
            return count_;
        }
        if (index >= count_) return count_;
        if (options.keepValue) ForgetValues(index);
        for (int i = index; i < count_; ++i) {
            delete nodes_[i];
            nodes_[i] = nullptr;
        }
        count_ = index;
        return count_;
    }
    // Drops empty slots and nodes without a value; answers the new count.
    virtual int Pack() {
        int kept = 0;
        for (int i = 0; i < count_; ++i) {
            Node* node = nodes_[i];
            nodes_[i] = nullptr;
            if (node && node->value)
                nodes_[kept++] = node;
            else
                delete node;
        }
        count_ = kept;
        return count_;
    }
    virtual void FreeContents() {
        for (int i = 0; i < count_; ++i) {
            Node* node = nodes_[i];
            if (!node) continue;
            node->DropKey();
            if (node->owns) delete node->value;
            node->value = nullptr;
        }
    }
    // deleteNodes false: the nodes are only forgotten (the caller took them).
    virtual void Clear(bool deleteNodes) {
        if (nodes_) {
            if (deleteNodes) {
                for (int i = 0; i < capacity_; ++i) {
                    Node* node = nodes_[i];
                    nodes_[i] = nullptr;
                    delete node;
                }
            }
            FreeSlots(nodes_);
            nodes_ = nullptr;
        }
        count_ = 0;
        capacity_ = 0;
        keySlots_.reset();
        keyMask_ = 0;
    }
    virtual void Sort(NodeCompare compare) {
        Pack();
        bool descending = (flags_ & kDescending) != 0;
        if (count_ > 1 && nodes_) {
            NodeCompare use = compare ? compare : (descending ? &Descending : &Ascending);
            std::qsort(nodes_, count_, sizeof(Node*), use);
        }
        flags_ |= kSorted;
        if (!compare && !descending)
            flags_ |= kKeyOrder;
        else
            flags_ &= ~kKeyOrder;
        FileKeys();
    }
    virtual void SortDescending(NodeCompare compare) {
        unsigned char was = flags_ & kDescending;
        flags_ |= kDescending;
        Sort(compare);
        flags_ = static_cast<unsigned char>((flags_ & ~kDescending) | was);
    }

    // --- Lookups ------------------------------------------------------------
    int Find(const K* key) const {
        if (!nodes_) return -1;
        if (!(flags_ & kKeyOrder) || count_ <= 5) {
            for (int i = 0; i < count_; ++i)
                if (nodes_[i] && CompareKeys<K>(nodes_[i]->key, key) == 0) return i;
            return -1;
        }
        if constexpr (std::is_same_v<K, clsString>) {
            // A text key is folded once here, not again at every halving step.
            if (key && key->Length() <= kFoldedKeyRoom) {
                unsigned char folded[kFoldedKeyRoom];
                const int n = key->Length();
                const auto* bytes = reinterpret_cast<const unsigned char*>(key->c_str());
                for (int i = 0; i < n; ++i)
                    folded[i] = FoldUpper(bytes[i]);
                if (keySlots_) {
                    const int at = FindFiled(folded, n);
                    if (at >= 0) return at;
                }
                return Halve([&folded, n](const K* nodeKey) {
                    return CompareFoldedKey(nodeKey, folded, n);
                });
            }
        }
        return Halve([key](const K* nodeKey) { return CompareKeys<K>(nodeKey, key); });
    }
    int Find(const K& key) const { return Find(&key); }

    V* Get(const K& key) const {
        int at = Find(key);
        return at < 0 ? nullptr : nodes_[at]->value;
    }
    V* GetValue(int index) const {
        const Node* node = NodeAt(index);
        return node ? node->value : nullptr;
    }
    V* operator[](int index) const { return GetValue(index); }
    K* GetKey(int index) const {
        const Node* node = NodeAt(index);
        return node ? node->key : nullptr;
    }
    clsString
    KeyAt(int index,
          const clsString& defaultText = clsString()) const requires std::same_as<K, clsString> {
        const K* key = GetKey(index);
        return key ? *key : defaultText;
    }
    bool SetKey(int index, const K& key) {
        Node* node = NodeAt(index);
        if (!node) return false;
        node->TakeKey(key);
        flags_ &= ~(kSorted | kKeyOrder);
        return true;
    }
    // Re-keys every node whose key equals oldKey; answers how many. One pass,
    // so a new key equal to the old one (letter case aside) cannot loop.
    int SetKeys(const K& oldKey, const K& newKey) {
        int changed = 0;
        for (int i = 0; i < count_; ++i) {
            const Node* node = nodes_[i];
            if (node && CompareKeys<K>(node->key, &oldKey) == 0 && SetKey(i, newKey)) ++changed;
        }
        return changed;
    }
    // Sorts first when unsorted.
    int IndexOf(const K& key) {
        if (!(flags_ & kSorted)) Sort(nullptr);
        return Find(key);
    }
    int IndexOfValue(const V* value) const {
        if (!value) return -1;
        for (int i = 0; i < count_; ++i)
            if (nodes_[i] && nodes_[i]->value == value) return i;
        return -1;
    }

    // --- State --------------------------------------------------------------
    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    unsigned char GetFlags() const { return flags_ & kPublicFlags; }
    bool Owns() const { return (flags_ & kOwns) != 0; }
    bool IsSorted() const { return (flags_ & kSorted) != 0; }
    int Tag() const { return tag_; }
    Node* NodeAt(int index) const { return InRange(index) ? nodes_[index] : nullptr; }

protected:
    // Set with kSorted by a default ascending Sort; only then may Find halve.
    static constexpr unsigned char kKeyOrder = 16;
    static constexpr unsigned char kPublicFlags = kOwns | kOption | kSorted | kDescending;

    static int Ascending(const void* a, const void* b) {
        return CompareKeys<K>((*static_cast<Node* const*>(a))->key,
                              (*static_cast<Node* const*>(b))->key);
    }
    static int Descending(const void* a, const void* b) { return Ascending(b, a); }

    // Text keys up to this length are folded once for a halving search.
    static constexpr int kFoldedKeyRoom = 128;

    // CompareKeys of a node's key with a key whose n bytes are already folded.
    static int CompareFoldedKey(const clsString* nodeKey, const unsigned char* folded, int n) {
        if (!nodeKey) return -1;
        const int length = nodeKey->Length();
        const int common = length < n ? length : n;
        const auto* bytes = reinterpret_cast<const unsigned char*>(nodeKey->c_str());
        for (int i = 0; i < common; ++i) {
            const int c = FoldUpper(bytes[i]);
            if (c != folded[i]) return c < folded[i] ? -1 : 1;
        }
        return length == n ? 0 : (length < n ? -1 : 1);
    }

    // Sorted text keys are filed by hash from this many nodes on.
    static constexpr int kHashedFrom = 8;

    // One entry of the table of filed keys: the hash of the folded key and
    // the node's position, -1 for a free entry.
    struct KeySlot {
        std::uint32_t hash;
        std::int32_t position;
    };

    // Hash of n folded key bytes, eight at a time.
    static std::uint32_t FoldedHash(const unsigned char* folded, int n) {
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(n);
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, folded + i, 8);
            h = (h ^ word) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 29;
        }
        if (i < n) {
            std::uint64_t word = 0;
            for (int k = 0; i + k < n; ++k)
                word |= std::uint64_t{folded[i + k]} << (8 * k);
            h = (h ^ word) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 29;
        }
        h *= 0xC4CEB9FE1A85EC53ull;
        return static_cast<std::uint32_t>(h >> 32);
    }

    // Rebuilds the table of invariant 6 after a Sort; other orders drop it.
    void FileKeys() {
        keySlots_.reset();
        keyMask_ = 0;
        if constexpr (std::is_same_v<K, clsString>) {
            if (!(flags_ & kKeyOrder) || count_ <= kHashedFrom || !nodes_) return;
            std::uint32_t size = 16;
            while (size < static_cast<std::uint32_t>(count_) * 2 && size < (1u << 30))
                size *= 2;
            std::unique_ptr<KeySlot[]> table(new KeySlot[size]);
            for (std::uint32_t i = 0; i < size; ++i)
                table[i] = KeySlot{0, -1};
            const std::uint32_t mask = size - 1;
            unsigned char folded[kFoldedKeyRoom];
            for (int i = 0; i < count_; ++i) {
                const K* key = nodes_[i] ? nodes_[i]->key : nullptr;
                if (!key || key->Length() > kFoldedKeyRoom) continue;
                // Equal keys sit side by side; a repeated one is left to halving.
                if ((i > 0 && nodes_[i - 1] && CompareKeys<K>(nodes_[i - 1]->key, key) == 0) ||
                    (i + 1 < count_ && nodes_[i + 1] &&
                     CompareKeys<K>(nodes_[i + 1]->key, key) == 0))
                    continue;
                const int n = key->Length();
                const auto* bytes = reinterpret_cast<const unsigned char*>(key->c_str());
                for (int k = 0; k < n; ++k)
                    folded[k] = FoldUpper(bytes[k]);
                const std::uint32_t hash = FoldedHash(folded, n);
                std::uint32_t at = hash & mask;
                while (table[at].position >= 0)
                    at = (at + 1) & mask;
                table[at] = KeySlot{hash, i};
            }
            keySlots_ = std::move(table);
            keyMask_ = mask;
        }
    }

    // The position the table files the folded key under, when the node there
    // still holds that key; -1 otherwise.
    int FindFiled(const unsigned char* folded, int n) const {
        if constexpr (std::is_same_v<K, clsString>) {
            const std::uint32_t hash = FoldedHash(folded, n);
            for (std::uint32_t at = hash & keyMask_;; at = (at + 1) & keyMask_) {
                const KeySlot slot = keySlots_[at];
                if (slot.position < 0) return -1;
                if (slot.hash != hash) continue;
                const int p = slot.position;
                if (p < count_ && nodes_[p] && CompareFoldedKey(nodes_[p]->key, folded, n) == 0)
                    return p;
                return -1;
            }
        }
        return -1;
    }

    // Halving over [lo, hi) with compare(node key) against the sought key; an
    // empty middle slot is replaced by the nearest occupied one, below it
    // first, then above it.
    template <typename Compare> int Halve(Compare&& compare) const {
        int lo = 0;
        int hi = count_;
        while (lo < hi) {
            int mid = lo + (hi - lo) / 2;
            int p = mid;
            while (p >= lo && !nodes_[p])
                --p;
            if (p < lo) {
                p = mid + 1;
                while (p < hi && !nodes_[p])
                    ++p;
                if (p >= hi) return -1;
            }
            int r = compare(nodes_[p]->key);
            if (r == 0) return p;
            if (r < 0)
                lo = p + 1;
            else
                hi = p;
        }
        return -1;
    }

    bool InRange(int index) const { return nodes_ && index >= 0 && index < count_; }

    bool Grow() {
        std::int64_t want = std::int64_t(capacity_) * 2;
        if (want <= 0) want = 2;
        if (want > INT_MAX) {
            if (capacity_ == INT_MAX) return false;
            want = INT_MAX;
        }
        Node** fresh = AllocateSlots<Node*>(static_cast<int>(want));
        if (!fresh) return false;
        std::memcpy(fresh, nodes_, sizeof(Node*) * count_);
        FreeSlots(nodes_);
        nodes_ = fresh;
        capacity_ = static_cast<int>(want);
        return true;
    }

    void ForgetValues(int from) {
        for (int i = from; i < count_; ++i)
            if (nodes_[i]) nodes_[i]->owns = false;
    }

    Node** nodes_ = nullptr;
    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
    unsigned char flags_ = 0;
    std::int32_t tag_ = 0;
    // The filed text keys of invariant 6 (a power-of-two table), or null.
    std::unique_ptr<KeySlot[]> keySlots_;
    std::uint32_t keyMask_ = 0;
};

extern template class clsNodo<clsString, clsString>;
extern template class clsNodo<int, clsString>;
extern template class clsNodo<clsString, int>;
extern template class clsNodo<int, int>;
extern template class clsCollection<clsString, clsString>;
extern template class clsCollection<int, clsString>;
extern template class clsCollection<clsString, int>;
extern template class clsCollection<int, int>;

} // namespace quilbase

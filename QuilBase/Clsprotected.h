// Clsprotected: objects and queues paired with their own clsMutex.
//
// clsProtected<T> owns one T (created by its user) and the mutex that guards
// it; clsProtectedStrings is the first-in first-out text queue built on it that
// carries the commands and messages of a worker thread; clsProtectedPCollection
// is a borrowing pointer collection with a mutex, the packet queue of the
// socket client.
//
// Invariants:
//   1. Every operation holds the mutex for one list operation only and never
//      takes a second lock; a failed lock makes the operation do nothing and
//      answer -1, an empty text or null.
//   2. The text queue owns copies of the texts it holds; its list is created
//      by the first Push and lives until the queue is destroyed.
//   3. The pointer queue never owns its items: Clear leaves them alive, and
//      whoever pops an item becomes its owner.
#pragma once

#include "QuilBase/Clscriticalsection.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsmutex.h"
#include "QuilBase/Clspcollection.h"

namespace quilbase {

template <class T> class clsProtected {
public:
    clsProtected() = default;
    virtual ~clsProtected() {
        const clsCriticalSection guard(mutex_);
        delete object_;
        object_ = nullptr;
    }
    clsProtected(const clsProtected&) = delete;
    clsProtected& operator=(const clsProtected&) = delete;

protected:
    T* object_ = nullptr;
    clsMutex mutex_;
};

class clsProtectedStrings : public clsProtected<clsCStrings> {
public:
    // Appends a copy of text; its index, or -1 when the lock or growth fails.
    int Push(const clsString& text);
    // Takes the first text out; empty when the queue is empty or the lock fails.
    clsString Pop();
    // Deletes every text and frees the list's array; the list object stays.
    void Clear();
};

template <class T> class clsProtectedPCollection : public clsPCollection<T> {
public:
    clsProtectedPCollection() : clsPCollection<T>(0) {}

    int Push(T* item) {
        const clsCriticalSection guard(mutex_);
        return guard.Locked() ? this->Add(item) : -1;
    }

    // The first item, taken out without being destroyed; null when empty.
    T* Pop() {
        const clsCriticalSection guard(mutex_);
        if (!guard.Locked()) return nullptr;
        T* item = this->Get(0);
        // A borrowing collection only closes the gap: the item lives on.
        if (this->Count() > 0) this->Delete(0, true);
        return item;
    }

    void Clear() {
        const clsCriticalSection guard(mutex_);
        if (guard.Locked()) clsPCollection<T>::Clear({.deleteItems = true});
    }

private:
    clsMutex mutex_;
};

} // namespace quilbase

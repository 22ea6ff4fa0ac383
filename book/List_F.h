#pragma once
// The list class under the opening-book classes: a list of object references that can keep
// itself sorted by a comparison function and finds elements by halving when it is sorted, or
// by a linear scan when it is not.

#include <cstdint>

#include "platform/List.h"

namespace zivor {

// Creates a new, default-initialised instance of one TObject subclass: what a class reference
// of an item class provides in the list's NewItem.
using TItemFactory = TObject* (*)();

// Factory of the root object class, the item class of a fresh list.
TObject* NewRootObject();

// Items of a tList_F are always stored as TObject pointers converted to void*, so that a
// comparison function can recover the item's own class through TObject safely.
template <class T> T* ItemAs(void* Item) {
    return static_cast<T*>(static_cast<TObject*>(Item));
}
template <class T> const T* ItemAs(const void* Item) {
    return static_cast<const T*>(static_cast<const TObject*>(Item));
}

// A TList of object references with an optional sort order and a search order. When Sorted is
// set the list is kept in SortCompare order and searched by halving with SearchCompare;
// otherwise the search is a linear scan. The list never owns its items: destroying it releases
// only the reference array, and subclasses free their items themselves.
class tList_F : public TList {
public:
    // An unsorted list with no comparison functions whose item class is the root object class.
    tList_F();
    ~tList_F() override = default;

    // Whether the list is kept in SortCompare order and searched by halving.
    bool Sorted() const { return FSorted; }
    // The order used for sorting, or nullptr.
    TListSortCompare SortCompare() const { return FSortCompare; }
    // The equality and order used by the searches, or nullptr.
    TListSortCompare SearchCompare() const { return FSearchCompare; }
    // The class of the objects that NewItem creates.
    TItemFactory ItemClass() const { return FItemClass; }
    // Installs the class of the objects that NewItem creates; nullptr restores the root class.
    void SetItemClass(TItemFactory Factory) { FItemClass = Factory ? Factory : NewRootObject; }

    // Appends Item as a TObject reference and returns its index. Hides the untyped append of
    // the base so every item enters the list in the form ItemAs expects.
    int32_t Add(TObject* Item) { return TList::Add(Item); }
    // Inserts Item before position Index (Index = Count appends).
    void Insert(int32_t Index, TObject* Item) { TList::Insert(Index, Item); }
    // The item at Index as a TObject; Index must lie in 0 … Count − 1.
    TObject* Item(int32_t Index) const { return ItemAs<TObject>(Get(Index)); }

    // Returns a new instance of the item class.
    virtual TObject* NewItem();
    // Inserts Item where Find places it; an item equal to an element goes before it. Returns
    // true.
    virtual bool AddSorted(TObject* Item);
    // Inserts Item unless an equal element exists, then re-sorts. A duplicate is deleted when
    // FreeIfDuplicate is set. Returns true.
    virtual bool AddUnique(TObject* Item, bool FreeIfDuplicate);
    // Removes every element equal to Item (without freeing them).
    virtual void RemoveAll(TObject* Item);

    // Installs the sort order and uses it for searching too; a non-null order sorts the list
    // and keeps it sorted, nullptr makes the list unsorted.
    void SetSortCompare(TListSortCompare Compare);
    // Installs the order used by the searches.
    void SetSearchCompare(TListSortCompare Compare);
    // Switches sorting on or off. Switching on needs a sort order and sorts the list; setting
    // the current state again does nothing, so false then true forces a re-sort.
    void SetSorted(bool Value);

    // Searches the whole list for an element equal to Item: SearchFrom(Item, 0, Index).
    bool Find(TObject* Item, int32_t& Index) const;
    // Searches for an element equal to Item: by halving from Start when the list is sorted,
    // otherwise by a linear scan of the whole list. On success Index is the element's position.
    // On failure Index is, for the halving search, the position of the last element that sorts
    // before Item (−1 if none), and −1 for the linear scan.
    bool SearchFrom(TObject* Item, int32_t Start, int32_t& Index) const;

private:
    // Sorts the list by SortCompare unless it already is in that order. A book is mostly
    // re-sorted when nothing in it has moved; the check costs one pass instead of a sort, and
    // only the order among equal elements can come out differently.
    void SortUnlessInOrder();

    bool FSorted = false;
    TListSortCompare FSortCompare = nullptr;
    TListSortCompare FSearchCompare = nullptr;
    TItemFactory FItemClass = NewRootObject;
};

} // namespace zivor

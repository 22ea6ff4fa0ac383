#include "book/List_F.h"

namespace zivor {

TObject* NewRootObject() {
    return new TObject();
}

tList_F::tList_F() {
    FItemClass = NewRootObject;
    SetSortCompare(nullptr);
}

TObject* tList_F::NewItem() {
    return FItemClass();
}

bool tList_F::AddSorted(TObject* Item) {
    int32_t Index = -1;
    if (Find(Item, Index))
        Insert(Index, Item);
    else if (Index < 0)
        Insert(0, Item);
    else if (Index >= Count() - 1)
        Add(Item);
    else
        Insert(Index + 1, Item);
    return true;
}

bool tList_F::AddUnique(TObject* Item, bool FreeIfDuplicate) {
    int32_t Index = -1;
    if (Find(Item, Index)) {
        if (FreeIfDuplicate) delete Item;
        return true;
    }
    if (Index < 0)
        Insert(0, Item);
    else if (Index >= Count() - 1)
        Add(Item);
    else
        Insert(Index + 1, Item);
    SetSorted(false);
    SetSorted(true);
    return true;
}

void tList_F::RemoveAll(TObject* Item) {
    int32_t Index = -1;
    while (Find(Item, Index)) Delete(Index);
}

void tList_F::SetSortCompare(TListSortCompare Compare) {
    FSortCompare = Compare;
    FSorted = Compare != nullptr;
    SetSearchCompare(Compare);
    if (FSorted) SortUnlessInOrder();
}

void tList_F::SetSearchCompare(TListSortCompare Compare) {
    FSearchCompare = Compare;
}

void tList_F::SetSorted(bool Value) {
    if (Value == FSorted) return;
    FSorted = Value && FSortCompare != nullptr;
    if (FSorted) SortUnlessInOrder();
}

void tList_F::SortUnlessInOrder() {
    for (int32_t I = 1; I < Count(); ++I)
        if (FSortCompare(Get(I - 1), Get(I)) > 0) {
            Sort(FSortCompare);
            return;
        }
}

bool tList_F::Find(TObject* Item, int32_t& Index) const {
    return SearchFrom(Item, 0, Index);
}

bool tList_F::SearchFrom(TObject* Item, int32_t Start, int32_t& Index) const {
    Index = -1;
    // Without a search order nothing can be equal to anything.
    if (FSearchCompare == nullptr) return false;
    void* Key = Item;
    if (!FSorted) {
        // The searched item is the first argument here, the list element the second.
        for (int32_t I = 0; I < Count(); ++I)
            if (FSearchCompare(Key, Get(I)) == 0) {
                Index = I;
                return true;
            }
        return false;
    }
    if (Count() < 1 || Start >= Count() || Start < 0) return false;
    int32_t Lo = Start;
    int32_t Hi = Count() - 1;
    for (;;) {
        // Hi never drops below Lo − 1, so Mid always names an element of the list.
        int32_t Mid = (Lo + Hi) / 2;
        int32_t R = FSearchCompare(Get(Mid), Key);
        if (R == 0) {
            Index = Mid;
            return true;
        }
        bool Last = Hi <= Lo;
        // The halving follows the sign of the comparison, not the direction of the values, so
        // a list sorted by a descending order is searched just as well.
        if (R < 0) {
            if (Last) {
                Index = Mid;
                return false;
            }
            Lo = Mid + 1;
        } else {
            if (Last) {
                Index = Mid - 1;
                return false;
            }
            Hi = Mid - 1;
        }
    }
}

} // namespace zivor

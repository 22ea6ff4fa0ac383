#pragma once
// The small class library the engine is written against: a root object class and a growable
// list of untyped references that never owns what it holds.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zivor {

// Root of every class whose instances are kept in lists; deleting through it is safe.
class TObject {
public:
    virtual ~TObject() = default;
};

// Comparison of two list items: negative when A sorts before B, 0 when equal, positive after.
using TListSortCompare = int32_t (*)(void* A, void* B);

// A growable array of untyped references with indexed access, insertion, deletion, search by
// identity and an in-place quicksort. It never frees the objects it refers to.
class TList : public TObject {
public:
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    ~TList() override = default;

    // Number of references held.
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    // The reference at Index; Index must lie in 0 … Count − 1.
    void* Get(int32_t Index) const { return Items[static_cast<size_t>(Index)]; }
    // Replaces the reference at Index.
    void Put(int32_t Index, void* Item) { Items[static_cast<size_t>(Index)] = Item; }
    // Appends Item and returns its index.
    int32_t Add(void* Item);
    // Inserts Item before position Index (Index = Count appends).
    void Insert(int32_t Index, void* Item);
    // Removes the reference at Index, closing the gap.
    void Delete(int32_t Index);
    // Position of the first reference equal to Item, or −1.
    int32_t IndexOf(const void* Item) const;
    // Removes the first reference equal to Item; returns its former index or −1.
    int32_t Remove(const void* Item);
    // Removes every reference.
    virtual void Clear();
    // Sorts the references in place with Compare (unstable quicksort).
    void Sort(TListSortCompare Compare);
    // Reserves room for Capacity references so later appends do not reallocate.
    void SetCapacity(int32_t Capacity) { Items.reserve(static_cast<size_t>(Capacity)); }

    // Read-only view of the reference array, for range loops.
    const std::vector<void*>& Raw() const { return Items; }

protected:
    std::vector<void*> Items;
};

} // namespace zivor

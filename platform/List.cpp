#include "platform/List.h"

#include <utility>

namespace zivor {

int32_t TList::Add(void* Item) {
    Items.push_back(Item);
    return Count() - 1;
}

void TList::Insert(int32_t Index, void* Item) {
    Items.insert(Items.begin() + Index, Item);
}

void TList::Delete(int32_t Index) {
    Items.erase(Items.begin() + Index);
}

int32_t TList::IndexOf(const void* Item) const {
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i] == Item) return static_cast<int32_t>(i);
    return -1;
}

int32_t TList::Remove(const void* Item) {
    int32_t Index = IndexOf(Item);
    if (Index >= 0) Delete(Index);
    return Index;
}

void TList::Clear() {
    Items.clear();
}

namespace {

// Hoare-partition quicksort with the middle element as pivot. The scans are bounded by the
// partition ends so an inconsistent comparison can misorder items but never run off the
// array; the larger half is handled by the loop, so the recursion depth stays logarithmic.
void QuickSort(void** A, int32_t L, int32_t R, TListSortCompare Compare) {
    while (L < R) {
        int32_t I = L, J = R;
        void* Pivot = A[L + (R - L) / 2];
        while (I <= J) {
            while (I < R && Compare(A[I], Pivot) < 0) ++I;
            while (J > L && Compare(A[J], Pivot) > 0) --J;
            if (I <= J) {
                std::swap(A[I], A[J]);
                ++I;
                --J;
            }
        }
        if (J - L < R - I) {
            if (L < J) QuickSort(A, L, J, Compare);
            L = I;
        } else {
            if (I < R) QuickSort(A, I, R, Compare);
            R = J;
        }
    }
}

} // namespace

void TList::Sort(TListSortCompare Compare) {
    if (Items.size() > 1 && Compare != nullptr) QuickSort(Items.data(), 0, Count() - 1, Compare);
}

} // namespace zivor

// The sorted list base of the book classes: sorting switches, halving search that follows
// the comparison's sign, the linear scan and its argument order, and the inserting and
// removing operations.

#include <vector>

#include "book/List_F.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

// A list item holding one number; counts how many instances were destroyed.
class TNumber : public TObject {
public:
    TNumber() = default;
    explicit TNumber(int AValue) : Value(AValue) {}
    ~TNumber() override { ++Destroyed; }
    int Value = 0;
    static inline int Destroyed = 0;
};

// Orders numbers from the largest down.
int32_t Descending(void* A, void* B) {
    return ItemAs<TNumber>(B)->Value - ItemAs<TNumber>(A)->Value;
}
// Orders numbers from the smallest up.
int32_t Ascending(void* A, void* B) {
    return ItemAs<TNumber>(A)->Value - ItemAs<TNumber>(B)->Value;
}

// The first arguments passed to RecordingCompare, which orders like Descending.
std::vector<const void*> FirstArguments;
int32_t RecordingCompare(void* A, void* B) {
    FirstArguments.push_back(A);
    return Descending(A, B);
}

// A list that owns its numbers, so the tests need not free them.
class BookListTest : public ::testing::Test {
protected:
    ~BookListTest() override {
        for (TNumber* N : Owned) delete N;
    }
    TNumber* Make(int Value) {
        Owned.push_back(new TNumber(Value));
        return Owned.back();
    }
    void Fill(std::initializer_list<int> Values) {
        for (int V : Values) List.Add(Make(V));
    }
    std::vector<int> Values() const {
        std::vector<int> Out;
        for (int32_t I = 0; I < List.Count(); ++I)
            Out.push_back(ItemAs<TNumber>(List.Get(I))->Value);
        return Out;
    }
    tList_F List;
    std::vector<TNumber*> Owned;
};

TEST_F(BookListTest, FreshListIsUnsortedWithoutOrdersAndFindsNothing) {
    EXPECT_FALSE(List.Sorted());
    EXPECT_EQ(List.SortCompare(), nullptr);
    EXPECT_EQ(List.SearchCompare(), nullptr);
    int32_t Index = 7;
    EXPECT_FALSE(List.Find(Make(1), Index));
    EXPECT_EQ(Index, -1);
    List.SetSortCompare(Descending);
    Index = 7;
    EXPECT_FALSE(List.Find(Make(1), Index));
    EXPECT_EQ(Index, -1);
}

TEST_F(BookListTest, SetSortCompareSortsAndInstallsTheSearchOrder) {
    Fill({30, 10, 50, 20, 40});
    List.SetSortCompare(Descending);
    EXPECT_TRUE(List.Sorted());
    EXPECT_EQ(List.SearchCompare(), Descending);
    EXPECT_EQ(Values(), (std::vector<int>{50, 40, 30, 20, 10}));
    List.SetSortCompare(nullptr);
    EXPECT_FALSE(List.Sorted());
    EXPECT_EQ(List.SearchCompare(), nullptr);
}

// Halving over a descending list: a found element's index, or the last element that sorts
// before the item (−1 before all of them).
TEST_F(BookListTest, HalvingFollowsTheSignOfADescendingOrder) {
    Fill({50, 40, 30, 20, 10});
    List.SetSortCompare(Descending);
    struct TCase {
        int Value;
        bool Found;
        int32_t Index;
    } Cases[] = {{50, true, 0},  {40, true, 1},   {30, true, 2},  {20, true, 3},
                 {10, true, 4},  {60, false, -1}, {45, false, 0}, {35, false, 1},
                 {25, false, 2}, {15, false, 3},  {5, false, 4}};
    for (const TCase& C : Cases) {
        int32_t Index = 99;
        EXPECT_EQ(List.Find(Make(C.Value), Index), C.Found) << C.Value;
        EXPECT_EQ(Index, C.Index) << C.Value;
    }
    // The same values in ascending order are found just as well.
    List.SetSortCompare(Ascending);
    int32_t Index = -1;
    EXPECT_TRUE(List.Find(Make(40), Index));
    EXPECT_EQ(Index, 3);
    EXPECT_FALSE(List.Find(Make(35), Index));
    EXPECT_EQ(Index, 2);
}

TEST_F(BookListTest, SearchFromStartsWhereToldAndRejectsStartsOutsideTheList) {
    Fill({50, 40, 30, 20, 10});
    List.SetSortCompare(Descending);
    int32_t Index = 0;
    EXPECT_TRUE(List.SearchFrom(Make(20), 2, Index));
    EXPECT_EQ(Index, 3);
    EXPECT_FALSE(List.SearchFrom(Make(50), 2, Index));
    for (int32_t Start : {-1, 5, 9}) {
        Index = 0;
        EXPECT_FALSE(List.SearchFrom(Make(30), Start, Index)) << Start;
        EXPECT_EQ(Index, -1) << Start;
    }
}

TEST_F(BookListTest, LinearScanPassesTheItemFirstAndHalvingTheElementFirst) {
    Fill({30, 10, 20, 10});
    TNumber* Key = Make(10);
    List.SetSearchCompare(RecordingCompare); // unsorted: linear scan
    FirstArguments.clear();
    int32_t Index = -1;
    EXPECT_TRUE(List.Find(Key, Index));
    EXPECT_EQ(Index, 1); // the first equal element
    ASSERT_FALSE(FirstArguments.empty());
    for (const void* A : FirstArguments) EXPECT_EQ(A, static_cast<TObject*>(Key));

    List.SetSortCompare(Descending);
    List.SetSearchCompare(RecordingCompare);
    FirstArguments.clear();
    EXPECT_TRUE(List.Find(Key, Index));
    ASSERT_FALSE(FirstArguments.empty());
    for (const void* A : FirstArguments) EXPECT_NE(A, static_cast<TObject*>(Key));
}

TEST_F(BookListTest, SetSortedNeedsAnOrderAndSortsOnlyWhenItChanges) {
    Fill({10, 30, 20});
    List.SetSorted(true); // no sort order: stays unsorted
    EXPECT_FALSE(List.Sorted());
    EXPECT_EQ(Values(), (std::vector<int>{10, 30, 20}));

    List.SetSortCompare(Descending);
    ItemAs<TNumber>(List.Get(0))->Value = 5; // now 5, 20, 10: out of order
    List.SetSorted(true);
    EXPECT_EQ(Values(), (std::vector<int>{5, 20, 10})); // already sorted: nothing happens
    List.SetSorted(false);
    EXPECT_FALSE(List.Sorted());
    List.SetSorted(true);
    EXPECT_TRUE(List.Sorted());
    EXPECT_EQ(Values(), (std::vector<int>{20, 10, 5}));
}

TEST_F(BookListTest, AddSortedKeepsTheOrderAndPutsEqualItemsBeforeTheirTwin) {
    List.SetSortCompare(Descending);
    for (int V : {30, 10, 50, 20, 40}) EXPECT_TRUE(List.AddSorted(Make(V)));
    EXPECT_EQ(Values(), (std::vector<int>{50, 40, 30, 20, 10}));
    TNumber* Twin = Make(30);
    List.AddSorted(Twin);
    EXPECT_EQ(Values(), (std::vector<int>{50, 40, 30, 30, 20, 10}));
    EXPECT_EQ(List.IndexOf(static_cast<TObject*>(Twin)), 2);

    tList_F Unsorted;
    Unsorted.SetSearchCompare(Descending);
    TNumber* A = Make(1);
    TNumber* B = Make(2);
    Unsorted.AddSorted(A);
    Unsorted.AddSorted(B); // not found in an unsorted list: goes to the front
    EXPECT_EQ(Unsorted.Item(0), B);
    EXPECT_EQ(Unsorted.Item(1), A);
}

TEST_F(BookListTest, AddUniqueRefusesDuplicatesAndFreesThemWhenAsked) {
    List.SetSortCompare(Descending);
    for (int V : {30, 10, 20}) EXPECT_TRUE(List.AddUnique(Make(V), false));
    EXPECT_EQ(Values(), (std::vector<int>{30, 20, 10}));

    EXPECT_TRUE(List.AddUnique(Make(20), false));
    EXPECT_EQ(List.Count(), 3);

    int Before = TNumber::Destroyed;
    EXPECT_TRUE(List.AddUnique(new TNumber(20), true)); // freed as a duplicate
    EXPECT_EQ(TNumber::Destroyed, Before + 1);
    EXPECT_EQ(Values(), (std::vector<int>{30, 20, 10}));
}

TEST_F(BookListTest, RemoveAllDeletesEveryEqualElementWithoutFreeingIt) {
    Fill({20, 10, 20, 30, 20});
    List.SetSortCompare(Descending);
    int Before = TNumber::Destroyed;
    List.RemoveAll(Make(20));
    EXPECT_EQ(Values(), (std::vector<int>{30, 10}));
    EXPECT_EQ(TNumber::Destroyed, Before);
    List.RemoveAll(Make(99)); // nothing equal: nothing happens
    EXPECT_EQ(List.Count(), 2);
}

TEST_F(BookListTest, NewItemCreatesAFreshInstanceOfTheItemClass) {
    std::unique_ptr<TObject> Root(List.NewItem());
    EXPECT_NE(Root, nullptr);
    EXPECT_EQ(dynamic_cast<TNumber*>(Root.get()), nullptr);

    List.SetItemClass([]() -> TObject* { return new TNumber(); });
    std::unique_ptr<TObject> Item(List.NewItem());
    auto* Number = dynamic_cast<TNumber*>(Item.get());
    ASSERT_NE(Number, nullptr);
    EXPECT_EQ(Number->Value, 0);
    EXPECT_EQ(List.Count(), 0); // creating an item does not add it
}

} // namespace
} // namespace zivor

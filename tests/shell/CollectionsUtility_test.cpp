/*
 * Checks the list helpers: shuffling, combining, and taking or removing elements, including on
 * empty and missing lists. Random results are tested by seeding the generator and repeating often
 * enough for every possible result to turn up. Where there is no element to return, the helpers
 * give the type's default value.
 */
#include "shell/CollectionsUtility.h"

#include "platform/engine/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using Orvanta::CollectionsUtility;

TEST(CollectionsUtility, ShuffleKeepsTheElementsAndReachesEveryOrder) {
    std::set<std::vector<int>> orders;
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        CollectionsUtility::Seed(seed);
        std::vector<int> list{1, 2, 3};
        CollectionsUtility::Shuffle(list);
        std::vector<int> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        // Sorting a copy shows that nothing was lost or doubled, while the shuffled order itself
        // is kept for the set.
        ASSERT_EQ(sorted, (std::vector<int>{1, 2, 3})) << "seed " << seed;
        orders.insert(list);
    }
    // Three distinct elements have 3! = 6 orders, and the 200 seeds together must produce each of
    // them.
    EXPECT_EQ(orders.size(), 6u);
}

TEST(CollectionsUtility, ShuffleOfAnArrayAndOfTinyLists) {
    std::array<std::string, 4> array{"a", "b", "c", "d"};
    CollectionsUtility::Shuffle(array);
    std::sort(array.begin(), array.end());
    EXPECT_EQ(array, (std::array<std::string, 4>{"a", "b", "c", "d"}));

    std::vector<int> empty, one{7};
    CollectionsUtility::Shuffle(empty);
    CollectionsUtility::Shuffle(one);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one, std::vector<int>{7});
}

TEST(CollectionsUtility, CombineAppendsMissingElementsInOrderWithoutDuplicates) {
    std::vector<std::string> list{"b", "a"};
    // Walking the second list: "c" is appended, "a" is skipped, "d" is appended, the second "c" is
    // skipped because it was just added, "b" is skipped and "e" is appended.
    CollectionsUtility::Combine(list, {"c", "a", "d", "c", "b", "e"});
    EXPECT_EQ(list, (std::vector<std::string>{"b", "a", "c", "d", "e"}));

    // Source and target are the same vector here. Nothing is missing, so it must stay at five
    // elements.
    CollectionsUtility::Combine(list, list);
    EXPECT_EQ(list.size(), 5u);
}

TEST(CollectionsUtility, LastElementAndRemoveLastOnMissingAndEmptyLists) {
    std::vector<int> empty;
    const std::vector<int>* missing = nullptr;
    EXPECT_EQ(CollectionsUtility::LastElement(empty), 0);
    EXPECT_EQ(CollectionsUtility::LastElement(missing), 0);
    EXPECT_EQ(CollectionsUtility::LastElement(std::vector<std::string>{}), "");
    CollectionsUtility::RemoveLast(empty);
    // The pointer overload accepts null and does nothing; the cast is needed to choose the element
    // type.
    CollectionsUtility::RemoveLast(static_cast<std::vector<int>*>(nullptr));
    EXPECT_TRUE(empty.empty());

    std::vector<int> list{1, 2, 3};
    EXPECT_EQ(CollectionsUtility::LastElement(list), 3);
    CollectionsUtility::RemoveLast(list);
    EXPECT_EQ(list, (std::vector<int>{1, 2}));
}

TEST(CollectionsUtility, RandomPicksComeFromTheListOrAreTheDefault) {
    // A fixed seed makes the hundred draws the same in every run.
    engine::Random::Seed(42);
    const std::vector<int> list{4, 5, 6};
    std::set<int> seen;
    for (int i = 0; i < 100; ++i) {
        seen.insert(CollectionsUtility::RandomElement(list));
        EXPECT_EQ(CollectionsUtility::RandomElementOrEmpty(list, 1.5f), 0);  // always "empty"
        const int picked = CollectionsUtility::RandomElementOrEmpty(list, -1.0f);  // never "empty"
        EXPECT_TRUE(picked >= 4 && picked <= 6) << picked;
    }
    EXPECT_EQ(seen, (std::set<int>{4, 5, 6}));
    EXPECT_EQ(CollectionsUtility::RandomElement(std::vector<int>{}), 0);
    EXPECT_EQ(CollectionsUtility::RandomElementOrEmpty(std::vector<int>{}, 0.0f), 0);
}

} // namespace

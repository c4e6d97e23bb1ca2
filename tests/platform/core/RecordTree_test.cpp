/*
 * Drives the tree with long runs of inserts and erases and holds a plain sorted vector beside it
 * as the expected answer. The tree stores bare slot numbers and knows no order of its own: the
 * caller finds the place with lowerBound and a predicate over the model's keys, then inserts or
 * erases there. Each change goes to both containers, so contents, ranks and size can be compared
 * at intervals along with the tree's own verify.
 */
#include "platform/core/RecordTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using gv::detail::RecordTree;

namespace {

// Elements are ordered by key[slot], then by slot (as the dataset does).
struct Model {
    std::vector<int> key;
    // The slot breaks ties, so no two different slots compare equal and each has exactly one
    // place: with keys 7, 7 in slots 2 and 5, slot 2 comes first.
    bool less(std::uint32_t a, std::uint32_t b) const { return key[a] != key[b] ? key[a] < key[b] : a < b; }
};

std::vector<std::uint32_t> contents(const RecordTree& t)
{
    std::vector<std::uint32_t> out;
    for (auto p = t.begin(); !p.atEnd(); p = t.next(p))
        out.push_back(t.at(p));
    return out;
}

} // namespace

TEST(RecordTree, RandomInsertsAndErasesKeepOrderCountsAndRanks)
{
    std::mt19937 rng(42);
    Model m;
    RecordTree t;
    std::vector<std::uint32_t> expect;
    for (int round = 0; round < 20000; ++round) {
        // About one round in three erases, so the tree grows by about a third of the rounds, to
        // some 6,700 elements at the end.
        const bool erase = !expect.empty() && rng() % 3 == 0;
        if (erase) {
            const std::uint32_t s = expect[rng() % expect.size()];
            // The predicate must be true for a leading run of the elements and false after it. The
            // position found is the first element not less than s, which is s itself as it is
            // present.
            auto p = t.lowerBound([&](std::uint32_t e) { return m.less(e, s); });
            ASSERT_EQ(t.at(p), s);
            t.erase(p);
            expect.erase(std::find(expect.begin(), expect.end(), s));
        } else {
            const auto s = static_cast<std::uint32_t>(m.key.size());
            // The key has to be stored before the search below, since less(e, s) reads key[s]. The
            // new slot is the highest yet, so it lands after its equals.
            m.key.push_back(static_cast<int>(rng() % 500)); // many equal keys
            auto p = t.lowerBound([&](std::uint32_t e) { return m.less(e, s); });
            t.insert(p, s);
            expect.insert(std::lower_bound(expect.begin(), expect.end(), s,
                                           [&](std::uint32_t a, std::uint32_t b) { return m.less(a, b); }),
                          s);
        }
        if (round % 997 == 0) {
            ASSERT_TRUE(t.verify());
            ASSERT_EQ(contents(t), expect);
        }
    }
    ASSERT_TRUE(t.verify());
    ASSERT_EQ(t.size(), expect.size());
    for (std::size_t k = 0; k < expect.size(); k += 37) {
        auto p = t.select(k);
        EXPECT_EQ(t.at(p), expect[k]);
        EXPECT_EQ(t.rank(p), k);
    }
    // Walking backwards from the end sees the same order reversed.
    std::vector<std::uint32_t> back;
    // Stepping back from the first element gives an at-end position, which stops the loop.
    for (auto p = t.prev(t.end()); !p.atEnd(); p = t.prev(p))
        back.push_back(t.at(p));
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, expect);
    // Erase at random down to nothing: leaves and inner nodes go away.
    while (!t.empty()) {
        auto p = t.select(rng() % t.size());
        const std::uint32_t s = t.at(p);
        auto after = t.erase(p);
        expect.erase(std::find(expect.begin(), expect.end(), s));
        // s is already gone from expect, so its lower bound is the index of the element that
        // followed it, or the size when s was the last.
        const auto i = static_cast<std::size_t>(std::lower_bound(expect.begin(), expect.end(), s,
                                                [&](std::uint32_t a, std::uint32_t b) { return m.less(a, b); }) -
                                                expect.begin());
        ASSERT_EQ(after.atEnd() ? expect.size() : t.rank(after), i); // erase answers the next element
        if (t.size() % 1000 == 0) {
            ASSERT_TRUE(t.verify());
            ASSERT_EQ(contents(t), expect);
        }
    }
    EXPECT_TRUE(t.verify());
    EXPECT_TRUE(t.begin().atEnd());
}

TEST(RecordTree, AppendsInOrderPackTheLeavesAndBulkLoadMatches)
{
    RecordTree t;
    std::vector<std::uint32_t> all;
    for (std::uint32_t s = 0; s < 100000; ++s) {
        t.insert(t.end(), s);
        all.push_back(s);
    }
    EXPECT_TRUE(t.verify());
    EXPECT_LT(t.bytes(), 100000 * 5); // about 4 bytes a record when packed
    RecordTree b;
    b.assign(all);
    EXPECT_TRUE(b.verify());
    EXPECT_EQ(contents(b), all);
    EXPECT_EQ(b.at(b.select(54321)), 54321u);
    // Inserting in the middle of a bulk-loaded tree splits correctly.
    b.insert(b.select(500), 999999);
    EXPECT_TRUE(b.verify());
    // The insert went in front of the element then at rank 500, so the new one takes rank 500 and
    // the old one moves to 501.
    EXPECT_EQ(b.at(b.select(500)), 999999u);
    EXPECT_EQ(b.rank(b.select(501)), 501u);
}

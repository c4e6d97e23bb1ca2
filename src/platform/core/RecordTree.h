#pragma once

// An order-statistics B+ tree of record slots for the dataset's index. The
// tree holds no keys: the caller's predicate compares slots through the
// dataset's columns. Leaves are linked, every inner node keeps the element
// count and the first slot of each child, so search, insert, erase, rank and
// select are O(log n) and stepping along the leaves is O(1).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gv::detail {

class RecordTree {
public:
    using Slot = std::uint32_t;
    static constexpr int kLeafCap = 128;
    static constexpr int kInnerCap = 64;

    struct Inner;
    struct Node {
        Inner* parent = nullptr;
        std::uint16_t slotInParent = 0;
        std::uint16_t n = 0;
        bool leaf = true;
    };
    struct Leaf : Node {
        Leaf* prev = nullptr;
        Leaf* next = nullptr;
        Slot items[kLeafCap];
    };
    struct Inner : Node {
        std::uint64_t total = 0;
        Node* child[kInnerCap];
        std::uint32_t count[kInnerCap];
        Slot first[kInnerCap];
    };

    // A position: an element, or the end (leaf == nullptr).
    struct Pos {
        Leaf* leaf = nullptr;
        int i = 0;
        bool atEnd() const { return leaf == nullptr; }
        friend bool operator==(const Pos&, const Pos&) = default;
    };

    RecordTree() = default;
    ~RecordTree();
    RecordTree(const RecordTree&) = delete;
    RecordTree& operator=(const RecordTree&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Changes with every insert and erase, so that a cached position can be
    // trusted only while it is unchanged.
    std::uint64_t version() const { return version_; }

    void clear();
    // Replaces the contents by slots already in order.
    void assign(const std::vector<Slot>& ordered);

    Pos begin() const { return head_ && head_->n ? Pos{head_, 0} : Pos{}; }
    Pos end() const { return Pos{}; }
    Pos next(Pos p) const;
    Pos prev(Pos p) const; // prev(end()) is the last element
    Slot at(Pos p) const { return p.leaf->items[p.i]; }
    Slot back() const { return tail_->items[tail_->n - 1]; }

    // The first element e for which before(e) is false; the elements must be
    // partitioned by before (all "before" ones first).
    template <typename Before>
    Pos lowerBound(Before&& before) const
    {
        if (!root_)
            return Pos{};
        const Node* x = root_;
        while (!x->leaf) {
            auto* in = static_cast<const Inner*>(x);
            const int c = firstNotBefore(in->first, in->n, before);
            x = in->child[c > 0 ? c - 1 : 0];
        }
        auto* lf = const_cast<Leaf*>(static_cast<const Leaf*>(x));
        const int lo = firstNotBefore(lf->items, lf->n, before);
        if (lo < lf->n)
            return Pos{lf, lo};
        return lf->next ? Pos{lf->next, 0} : Pos{};
    }

    // Inserts slot before position p (end() appends); returns its position.
    Pos insert(Pos p, Slot slot);
    // Removes the element at p; returns the position of the element after it.
    Pos erase(Pos p);

    std::size_t rank(Pos p) const; // elements before p
    Pos select(std::size_t k) const; // the element of rank k; end() when k >= size()

    std::size_t bytes() const;
    // Checks the counts, first elements, parent links and the leaf chain.
    bool verify() const;

private:
    template <typename Before>
    static int firstNotBefore(const Slot* items, int n, Before& before)
    {
        int lo = 0, hi = n;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (before(items[mid]))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
    static std::uint64_t totalOf(const Node* x);
    static Slot firstOf(const Node* x);
    void fixUp(Node* x);
    void insertChild(Inner* parent, int at, Node* child);
    void removeChild(Inner* parent, int at);
    void freeNode(Node* x);

    Node* root_ = nullptr;
    Leaf* head_ = nullptr;
    Leaf* tail_ = nullptr;
    std::size_t size_ = 0;
    std::size_t leaves_ = 0;
    std::size_t inners_ = 0;
    std::uint64_t version_ = 0;
};

} // namespace gv::detail

/*
 * Keeps an ordered sequence of slots in linked leaves under inner nodes that cache each child's
 * element count and first slot. Insert and erase edit a leaf, then either nudge the caches along
 * its path or, when nodes are added or removed, recompute them with fixUp. Rank climbs the parent
 * links adding the counts to the left and select descends subtracting them, so both need exact
 * caches. Sparse nodes are not merged; a node goes when it is empty or is a root with a single
 * child.
 */
#include "platform/core/RecordTree.h"

#include <algorithm>
#include <cstring>

namespace gv::detail {

namespace {

bool rightmost(const RecordTree::Node* x)
{
    for (; x->parent; x = x->parent)
        if (x->slotInParent != x->parent->n - 1)
            return false;
    return true;
}

} // namespace

RecordTree::~RecordTree()
{
    clear();
}

void RecordTree::freeNode(Node* x)
{
    // Node has no virtual destructor, so the leaf flag must pick the real type before delete.
    if (x->leaf) {
        delete static_cast<Leaf*>(x);
        return;
    }
    auto* in = static_cast<Inner*>(x);
    for (int i = 0; i < in->n; ++i)
        freeNode(in->child[i]);
    delete in;
}

void RecordTree::clear()
{
    if (root_)
        freeNode(root_);
    root_ = nullptr;
    head_ = tail_ = nullptr;
    size_ = leaves_ = inners_ = 0;
    // Positions cached by a caller now point to freed leaves, so the version moves here too.
    ++version_;
}

std::uint64_t RecordTree::totalOf(const Node* x)
{
    return x->leaf ? x->n : static_cast<const Inner*>(x)->total;
}

RecordTree::Slot RecordTree::firstOf(const Node* x)
{
    return x->leaf ? static_cast<const Leaf*>(x)->items[0] : static_cast<const Inner*>(x)->first[0];
}

// Recomputes the entries of x's ancestors from scratch (after a split or a
// removed child, when counts along several paths may be stale).
void RecordTree::fixUp(Node* x)
{
    if (!x->leaf) {
        auto* in = static_cast<Inner*>(x);
        in->total = 0;
        for (int i = 0; i < in->n; ++i)
            in->total += in->count[i];
    }
    while (x->parent) {
        Inner* p = x->parent;
        const int s = x->slotInParent;
        p->count[s] = static_cast<std::uint32_t>(totalOf(x));
        p->first[s] = firstOf(x);
        p->total = 0;
        for (int i = 0; i < p->n; ++i)
            p->total += p->count[i];
        x = p;
    }
}

namespace {

// The cheap path: one element more or less in a leaf, no structural change.
void adjustAncestors(RecordTree::Leaf* lf, int delta)
{
    RecordTree::Node* x = lf;
    while (x->parent) {
        RecordTree::Inner* p = x->parent;
        const int s = x->slotInParent;
        p->count[s] = static_cast<std::uint32_t>(static_cast<int>(p->count[s]) + delta);
        p->total = static_cast<std::uint64_t>(static_cast<std::int64_t>(p->total) + delta);
        // Refreshed each time because an edit at index 0 changes the leaf's first slot. Going
        // upwards, first[0] of an inner x is already current when it is copied. The leaf must not
        // be empty, or a leftover slot would be spread.
        p->first[s] = x->leaf ? static_cast<RecordTree::Leaf*>(x)->items[0]
                              : static_cast<RecordTree::Inner*>(x)->first[0];
        x = p;
    }
}

} // namespace

// Puts c before index at of p. A full p splits, and its new right sibling goes into the parent by
// the same call, so splits can climb until they create a new root.
void RecordTree::insertChild(Inner* p, int at, Node* c)
{
    if (p->n < kInnerCap) {
        // Moves from the right end so no entry is overwritten too early; each moved child must
        // learn its new index, which rank and fixUp use.
        for (int k = p->n; k > at; --k) {
            p->child[k] = p->child[k - 1];
            p->count[k] = p->count[k - 1];
            p->first[k] = p->first[k - 1];
            p->child[k]->slotInParent = static_cast<std::uint16_t>(k);
        }
        p->child[at] = c;
        p->count[at] = static_cast<std::uint32_t>(totalOf(c));
        p->first[at] = firstOf(c);
        c->parent = p;
        c->slotInParent = static_cast<std::uint16_t>(at);
        ++p->n;
        fixUp(p);
        return;
    }
    auto* q = new Inner;
    ++inners_;
    q->leaf = false;
    // Appending on the right edge keeps the full node full, so that records
    // appended in key order pack the tree densely.
    const int keep = (at == p->n && rightmost(p)) ? p->n : kInnerCap / 2;
    // With 64 children and at = 40, children 32 to 63 move to q and c lands at q's index 8. On the
    // right edge nothing moves and c becomes q's only child.
    for (int k = keep; k < p->n; ++k) {
        const int j = k - keep;
        q->child[j] = p->child[k];
        q->count[j] = p->count[k];
        q->first[j] = p->first[k];
        q->child[j]->parent = q;
        q->child[j]->slotInParent = static_cast<std::uint16_t>(j);
    }
    q->n = static_cast<std::uint16_t>(p->n - keep);
    p->n = static_cast<std::uint16_t>(keep);
    // On the right edge at equals keep, so only the first test sends c to the empty q; p is still
    // full there and would split again without end.
    if (keep == kInnerCap || at > keep)
        insertChild(q, at - keep, c);
    else
        insertChild(p, at, c);
    fixUp(p);
    fixUp(q);
    if (!p->parent) {
        auto* r = new Inner;
        ++inners_;
        r->leaf = false;
        r->child[0] = p;
        r->count[0] = static_cast<std::uint32_t>(totalOf(p));
        r->first[0] = firstOf(p);
        p->parent = r;
        p->slotInParent = 0;
        r->n = 1;
        root_ = r;
        insertChild(r, 1, q);
    } else {
        insertChild(p->parent, p->slotInParent + 1, q);
        // Inserting q may have split the parent and moved p under another one, so p's path is
        // recomputed through its current parent link.
        fixUp(p);
    }
}

RecordTree::Pos RecordTree::insert(Pos p, Slot slot)
{
    ++version_;
    ++size_;
    if (!root_) {
        auto* lf = new Leaf;
        ++leaves_;
        lf->items[0] = slot;
        lf->n = 1;
        root_ = head_ = tail_ = lf;
        return Pos{lf, 0};
    }
    Leaf* lf = p.atEnd() ? tail_ : p.leaf;
    const int i = p.atEnd() ? tail_->n : p.i;
    if (lf->n < kLeafCap) {
        std::memmove(lf->items + i + 1, lf->items + i, sizeof(Slot) * static_cast<std::size_t>(lf->n - i));
        lf->items[i] = slot;
        ++lf->n;
        adjustAncestors(lf, +1);
        return Pos{lf, i};
    }
    auto* nl = new Leaf;
    ++leaves_;
    Pos result;
    // Appending to a full tail opens a fresh leaf for the one slot and leaves the old one full, so
    // ordered input does not leave half-empty leaves behind.
    if (lf == tail_ && i == lf->n) {
        nl->items[0] = slot;
        nl->n = 1;
        result = Pos{nl, 0};
    } else {
        const int half = kLeafCap / 2;
        std::memcpy(nl->items, lf->items + half, sizeof(Slot) * static_cast<std::size_t>(kLeafCap - half));
        nl->n = static_cast<std::uint16_t>(kLeafCap - half);
        lf->n = static_cast<std::uint16_t>(half);
        // The cut is at 64. Index 64 itself goes to the end of lf, which now has room, while index
        // 100 becomes index 36 of nl.
        Leaf* target = i <= half ? lf : nl;
        const int j = i <= half ? i : i - half;
        std::memmove(target->items + j + 1, target->items + j, sizeof(Slot) * static_cast<std::size_t>(target->n - j));
        target->items[j] = slot;
        ++target->n;
        result = Pos{target, j};
    }
    nl->next = lf->next;
    nl->prev = lf;
    if (lf->next)
        lf->next->prev = nl;
    else
        tail_ = nl;
    lf->next = nl;
    if (!lf->parent) {
        auto* r = new Inner;
        ++inners_;
        r->leaf = false;
        r->child[0] = lf;
        r->count[0] = lf->n;
        r->first[0] = lf->items[0];
        lf->parent = r;
        lf->slotInParent = 0;
        r->n = 1;
        r->total = lf->n;
        root_ = r;
        insertChild(r, 1, nl);
    } else {
        insertChild(lf->parent, lf->slotInParent + 1, nl);
    }
    // The count of lf held by its parent is stale since the split, and the two leaves may now sit
    // under different parents, so both paths are recomputed.
    fixUp(lf);
    fixUp(nl);
    return result;
}

// Drops entry at from p without touching the child, which the caller has already deleted. If p is
// left empty it is deleted too and removed from its own parent in the same way.
void RecordTree::removeChild(Inner* p, int at)
{
    for (int k = at; k + 1 < p->n; ++k) {
        p->child[k] = p->child[k + 1];
        p->count[k] = p->count[k + 1];
        p->first[k] = p->first[k + 1];
        p->child[k]->slotInParent = static_cast<std::uint16_t>(k);
    }
    --p->n;
    if (p->n == 0) {
        Inner* gp = p->parent;
        const int s = p->slotInParent;
        delete p;
        --inners_;
        if (!gp) {
            root_ = nullptr;
            return;
        }
        removeChild(gp, s);
        return;
    }
    fixUp(p);
    // A root with one child adds a level without dividing anything, so such roots are peeled off.
    // The new root's parent must become null, since that is where upward walks stop.
    while (root_ && !root_->leaf && root_->n == 1) {
        auto* r = static_cast<Inner*>(root_);
        root_ = r->child[0];
        root_->parent = nullptr;
        root_->slotInParent = 0;
        delete r;
        --inners_;
    }
}

// p must be an element, not the end: its leaf is used unchecked. Later positions in that leaf
// shift down, and the leaf is freed when its last element goes, so callers continue from the
// returned position.
RecordTree::Pos RecordTree::erase(Pos p)
{
    ++version_;
    --size_;
    Leaf* lf = p.leaf;
    const int i = p.i;
    std::memmove(lf->items + i, lf->items + i + 1, sizeof(Slot) * static_cast<std::size_t>(lf->n - i - 1));
    --lf->n;
    if (lf->n > 0) {
        adjustAncestors(lf, -1);
        if (i < lf->n)
            return Pos{lf, i};
        return lf->next ? Pos{lf->next, 0} : Pos{};
    }
    // Taken before the leaf is deleted. It stays valid through removeChild, which frees inner
    // nodes but no leaves.
    Leaf* after = lf->next;
    if (lf->prev)
        lf->prev->next = lf->next;
    else
        head_ = lf->next;
    if (lf->next)
        lf->next->prev = lf->prev;
    else
        tail_ = lf->prev;
    Inner* parent = lf->parent;
    const int s = lf->slotInParent;
    delete lf;
    --leaves_;
    if (!parent)
        root_ = nullptr;
    else
        removeChild(parent, s);
    return after ? Pos{after, 0} : Pos{};
}

RecordTree::Pos RecordTree::next(Pos p) const
{
    if (p.atEnd())
        return p;
    if (p.i + 1 < p.leaf->n)
        return Pos{p.leaf, p.i + 1};
    return p.leaf->next ? Pos{p.leaf->next, 0} : Pos{};
}

RecordTree::Pos RecordTree::prev(Pos p) const
{
    if (p.atEnd())
        return tail_ ? Pos{tail_, tail_->n - 1} : Pos{};
    if (p.i > 0)
        return Pos{p.leaf, p.i - 1};
    return p.leaf->prev ? Pos{p.leaf->prev, p.leaf->prev->n - 1} : Pos{};
}

std::size_t RecordTree::rank(Pos p) const
{
    if (p.atEnd())
        return size_;
    // Index 5 in the third leaf under a root, with counts 128 and 128 to its left, gives 5 + 128 +
    // 128 = 261.
    std::size_t r = static_cast<std::size_t>(p.i);
    const Node* x = p.leaf;
    while (x->parent) {
        const Inner* q = x->parent;
        for (int k = 0; k < x->slotInParent; ++k)
            r += q->count[k];
        x = q;
    }
    return r;
}

RecordTree::Pos RecordTree::select(std::size_t k) const
{
    if (k >= size_)
        return Pos{};
    const Node* x = root_;
    while (!x->leaf) {
        auto* in = static_cast<const Inner*>(x);
        int i = 0;
        // With counts 128, 128, 40 and k = 260, subtracting leaves 132, then 4, so the search goes
        // on for element 4 of the third child. The bound on i stops at the last child.
        while (i + 1 < in->n && k >= in->count[i]) {
            k -= in->count[i];
            ++i;
        }
        x = in->child[i];
    }
    return Pos{const_cast<Leaf*>(static_cast<const Leaf*>(x)), static_cast<int>(k)};
}

void RecordTree::assign(const std::vector<Slot>& ordered)
{
    clear();
    if (ordered.empty())
        return;
    std::vector<Node*> level;
    Leaf* prevLeaf = nullptr;
    for (std::size_t at = 0; at < ordered.size(); at += kLeafCap) {
        auto* lf = new Leaf;
        ++leaves_;
        const std::size_t n = std::min<std::size_t>(kLeafCap, ordered.size() - at);
        std::memcpy(lf->items, ordered.data() + at, sizeof(Slot) * n);
        lf->n = static_cast<std::uint16_t>(n);
        lf->prev = prevLeaf;
        if (prevLeaf)
            prevLeaf->next = lf;
        else
            head_ = lf;
        prevLeaf = lf;
        level.push_back(lf);
    }
    tail_ = prevLeaf;
    // Each pass puts up to 64 nodes under one parent until a single node is left: 79 leaves give 2
    // inner nodes, then a root. A lone leaf skips the loop and is the root itself.
    while (level.size() > 1) {
        std::vector<Node*> up;
        for (std::size_t at = 0; at < level.size(); at += kInnerCap) {
            auto* in = new Inner;
            ++inners_;
            in->leaf = false;
            const std::size_t n = std::min<std::size_t>(kInnerCap, level.size() - at);
            for (std::size_t k = 0; k < n; ++k) {
                Node* c = level[at + k];
                in->child[k] = c;
                in->count[k] = static_cast<std::uint32_t>(totalOf(c));
                in->first[k] = firstOf(c);
                in->total += in->count[k];
                c->parent = in;
                c->slotInParent = static_cast<std::uint16_t>(k);
            }
            in->n = static_cast<std::uint16_t>(n);
            up.push_back(in);
        }
        level.swap(up);
    }
    root_ = level.front();
    size_ = ordered.size();
}

// Elements are counted along the leaf chain and again from the root, and both results must match
// size_. Whether the slots are in the caller's order is not checked, as the tree holds no keys.
bool RecordTree::verify() const
{
    std::size_t seen = 0;
    const Leaf* prevLeaf = nullptr;
    for (const Leaf* lf = head_; lf; lf = lf->next) {
        if (lf->n == 0 || lf->prev != prevLeaf)
            return false;
        seen += lf->n;
        prevLeaf = lf;
    }
    if (prevLeaf != tail_ || seen != size_)
        return false;
    struct Walk {
        static bool node(const Node* x)
        {
            if (x->leaf)
                return true;
            auto* in = static_cast<const Inner*>(x);
            std::uint64_t sum = 0;
            for (int i = 0; i < in->n; ++i) {
                const Node* c = in->child[i];
                if (c->parent != in || c->slotInParent != i || in->count[i] != totalOf(c) ||
                    in->first[i] != firstOf(c) || !node(c))
                    return false;
                sum += in->count[i];
            }
            return in->n > 0 && sum == in->total;
        }
    };
    return !root_ || (root_->parent == nullptr && totalOf(root_) == size_ && Walk::node(root_));
}

std::size_t RecordTree::bytes() const
{
    return leaves_ * sizeof(Leaf) + inners_ * sizeof(Inner);
}

} // namespace gv::detail

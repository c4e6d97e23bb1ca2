/*
 * Arranges items in wrapped rows. One routine, arrange(), does both the measuring for
 * heightForWidth() and the placing for setGeometry(), so both break rows at the same points. The
 * layout owns the items in items_ until takeAt() hands one out. Sizes come from the items' size
 * hints, and empty items, such as hidden widgets, take no room.
 */
#include "platform/ui/FlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace gv {

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

FlowLayout* FlowLayout::replaceLayoutOf(QWidget* owner)
{
    std::vector<QWidget*> widgets;
    QMargins margins;
    // A negative gap is kept when owner had no layout; gap() then falls back to 6.
    int gap = -1;
    if (QLayout* old = owner->layout()) {
        margins = old->contentsMargins();
        gap = old->spacing();
        while (QLayoutItem* item = old->takeAt(0)) {
            if (QWidget* w = item->widget())
                widgets.push_back(w);
            // Deletes only the layout item; the widget lives on as a child of its parent.
            delete item;
        }
        // A widget holds one layout at a time, so the old one must be gone before the new one is
        // installed on owner.
        delete old;
    }
    // The owner grows a row taller when its widgets wrap.
    QSizePolicy policy = owner->sizePolicy();
    if (policy.verticalPolicy() == QSizePolicy::Fixed) {
        policy.setVerticalPolicy(QSizePolicy::Preferred);
        owner->setSizePolicy(policy);
    }
    auto* flow = new FlowLayout(owner);
    flow->setContentsMargins(margins);
    flow->setSpacing(gap);
    for (QWidget* w : widgets)
        flow->addWidget(w);
    return flow;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::gap() const { return spacing() >= 0 ? spacing() : 6; }

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::sizeHint() const
{
    // One row when there is room for it.
    const QMargins m = contentsMargins();
    int w = 0, h = 0, shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        w += s.width() + (shown++ > 0 ? gap() : 0);
        h = std::max(h, s.height());
    }
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

QSize FlowLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    QSize least;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            least = least.expandedTo(item->sizeHint().expandedTo(item->minimumSize()));
    return least + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    // A row at a time, its widgets centred on the row's height.
    std::vector<std::pair<QLayoutItem*, QSize>> row;
    int rowWidth = 0, rowHeight = 0;
    const auto finishRow = [&] {
        int x = area.x();
        for (const auto& [item, size] : row) {
            if (place)
                item->setGeometry(QRect(QPoint(x, y + (rowHeight - size.height()) / 2), size));
            x += size.width() + gap();
        }
        if (!row.empty())
            y += rowHeight + gap();
        row.clear();
        rowWidth = rowHeight = 0;
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        // With a gap of 6 and an area 200 wide, items of 90, 80 and 50 go like this: 90 + 6 + 80 =
        // 176 fits, 176 + 6 + 50 = 232 does not, so the third opens a new row. The check for an
        // empty row gives an item wider than the area a row of its own.
        if (!row.empty() && rowWidth + gap() + s.width() > area.width())
            finishRow();
        rowWidth += (row.empty() ? 0 : gap()) + s.width();
        rowHeight = std::max(rowHeight, s.height());
        row.emplace_back(item, s);
    }
    finishRow();
    // finishRow() adds a gap below each row, so the one after the last row is taken off. With
    // nothing to show, y has not moved and only the margins count.
    const int used = y > area.y() ? y - gap() : y;
    return used - rect.y() + contentsMargins().bottom();
}

} // namespace gv

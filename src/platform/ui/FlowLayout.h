#pragma once

// Lays its widgets out left to right and starts a new row where the next
// one would not fit, so a row of controls never makes its window wider than
// its widest control. Each widget keeps its size hint.

#include <QLayout>
#include <QList>

namespace gv {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    // Puts owner's widgets, in their order, into a flow layout that takes
    // the place of its row layout (margins and spacing kept, spacers dropped).
    static FlowLayout* replaceLayoutOf(QWidget* owner);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    // Rows wrap to the width given; the layout never asks for more room.
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in rect (only measures when place is false); the height used.
    int arrange(const QRect& rect, bool place) const;
    int gap() const;

    QList<QLayoutItem*> items_;
};

} // namespace gv

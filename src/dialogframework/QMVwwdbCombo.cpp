/*
 * Fills a drop-down list with texts and pictures and selects the item that matches an integer
 * field. The lines given to SetItems are kept, so RebuildItems can make the list anew when MapList
 * changes; it then sets the pictures and refreshes the shown value. A change of image list or
 * offset only sets the pictures again. showField picks the item by stored value, with the position
 * as a fallback in a grid.
 */
#include "dialogframework/QMVwwdbCombo.h"

#include "geometry/QMVwwMemTable.h"

#include <QSignalBlocker>

const QStringList& PointStyleItems()
{
    // Each stored number equals the item's position, and pictures are chosen by position, so a new
    // order here needs the same order in the image list.
    static const QStringList items = {
        QStringLiteral("Cross\t0"),          QStringLiteral("X\t1"),             QStringLiteral("Box\t2"),
        QStringLiteral("Circle\t3"),         QStringLiteral("Triangle\t4"),      QStringLiteral("Diamond\t5"),
        QStringLiteral("Box Cross\t6"),      QStringLiteral("Box X\t7"),         QStringLiteral("Circle Cross\t8"),
        QStringLiteral("Circle X\t9"),       QStringLiteral("Diamond Cross\t10"), QStringLiteral("Diamond X\t11")};
    return items;
}

const QStringList& LineStyleItems()
{
    static const QStringList items = {QStringLiteral("Solid\t0"), QStringLiteral("Dash\t1"), QStringLiteral("Dot\t2"),
                                      QStringLiteral("Dash Dot\t3"), QStringLiteral("Dash Dot Dot\t4")};
    return items;
}

TQMVwwDBComboBox::TQMVwwDBComboBox(QWidget* parent) : gv::DBImageCombo(parent)
{
    setFrame(false);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

QString TQMVwwDBComboBox::DisplayPart(const QString& line)
{
    std::string text = line.toStdString();
    return QString::fromStdString(SplitTab(text));
}

int TQMVwwDBComboBox::StoredValue(const QString& line)
{
    std::string text = line.toStdString();
    // SplitTab leaves what follows the tab in its argument, so its result is dropped here:
    // "Circle\t3" leaves "3" and gives 3.
    SplitTab(text);
    bool ok = false;
    const int v = QString::fromStdString(text).trimmed().toInt(&ok);
    return ok ? v : -1;
}

namespace {

int pictureIndex(const TQMVImageList* list, int offset, int k)
{
    if (!list || k < 0)
        return -1;
    // The sum is made in qsizetype so that it cannot overflow an int. In a list of 17, offset 12
    // and k 4 give picture 16; k 5 gives 17 and so -1.
    const qsizetype i = qsizetype(offset) + k;
    return i >= 0 && i < list->size() ? static_cast<int>(i) : -1;
}

} // namespace

void ShowImageListPictures(QComboBox& combo, const TQMVImageList* list, int offset)
{
    // The pictures are squares as high as a line of the list.
    const int side = qMax(16, combo.fontMetrics().height());
    combo.setIconSize(QSize(side, side));
    for (int k = 0; k < combo.count(); ++k) {
        const int p = pictureIndex(list, offset, k);
        combo.setItemIcon(k, p >= 0 ? QIcon((*list)[p]) : QIcon());
    }
}

int TQMVwwDBComboBox::PictureIndex(int k) const
{
    return pictureIndex(fImageList, fImageOffSet, k);
}

void TQMVwwDBComboBox::SetImageList(const TQMVImageList* list)
{
    fImageList = list;
    InitializeDrawItem();
}

void TQMVwwDBComboBox::SetImageOffset(int offset)
{
    fImageOffSet = offset;
    InitializeDrawItem();
}

void TQMVwwDBComboBox::SetMapList(bool value)
{
    if (value == fMapList)
        return;
    fMapList = value;
    RebuildItems();
}

void TQMVwwDBComboBox::SetInGrid(bool value)
{
    fInGrid = value;
    refresh();
}

void TQMVwwDBComboBox::SetItems(const QStringList& lines)
{
    fItems = lines;
    RebuildItems();
}

void TQMVwwDBComboBox::RebuildItems()
{
    {
        // Clearing and refilling move the current index; blocked signals keep listeners from
        // seeing those passing states.
        const QSignalBlocker block(this);
        clear();
        for (const QString& line : fItems) {
            if (fMapList)
                addItem(DisplayPart(line), StoredValue(line));
            else
                addItem(line);
        }
    }
    InitializeDrawItem();
    refresh();
}

void TQMVwwDBComboBox::InitializeDrawItem()
{
    ShowImageListPictures(*this, fImageList, fImageOffSet);
}

void TQMVwwDBComboBox::showField()
{
    const gv::Field* f = field();
    const QSignalBlocker block(this);
    if (!f || f->isNull()) {
        setCurrentIndex(-1);
        return;
    }
    const int v = f->asInteger();
    int k = indexOfValue(v);
    // Inside a grid a value no item stores is taken as the item position.
    if (k < 0 && fInGrid && v >= 0 && v < count())
        k = v;
    // With five items in a grid, an unstored 3 selects item 3, while 7 leaves k at -1 and shows
    // nothing.
    setCurrentIndex(k);
}

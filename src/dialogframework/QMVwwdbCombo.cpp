#include "dialogframework/QMVwwdbCombo.h"

#include "geometry/QMVwwMemTable.h"

#include <QSignalBlocker>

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
    SplitTab(text);
    bool ok = false;
    const int v = QString::fromStdString(text).trimmed().toInt(&ok);
    return ok ? v : -1;
}

int TQMVwwDBComboBox::PictureIndex(int k) const
{
    if (!fImageList || k < 0)
        return -1;
    const qsizetype i = qsizetype(fImageOffSet) + k;
    return i >= 0 && i < fImageList->size() ? static_cast<int>(i) : -1;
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
    // The pictures are squares as high as a line of the list.
    const int side = qMax(16, fontMetrics().height());
    setIconSize(QSize(side, side));
    for (int k = 0; k < count(); ++k) {
        const int p = PictureIndex(k);
        setItemIcon(k, p >= 0 ? QIcon((*fImageList)[p]) : QIcon());
    }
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
    setCurrentIndex(k);
}

#pragma once

// A drop-down list of pictures with texts bound to an integer field, the
// point-style and line-style pickers. Item i shows picture
// ImageOffset + i of the image list.
//
// With MapList each line given to SetItems is a display text, a tab and
// the value stored for it ("Circle\t3"); without it an item stands for
// its position. A field value that no item stores shows no item.

#include "platform/ui/DBControls.h"

#include <QList>
#include <QPixmap>
#include <QStringList>

using TQMVImageList = QList<QPixmap>;

// The program's style image list: the twelve point symbols, then the five
// line styles.
constexpr int PointStyleImageOffset = 0;
constexpr int LineStyleImageOffset = 12;
constexpr int StyleImageCount = 17;

// The pickers' items as "text\tstored value": "Cross\t0" ... "Diamond X\t11",
// and "Solid\t0" ... "Dash Dot Dot\t4".
const QStringList& PointStyleItems();
const QStringList& LineStyleItems();

// Puts picture offset + k of the list beside item k of any list (none where
// the list lacks it), in squares as high as a line.
void ShowImageListPictures(QComboBox& combo, const TQMVImageList* list, int offset);

class TQMVwwDBComboBox : public gv::DBImageCombo {
    Q_OBJECT

public:
    explicit TQMVwwDBComboBox(QWidget* parent = nullptr);

    // Not owned: the list must outlive the combo or be set back to null.
    const TQMVImageList* ImageList() const { return fImageList; }
    void SetImageList(const TQMVImageList* list);
    int ImageOffset() const { return fImageOffSet; }
    void SetImageOffset(int offset);
    bool MapList() const { return fMapList; }
    void SetMapList(bool value);
    bool InGrid() const { return fInGrid; }
    void SetInGrid(bool value);

    const QStringList& Items() const { return fItems; }
    void SetItems(const QStringList& lines);

    // Puts the pictures beside the items again, for a combo whose image
    // list was filled after it was made.
    void InitializeDrawItem();

    // The text before the first tab of a line.
    static QString DisplayPart(const QString& line);
    // The integer after the first tab; -1 when there is none or it is no number.
    static int StoredValue(const QString& line);

    // Index of the picture item k shows; -1 when the list lacks it.
    int PictureIndex(int k) const;

protected:
    void showField() override;

private:
    void RebuildItems();

    const TQMVImageList* fImageList = nullptr;
    int fImageOffSet = 0;
    bool fMapList = false;
    bool fInGrid = false;
    QStringList fItems;
};

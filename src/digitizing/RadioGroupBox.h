#pragma once

// A titled group of radio buttons bound to nothing: items in columns, the
// checked index, and a signal when the user picks one.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;

class RadioGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroupBox(const QString& title, QWidget* parent = nullptr);

    void setItems(const QStringList& items, int columns = 1);
    int count() const;
    // -1: none checked.
    int itemIndex() const;
    void setItemIndex(int index);

signals:
    // The user picked an item: a click, or a screen reader's toggle.
    void clicked(int index);

private:
    QButtonGroup* fGroup;
    QGridLayout* fGrid;
    bool fSetting = false;
};

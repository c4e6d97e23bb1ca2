#pragma once

// Task page 4: a row and a column of the grid cut through the surfaces.

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TCrossSectionsPage;
}
class QCheckBox;
class QSpinBox;
class TPanelSplitter;
namespace gv {
class PaintBox;
}

class TCrossSectionsPage : public QWidget {
    Q_OBJECT
public:
    explicit TCrossSectionsPage(QWidget* parent = nullptr);
    ~TCrossSectionsPage() override;

    int column() const;
    int row() const;
    void setCell(int column, int row);
    // The spin edits run over the grid lines, 0 to the grid's column and
    // row counts, and show each line by its name.
    void setGridSize(int numCols, int numRows);
    void setLineNames(std::function<QString(int)> columns, std::function<QString(int)> rows);
    bool afterStrip() const;
    bool beforeRespread() const;
    void setLocationText(const QString& text);
    QString locationText() const;
    QSpinBox* seXSectionCol() const;
    QSpinBox* seXSectionRow() const;
    QCheckBox* cbXSectionStrip() const;
    QCheckBox* cbXSectionRespread() const;
    gv::PaintBox* pbXSectionControl() const;
    gv::PaintBox* pbXSectionHoriz() const;
    gv::PaintBox* pbXSectionVert() const;
    // The control panel's height and the button panel's width in it.
    TPanelSplitter* splXSectionControl() const;
    TPanelSplitter* splXSectionButton() const;
    void repaintSections();

signals:
    // The row, the column or one of the two boxes changed.
    void sectionChanged();

private:
    std::unique_ptr<Ui::TCrossSectionsPage> ui;
};

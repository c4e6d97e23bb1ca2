/*
 * Wraps the form of the section page: two spin edits pick a grid column and row, and they and two
 * check boxes share the one signal sectionChanged. The signal carries no values, so a listener
 * reads column(), row(), afterStrip() and beforeRespread() for the present state. There is no
 * drawing code here; the paint boxes are handed out by accessors, and repaintSections() asks all
 * three to paint again.
 */
#include "CrossSectionsPage.h"

#include "ui_CrossSectionsPage.h"

#include <QSignalBlocker>

TCrossSectionsPage::TCrossSectionsPage(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TCrossSectionsPage>())
{
    ui->setupUi(this);
    // The splitters are nested: the button splitter is the panel of the control splitter, and the
    // bar is the panel of the button splitter.
    ui->splXSectionControl->setPanel(ui->splXSectionButton);
    ui->splXSectionControl->setStretchFactor(1, 1);
    ui->splXSectionButton->setPanel(ui->pnlXSectionBar);
    ui->splXSectionButton->setStretchFactor(1, 1);
    const auto changed = [this] { emit sectionChanged(); };
    connect(ui->seXSectionCol, &QSpinBox::valueChanged, this, changed);
    connect(ui->seXSectionRow, &QSpinBox::valueChanged, this, changed);
    connect(ui->cbXSectionStrip, &QCheckBox::toggled, this, changed);
    connect(ui->cbXSectionRespread, &QCheckBox::toggled, this, changed);
}

TCrossSectionsPage::~TCrossSectionsPage() = default;

int TCrossSectionsPage::column() const { return ui->seXSectionCol->value(); }
int TCrossSectionsPage::row() const { return ui->seXSectionRow->value(); }

void TCrossSectionsPage::setCell(int column, int row)
{
    {
        const QSignalBlocker block(ui->seXSectionCol);
        ui->seXSectionCol->setValue(column);
    }
    ui->seXSectionRow->setValue(row);
}

void TCrossSectionsPage::setGridSize(int numCols, int numRows)
{
    ui->seXSectionCol->setMaximum(qMax(0, numCols));
    ui->seXSectionRow->setMaximum(qMax(0, numRows));
}

void TCrossSectionsPage::setLineNames(std::function<QString(int)> columns, std::function<QString(int)> rows)
{
    ui->seXSectionCol->setNames(std::move(columns));
    ui->seXSectionRow->setNames(std::move(rows));
}

bool TCrossSectionsPage::afterStrip() const { return ui->cbXSectionStrip->isChecked(); }
bool TCrossSectionsPage::beforeRespread() const { return ui->cbXSectionRespread->isChecked(); }
void TCrossSectionsPage::setLocationText(const QString& text) { ui->lblXSectionLocation->setText(text); }
QString TCrossSectionsPage::locationText() const { return ui->lblXSectionLocation->text(); }
QSpinBox* TCrossSectionsPage::seXSectionCol() const { return ui->seXSectionCol; }
QSpinBox* TCrossSectionsPage::seXSectionRow() const { return ui->seXSectionRow; }
QCheckBox* TCrossSectionsPage::cbXSectionStrip() const { return ui->cbXSectionStrip; }
QCheckBox* TCrossSectionsPage::cbXSectionRespread() const { return ui->cbXSectionRespread; }
gv::PaintBox* TCrossSectionsPage::pbXSectionControl() const { return ui->pbXSectionControl; }
gv::PaintBox* TCrossSectionsPage::pbXSectionHoriz() const { return ui->pbXSectionHoriz; }
gv::PaintBox* TCrossSectionsPage::pbXSectionVert() const { return ui->pbXSectionVert; }
TPanelSplitter* TCrossSectionsPage::splXSectionControl() const { return ui->splXSectionControl; }
TPanelSplitter* TCrossSectionsPage::splXSectionButton() const { return ui->splXSectionButton; }

void TCrossSectionsPage::repaintSections()
{
    // update() only queues a repaint, so several calls before the next paint cost one.
    ui->pbXSectionControl->update();
    ui->pbXSectionHoriz->update();
    ui->pbXSectionVert->update();
}

/*
 * Carries eight rows, each a check box and a caption, between the form and a project document. Row
 * widgets are found by an object name built from the row number, so the accessors, the tab order
 * and both transfer loops share the numbering 1 to 8. ReadFrom fills the form, and ApplyTo later
 * reads the document again and writes back just the rows that differ.
 */
#include "dialogs/dlgUDF.h"

#include "document/dm_Dirt_Base.h"

#include "dialogs/DialogSupport.h"

#include "ui_dlgUDF.h"

#include <QPushButton>
#include <QCheckBox>
#include <QLineEdit>

TdlgUDF::TdlgUDF(QWidget* parent) : TdlgBase(parent), ui(std::make_unique<Ui::dlgUDF>())
{
    ui->setupUi(this);
    PlaceBaseButtons(*this, *ui->buttons);
    // Tab order is set in pairs, so each widget is linked to the one before it: box 1, caption 1,
    // box 2 and so on to caption 8, then the title box and OK. The first widget has no predecessor
    // to link.
    QWidget* previous = nullptr;
    for (int i = 1; i <= 8; ++i) {
        for (QWidget* w : {static_cast<QWidget*>(UseBox(i)), static_cast<QWidget*>(CaptionEdit(i))}) {
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }
    setTabOrder(previous, ui->cbUseCaptionInTitle);
    setTabOrder(ui->cbUseCaptionInTitle, btnOK);
}

TdlgUDF::~TdlgUDF() = default;

void TdlgUDF::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    CentreOnOwner(*this);
}

QLineEdit* TdlgUDF::CaptionEdit(int i) const
{
    // Row 3 looks up "edtCaption3"; 0 or 9 gives null, which the caption getter and setter test
    // for. Renaming the widget in the form breaks the lookup without a compile error.
    return i >= 1 && i <= 8 ? findChild<QLineEdit*>(QStringLiteral("edtCaption%1").arg(i)) : nullptr;
}

QCheckBox* TdlgUDF::UseBox(int i) const
{
    return i >= 1 && i <= 8 ? findChild<QCheckBox*>(QStringLiteral("cbUse%1").arg(i)) : nullptr;
}

QString TdlgUDF::getFieldCaption(int i) const
{
    const QLineEdit* e = CaptionEdit(i);
    return e ? e->text() : QString();
}

void TdlgUDF::setFieldCaption(int i, const QString& text)
{
    if (QLineEdit* e = CaptionEdit(i))
        e->setText(text);
}

bool TdlgUDF::getFieldVisible(int i) const
{
    const QCheckBox* b = UseBox(i);
    return b && b->isChecked();
}

void TdlgUDF::setFieldVisible(int i, bool used)
{
    if (QCheckBox* b = UseBox(i))
        b->setChecked(used);
}

bool TdlgUDF::UseCaptionInTitle() const
{
    return ui->cbUseCaptionInTitle->isChecked();
}

void TdlgUDF::SetUseCaptionInTitle(bool v)
{
    ui->cbUseCaptionInTitle->setChecked(v);
}

void TdlgUDF::ReadFrom(TdmDirt_Base& doc)
{
    for (int i = 1; i <= 8; ++i) {
        std::string caption, text;
        bool visible = false;
        doc.getFieldInfo(caption, text, visible, i);
        setFieldCaption(i, QString::fromStdString(caption));
        setFieldVisible(i, visible);
    }
    SetUseCaptionInTitle(doc.HeaderInfo()->UseCaptionInTitle);
}

bool TdlgUDF::ApplyTo(TdmDirt_Base& doc) const
{
    bool changed = false;
    for (int i = 1; i <= 8; ++i) {
        // The form has no place for the field's text, so it is fetched here just to be handed back
        // unchanged to setFieldInfo.
        std::string caption, text;
        bool visible = false;
        doc.getFieldInfo(caption, text, visible, i);
        const std::string newCaption = getFieldCaption(i).toStdString();
        if (newCaption == caption && getFieldVisible(i) == visible)
            continue;
        doc.setFieldInfo(newCaption, text, getFieldVisible(i), i);
        changed = true;
    }
    if (doc.HeaderInfo()->UseCaptionInTitle != UseCaptionInTitle()) {
        doc.HeaderInfo()->UseCaptionInTitle = UseCaptionInTitle();
        changed = true;
    }
    if (changed)
        doc.setChanged(false, true);
    return changed;
}

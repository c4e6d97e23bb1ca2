/*
 * Edits four colours and previews them as they change. A colour button passes its current colour
 * and the matching setter to choose, which asks the replaceable chooser and stores an accepted
 * answer. Each setter updates both the field and the preview, so the getters and the picture
 * agree.
 */
#include "dialogs/dlg_3dColor.h"

#include "drawing/qmv_plot3d.h"
#include "ui_dlg_3dColor.h"

#include <QColorDialog>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

Tdlg_3dColor::Tdlg_3dColor(QWidget* parent) : TdlgBase(parent), ui(std::make_unique<Ui::Tdlg_3dColorPanel>())
{
    setObjectName(QStringLiteral("dlg_3dColor"));
    setWindowTitle(QStringLiteral("3D Color"));
    setHelpContext(541);
    auto* panel = new QWidget(this);
    ui->setupUi(panel);

    // OK and Cancel close the column of colour buttons.
    ui->layColors->addWidget(btnOK);
    ui->layColors->addWidget(btnCancel);
    btnOK->setDefault(true);
    btnCancel->setDefault(false);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(panel);
    setTabOrder(ui->btnMax, ui->btnMid);
    setTabOrder(ui->btnMid, ui->btnMin);
    setTabOrder(ui->btnMin, ui->btnBack);
    setTabOrder(ui->btnBack, btnOK);
    setTabOrder(btnOK, btnCancel);

    fChooser = [](const QColor& current, QWidget* owner) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(current, owner, QStringLiteral("Color"));
        // QColorDialog reports a cancelled choice as an invalid colour; it becomes nullopt here,
        // so that black or white remain ordinary answers.
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
    connect(ui->btnMax, &QPushButton::clicked, this, [this] { choose(fMax, &Tdlg_3dColor::setMaxColor); });
    connect(ui->btnMid, &QPushButton::clicked, this, [this] { choose(fMid, &Tdlg_3dColor::setMidColor); });
    connect(ui->btnMin, &QPushButton::clicked, this, [this] { choose(fMin, &Tdlg_3dColor::setMinColor); });
    connect(ui->btnBack, &QPushButton::clicked, this, [this] { choose(fBack, &Tdlg_3dColor::setBackColor); });

    // The fields already hold their defaults; running them through the setters paints the sample
    // and both bars to match before the dialog is first shown.
    setBackColor(fBack);
    setMinColor(fMin);
    setMidColor(fMid);
    setMaxColor(fMax);
    resize(sizeHint());
}

Tdlg_3dColor::~Tdlg_3dColor() = default;

// The setter comes in as a member pointer, so one routine serves all four buttons. An empty
// chooser, a cancelled choice or an invalid colour leaves the stored colour and the preview alone.
void Tdlg_3dColor::choose(QColor current, void (Tdlg_3dColor::*store)(const QColor&))
{
    if (!fChooser)
        return;
    if (const std::optional<QColor> c = fChooser(current, this); c && c->isValid())
        (this->*store)(*c);
}

void Tdlg_3dColor::setBackColor(const QColor& c)
{
    fBack = c;
    QPalette pal = ui->pnlSample->palette();
    pal.setColor(QPalette::Window, c);
    ui->pnlSample->setPalette(pal);
}

void Tdlg_3dColor::setMinColor(const QColor& c)
{
    fMin = c;
    ui->GradFill1->setBeginColor(c);
}

// The middle colour is where the two bars meet, so it ends the lower one and begins the upper one.
// Setting just one of them would show a break in the gradient.
void Tdlg_3dColor::setMidColor(const QColor& c)
{
    fMid = c;
    ui->GradFill1->setEndColor(c);
    ui->GradFill2->setBeginColor(c);
}

void Tdlg_3dColor::setMaxColor(const QColor& c)
{
    fMax = c;
    ui->GradFill2->setEndColor(c);
}

QPushButton* Tdlg_3dColor::btnMax() const { return ui->btnMax; }
QPushButton* Tdlg_3dColor::btnMid() const { return ui->btnMid; }
QPushButton* Tdlg_3dColor::btnMin() const { return ui->btnMin; }
QPushButton* Tdlg_3dColor::btnBack() const { return ui->btnBack; }
TQMVGradFill* Tdlg_3dColor::lowerBar() const { return ui->GradFill1; }
TQMVGradFill* Tdlg_3dColor::upperBar() const { return ui->GradFill2; }
QWidget* Tdlg_3dColor::samplePanel() const { return ui->pnlSample; }

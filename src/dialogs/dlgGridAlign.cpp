/*
 * Lets the user choose how the grid is aligned and answers with indexes read straight from the
 * radio buttons, so no copy of the choice is kept. The caller fills the fSelected fields first;
 * showing the dialog then runs Prepare(), which turns them into text and offers the third choice
 * only if there is some. Each change of the choice goes through AlignChanged(), which shows just
 * the controls that matter for it.
 */
#include "dialogs/dlgGridAlign.h"

#include "dialogs/DialogSupport.h"

#include "ui_dlgGridAlign.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

TDlg_GridAlign::TDlg_GridAlign(QWidget* parent) : TdlgBase(parent), ui(std::make_unique<Ui::dlgGridAlign>())
{
    ui->setupUi(this);
    PlaceBaseButtons(*this, *ui->buttons);
    // The buttons are looked up by object name, so setupUi must have run. A change toggles two
    // buttons; only the one switched on is acted upon.
    for (int i = 0; i < 3; ++i)
        connect(AlignButton(i), &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                AlignChanged();
        });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(HelpContext(), callHelp);
    });
    AlignChanged();
}

TDlg_GridAlign::~TDlg_GridAlign() = default;

QRadioButton* TDlg_GridAlign::AlignButton(int index) const
{
    return findChild<QRadioButton*>(QStringLiteral("rbAlign%1").arg(index));
}

QRadioButton* TDlg_GridAlign::HorizontalButton(int index) const
{
    return findChild<QRadioButton*>(QStringLiteral("rbHorizontal%1").arg(index));
}

QRadioButton* TDlg_GridAlign::VerticalButton(int index) const
{
    return findChild<QRadioButton*>(QStringLiteral("rbVertical%1").arg(index));
}

QCheckBox* TDlg_GridAlign::OffsetBox() const
{
    return ui->cbOffset;
}

QString TDlg_GridAlign::SelectedKindText(std::int32_t kind)
{
    // The kind is the index into this list, so the order of the names must follow the kind
    // numbers.
    static const char* const kNames[] = {"Boundary Corner", "Strip Corner",    "Respread Corner",   "Contour Line Point",
                                         "Point",           "Area Corner",     "Trench Point",      "Design Line Point",
                                         "Boring Log",      "Length Point"};
    if (kind < 0 || kind >= static_cast<std::int32_t>(std::size(kNames)))
        return {};
    return QString::fromLatin1(kNames[kind]);
}

QString TDlg_GridAlign::SelectedText() const
{
    const QString kind = SelectedKindText(fSelectedType);
    if (kind.isEmpty())
        return {};
    const QString x = fUseRealPoint ? QString::number(fSelectedPointReal.X, 'g', 15) : QString::number(fSelectedPoint.X);
    const QString y = fUseRealPoint ? QString::number(fSelectedPointReal.Y, 'g', 15) : QString::number(fSelectedPoint.Y);
    return kind + QStringLiteral(" - (") + x + QStringLiteral(",") + y + QStringLiteral(")");
}

int TDlg_GridAlign::Checked(const QWidget* group, const QString& prefix)
{
    // Indexes without a button are skipped, so groups with fewer than four buttons work too.
    for (int i = 0; i < 4; ++i)
        if (auto* b = group->findChild<QRadioButton*>(prefix + QString::number(i)); b && b->isChecked())
            return i;
    return -1;
}

int TDlg_GridAlign::AlignIndex() const
{
    return Checked(ui->rgAlign, QStringLiteral("rbAlign"));
}

bool TDlg_GridAlign::AlignReset() const
{
    return AlignIndex() == 0;
}

bool TDlg_GridAlign::AlignSelected() const
{
    return AlignIndex() == 2;
}

int TDlg_GridAlign::AlignHorizontal() const
{
    // The boundary buttons keep their marks while their panel is hidden, so they count only with
    // choice 1.
    return AlignIndex() == 1 ? Checked(ui->rgHorizontal, QStringLiteral("rbHorizontal")) : -1;
}

int TDlg_GridAlign::AlignVertical() const
{
    return AlignIndex() == 1 ? Checked(ui->rgVertical, QStringLiteral("rbVertical")) : -1;
}

bool TDlg_GridAlign::OffsetHalfGrid() const
{
    // The box keeps its tick while Reset hides it; the tick is ignored then.
    return ui->cbOffset->isChecked() && !AlignReset();
}

void TDlg_GridAlign::SetOffsetHalfGrid(bool v)
{
    ui->cbOffset->setChecked(v);
}

void TDlg_GridAlign::SetAlign(int index)
{
    // isHidden() is true only after an explicit hide, so this also works before the dialog is on
    // screen.
    if (QRadioButton* b = AlignButton(index); b && !b->isHidden())
        b->setChecked(true);
}

void TDlg_GridAlign::AlignChanged()
{
    const int align = AlignIndex();
    ui->cbOffset->setVisible(align != 0);
    ui->lblSelected->setVisible(align == 2);
    ui->pnlBoundary->setVisible(align == 1);
    layout()->activate(); // the panel just shown is placed before it is used
}

void TDlg_GridAlign::Prepare()
{
    const QString text = SelectedText();
    ui->lblSelected->setText(text);
    const bool offered = !text.isEmpty();
    // A choice left from an earlier selection is moved to Reset before its button disappears; a
    // hidden button would otherwise stay checked.
    if (!offered && AlignSelected())
        SetAlign(0);
    AlignButton(2)->setVisible(offered);
    // Needed even if the choice did not change, as no toggled signal comes then.
    AlignChanged();
}

void TDlg_GridAlign::showEvent(QShowEvent* event)
{
    // Done before centring, so that the dialog is centred with its final contents.
    Prepare();
    TdlgBase::showEvent(event);
    CentreOnOwner(*this);
}

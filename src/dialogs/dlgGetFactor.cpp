/*
 * Works out a scale factor from a fraction, a paper length and a real length, or takes it as
 * typed. An edit of the numerator or denominator refills the paper length, which together with the
 * real length refills the factor; nothing flows back the other way. Factor() reads the text of the
 * factor edit, so that edit is the only store of the result.
 */
#include "dialogs/dlgGetFactor.h"

#include "dialogs/DialogSupport.h"

#include "ui_dlgGetFactor.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
QString FormatGeneral(double v)
{
    // 15 significant digits keep binary rounding noise out of the edit, and 'g' drops trailing
    // zeros: 96.0 shows as 96.
    return QString::number(v, 'g', 15);
}
} // namespace

TdlgGetFactor::TdlgGetFactor(QWidget* parent) : TdlgBase(parent), ui(std::make_unique<Ui::dlgGetFactor>())
{
    ui->setupUi(this);
    PlaceBaseButtons(*this, *ui->buttons);
    setTabOrder(ui->edtFactor, btnOK);
    // textEdited fires for typing only, so the setText calls in the handlers start no further
    // round.
    connect(ui->edtNumerator, &QLineEdit::textEdited, this, &TdlgGetFactor::FractionChanged);
    connect(ui->edtDenominator, &QLineEdit::textEdited, this, &TdlgGetFactor::FractionChanged);
    connect(ui->edtInches, &QLineEdit::textEdited, this, &TdlgGetFactor::LengthsChanged);
    connect(ui->edtFeet, &QLineEdit::textEdited, this, &TdlgGetFactor::LengthsChanged);
    SetUnits(1);
}

TdlgGetFactor::~TdlgGetFactor() = default;

QLineEdit* TdlgGetFactor::Numerator() const { return ui->edtNumerator; }
QLineEdit* TdlgGetFactor::Denominator() const { return ui->edtDenominator; }
QLineEdit* TdlgGetFactor::Inches() const { return ui->edtInches; }
QLineEdit* TdlgGetFactor::Feet() const { return ui->edtFeet; }
QLineEdit* TdlgGetFactor::FactorEdit() const { return ui->edtFactor; }

std::optional<double> TdlgGetFactor::FactorOf(double inches, double feet, bool metric)
{
    // Negated tests, so that NaN is refused as well.
    if (!(inches > 0) || !(feet > 0))
        return std::nullopt;
    // 1/8 in for 1 ft: 1 * 12 / 0.125 = 96. 2 cm for 1 m: 1 * 100 / 2 = 50.
    return feet * (metric ? 100.0 : 12.0) / inches;
}

void TdlgGetFactor::SetUnits(int units)
{
    fUnits = units;
    ui->lblInches->setText(Metric() ? QStringLiteral("cm") : QStringLiteral("in"));
    ui->lblFeet->setText(Metric() ? QStringLiteral("m") : QStringLiteral("ft"));
    // Replaces a factor entered before by that of 1 in for 1 ft, or 1 cm for 1 m.
    SetFactor(Metric() ? 100.0 : 12.0);
}

double TdlgGetFactor::Factor() const
{
    return ReadPositiveNumber(ui->edtFactor->text()).value_or(0.0);
}

void TdlgGetFactor::SetFactor(double value)
{
    ui->edtFactor->setText(FormatGeneral(value));
}

void TdlgGetFactor::FractionChanged()
{
    const auto num = ReadNumber(ui->edtNumerator->text());
    const auto den = ReadPositiveNumber(ui->edtDenominator->text());
    if (!num || !den || *num <= 0)
        return; // nothing to divide yet; the other fields stay as they are
    ui->edtInches->setText(FormatGeneral(*num / *den));
    // Called directly because setText on the inches edit emits no textEdited.
    LengthsChanged();
}

void TdlgGetFactor::LengthsChanged()
{
    const auto inches = ReadNumber(ui->edtInches->text());
    const auto feet = ReadNumber(ui->edtFeet->text());
    if (!inches || !feet)
        return;
    // While a length is 0 or less the last factor stays.
    if (const auto f = FactorOf(*inches, *feet, Metric()))
        SetFactor(*f);
}

void TdlgGetFactor::done(int r)
{
    // Every length that divides must be greater than 0 before anything is taken.
    if (r == mrOk && ui->pnlFraction->isVisibleTo(this)) {
        // The numerator is not checked here: it only serves to fill the inches edit.
        for (QLineEdit* e : {ui->edtDenominator, ui->edtInches, ui->edtFeet}) {
            if (!ReadPositiveNumber(e->text())) {
                RefuseInput("The scale lengths must be numbers greater than 0.");
                e->setFocus();
                e->selectAll();
                return;
            }
        }
    }
    if (r == mrOk && !ReadPositiveNumber(ui->edtFactor->text())) {
        RefuseInput("The scale factor must be a number greater than 0.");
        ui->edtFactor->setFocus();
        ui->edtFactor->selectAll();
        return;
    }
    TdlgBase::done(r);
}

TdlgGetFactorCAD::TdlgGetFactorCAD(QWidget* parent) : TdlgGetFactor(parent)
{
    setObjectName(QStringLiteral("dlgGetFactorCAD"));
    // Hiding the panel also switches off the length checks in done().
    ui->pnlFraction->setVisible(false);
    adjustSize();
}

#pragma once

// What the editing dialogs share: reading a typed value as a number and
// refusing it with a message, placing a form over its owner, the fill-style
// picker, and the pictures of the line styles.

#include "geometry/QMV_Base_Const.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QBoxLayout;
class QComboBox;
class QDialog;
class QPainter;
class QRect;
class TdlgBase;

namespace gv {
class Dataset;
class DBColorCombo;
}

// A number typed by the user ("." or the user's locale); nullopt for text
// that is no finite number.
std::optional<double> ReadNumber(const QString& text);
// A number greater than 0: what a scale, a factor or a divisor must be.
std::optional<double> ReadPositiveNumber(const QString& text);
// Tells the user why a value was refused; the caller keeps the last good value.
void RefuseInput(const std::string& text);

// Puts the base form's OK and Cancel at the top of a button column, OK the
// default button.
void PlaceBaseButtons(TdlgBase& form, QBoxLayout& column);

// Centres a form on its owner's window (no owner: left where it is).
void CentreOnOwner(QDialog& form);

// "Select Fill Pattern" over owner (its settings file and help file, help
// context 840) on the colour and pattern; the chosen pattern on OK.
std::optional<std::int32_t> PickFillStyle(TdlgBase& owner, TColor color, std::int32_t pattern);

// Fills a list with the five line styles ("Solid" ... "Dash Dot Dot"), each
// with its picture; item i is style i.
void FillLineStyles(QComboBox& list);

// A style sample in a cell: the rectangle shrunk by the line width + 1 on
// each side, filled with the fill style's swatch in the colour and outlined
// with the line's pen.
void PaintStyleSwatch(QPainter& painter, const QRect& cell, TColor color, std::int32_t lineWidth,
                      std::int32_t lineStyle, std::int32_t fillStyle);

// A colour list that edits a plain colour rather than a table's field: the
// list works on a record of its own.
class TColorChoice {
public:
    explicit TColorChoice(gv::DBColorCombo& list);
    ~TColorChoice();
    TColorChoice(const TColorChoice&) = delete;
    TColorChoice& operator=(const TColorChoice&) = delete;

    TColor Color() const;
    void SetColor(TColor value);

private:
    std::unique_ptr<gv::Dataset> fRecord;
};

// The twelve point symbols ("Cross" ... "Diamond X"); item i is symbol i.
QStringList PointStyleNames();

// The unit of a project's elevations and depths (header Units and
// Metric_Units): "ft", "m" or "mm".
QString DepthUnitText(std::int32_t units, std::int32_t metricUnits);
// The caption of a region's depth, in that unit: "Depth(ft):".
QString RegionDepthCaption(std::int32_t units, std::int32_t metricUnits);
// The caption of an area's overcut, a length along the ground: metres in
// every metric project, feet otherwise.
QString OvercutCaption(std::int32_t units);

#pragma once

// The trench sketch and the trench definition panel.
//
// TQMVTrenchDrawEngine draws a schematic cross section of one trench
// definition on an image: a V-bottom drain, a flat-bottom drain, or a pipe
// trench with its bedding and pipe. The sketch fills set fractions of the
// image and keeps only the trench's proportions. Its owner sets the values,
// calls Draw and shows a "no data" text instead when Drawn() is false.
//
// TQMVTrenchDefPanel edits the current record of a trench table through
// data-aware editors it makes itself. It shows only the fields the chosen
// trench type uses, keeps a pipe trench's width, pipe diameter and side
// bedding consistent, tells its owner which editor is being used (so that a
// sketch can highlight that dimension) and checks the slope before the
// owner posts.

#include "dialogframework/QMVwwdbCombo.h"
#include "geometry/QMV_Base_Const.h"
#include "platform/core/Event.h"

#include <QImage>
#include <QScrollArea>
#include <QString>

#include <cstdint>
#include <memory>

class QLabel;
class QPainter;

namespace gv {
class DataSource;
class DatasetLink;
class DBCheckBox;
class DBColorCombo;
class DBEdit;
class DBMemo;
class DBRadioGroup;
class DBSpinEdit;
class Field;
} // namespace gv

class TQMVTrenchDrawEngine {
public:
    // Not owned; nothing is drawn without one.
    QImage* Canvas() const { return fCanvas; }
    void setCanvas(QImage* image) { fCanvas = image; }
    std::int32_t CanvasWidth() const { return fCanvasWidth; }
    void setCanvasWidth(std::int32_t v) { fCanvasWidth = v; }
    std::int32_t CanvasHeight() const { return fCanvasHeight; }
    void setCanvasHeight(std::int32_t v) { fCanvasHeight = v; }

    // 0 V bottom, 1 flat bottom, 2 pipe or conduit; others draw nothing.
    std::int32_t TrenchType() const { return fTrenchType; }
    void setTrenchType(std::int32_t v) { fTrenchType = v; }
    TColor LineColor() const { return fLineColor; }
    void setLineColor(TColor v) { fLineColor = v; }
    double WallRise() const { return fWallRise; }
    void setWallRise(double v) { fWallRise = v; }
    double WallRun() const { return fWallRun; }
    void setWallRun(double v) { fWallRun = v; }
    double Width() const { return fWidth; }
    void setWidth(double v) { fWidth = v; }
    double WallMax() const { return fWallMax; }
    void setWallMax(double v) { fWallMax = v; }
    double PipeDia() const { return fPipeDia; }
    void setPipeDia(double v) { fPipeDia = v; }
    double BedBottom() const { return fBedBottom; }
    void setBedBottom(double v) { fBedBottom = v; }
    double BedTop() const { return fBedTop; }
    void setBedTop(double v) { fBedTop = v; }
    double BedSide() const { return fBedSide; }
    void setBedSide(double v) { fBedSide = v; }
    // How the rise relates to the run: 0 run in metres, rise in millimetres;
    // 1 the same unit; others run in feet, rise in inches.
    std::int32_t RiseUnits() const { return fRiseUnits; }
    void setRiseUnits(std::int32_t v) { fRiseUnits = v; }

    // True when the last Draw drew a sketch.
    bool Drawn() const { return fDrawn; }

    // Clears (0, 0, width, height) to white and draws the sketch of the type.
    void Draw();

    // The run in rise units.
    double RunInRiseUnits() const;

private:
    void DrawVBottom(QPainter& g);
    void DrawFlatBottom(QPainter& g);
    // False when nothing is drawn; otherwise floodSeed is where the soil
    // is to be flooded once the painter has finished.
    bool DrawPipe(QPainter& g, QPoint& floodSeed);

    QImage* fCanvas = nullptr;
    std::int32_t fCanvasHeight = 0;
    std::int32_t fCanvasWidth = 0;
    std::int32_t fTrenchType = 0;
    TColor fLineColor = 0;
    double fWallRise = 0.0;
    double fWallRun = 0.0;
    double fWidth = 0.0;
    double fWallMax = 0.0;
    double fPipeDia = 0.0;
    double fBedBottom = 0.0;
    double fBedTop = 0.0;
    double fBedSide = 0.0;
    std::int32_t fRiseUnits = 0;
    bool fDrawn = false;
};

// Which editor of the panel is in use: from the rise editor on, each value
// names the dimension a sketch can highlight.
enum TQMVTrenchDefEdit : std::int32_t {
    qmv_te_Name,
    qmv_te_LineColor,
    qmv_te_LineWidth,
    qmv_te_LineStyle,
    qmv_te_TrenchType,
    qmv_te_SlopeRise,
    qmv_te_SlopeRun,
    qmv_te_Width,
    qmv_te_MaxVert,
    qmv_te_PipeDiameter,
    qmv_te_Lined,
    qmv_te_BottomBed,
    qmv_te_SideBed,
    qmv_te_LiningDepth,
    qmv_te_TopBed,
    qmv_te_Notes
};

class TQMVTrenchDefPanel : public QScrollArea {
    Q_OBJECT

public:
    explicit TQMVTrenchDefPanel(QWidget* parent = nullptr);
    ~TQMVTrenchDefPanel() override;

    // 1 or 2 columns of editors.
    std::int32_t Columns() const { return fColumns; }
    void setColumns(std::int32_t columns);
    std::int32_t BorderWidth() const { return fBorderWidth; }
    void setBorderWidth(std::int32_t width);
    // Shown above the dimensions ("All dimensions are in inches.").
    QString DimensionCaption() const { return fDimensionCaption; }
    void setDimensionCaption(const QString& text);
    // Inserted into the run's label: " (ft)" gives "Sloped Wall Run (ft):".
    QString ExceptionCaption() const { return fExceptionCaption; }
    void setExceptionCaption(const QString& text);

    gv::DataSource* DataSource() const { return fDataSource; }
    // Binds every editor; the editors shown then follow the record's type.
    void setDataSource(gv::DataSource* source);
    // The line-style pictures (index 12 on); not owned.
    const TQMVImageList* ImageList() const { return fImageList; }
    void setImageList(const TQMVImageList* list);

    // The type group's choice; 0 without one.
    std::int32_t TrenchType() const;
    void setTrenchType(std::int32_t type);
    // The stored rise and run; 0 when unbound.
    double SlopeWallRise() const;
    double SlopeWallRun() const;
    TQMVTrenchDefEdit TrenchDefEdit() const { return fTrenchDefEdit; }

    // Raised when an editor is entered (after TrenchDefEdit is set), when a
    // text editor is left, when the type or the lined box changes and after
    // the width rules wrote a field.
    gv::Event<QObject*> OnDrawTrench;

    // Shows the editors of the current type and raises OnDrawTrench.
    void ChangeType();
    // False, after telling the user, when the rise is not 0 but the run is.
    bool CheckTrenchDef();
    // Lays the editors out for the width and the columns.
    void PositionControls();

    // The editors, for owners and tests; the panel keeps them.
    gv::DBEdit* NameEdit() const { return fDBEName; }
    gv::DBColorCombo* LineColorCombo() const { return fcmbLineColor; }
    gv::DBSpinEdit* LineWidthEdit() const { return fSELineWidth; }
    TQMVwwDBComboBox* LineStyleCombo() const { return fcmbLineStyle; }
    gv::DBRadioGroup* TypeGroup() const { return fRGTrenchType; }
    gv::DBCheckBox* LinedBox() const { return fCBLined; }
    gv::DBEdit* LiningDepthEdit() const { return fDBELiningDepth; }
    gv::DBEdit* PipeDiameterEdit() const { return fDBEPipeDiameter; }
    gv::DBEdit* BottomBedEdit() const { return fDBEBottomBed; }
    gv::DBEdit* SideBedEdit() const { return fDBESideBed; }
    gv::DBEdit* TopBedEdit() const { return fDBETopBed; }
    gv::DBEdit* WidthEdit() const { return fDBEWidth; }
    gv::DBEdit* MaxVertEdit() const { return fDBEMaxVert; }
    gv::DBEdit* SlopeRiseEdit() const { return fDBESlopeRise; }
    gv::DBEdit* SlopeRunEdit() const { return fDBESlopeRun; }
    gv::DBMemo* NotesMemo() const { return fMemNotes; }
    QLabel* BottomBedLabel() const { return fLBLBottomBed; }
    QLabel* SlopeRunLabel() const { return fLBLSlopeRun; }
    QLabel* DimensionsLabel() const { return fLBLDimensions; }
    QLabel* LabelOf(const QWidget* editor) const;

    // The width rules, as leaving these editors applies them.
    void PipeOrSideBedLeft();
    void WidthLeft();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LinedClicked();
    void DrawTrench() { OnDrawTrench(this); }
    QLabel* MakeLabel(const QString& caption, QWidget* buddy);
    void Track(QWidget* editor, TQMVTrenchDefEdit which, bool textEditor);
    // A field of the bound record; null when unbound.
    gv::Field* FieldOf(const char* name) const;
    double FloatOf(const char* name) const;
    bool WriteFloat(const char* name, double value);

    QWidget* fContent;
    gv::DBEdit* fDBEName;
    gv::DBColorCombo* fcmbLineColor;
    gv::DBSpinEdit* fSELineWidth;
    TQMVwwDBComboBox* fcmbLineStyle;
    gv::DBRadioGroup* fRGTrenchType;
    gv::DBCheckBox* fCBLined;
    gv::DBEdit* fDBELiningDepth;
    gv::DBEdit* fDBEPipeDiameter;
    gv::DBEdit* fDBEBottomBed;
    gv::DBEdit* fDBESideBed;
    gv::DBEdit* fDBETopBed;
    gv::DBEdit* fDBEWidth;
    gv::DBEdit* fDBEMaxVert;
    gv::DBEdit* fDBESlopeRise;
    gv::DBEdit* fDBESlopeRun;
    gv::DBMemo* fMemNotes;
    QLabel* fLBLName;
    QLabel* fLBLLineColor;
    QLabel* fLBLLineWidth;
    QLabel* fLBLLineStyle;
    QLabel* fLBLDimensions;
    QLabel* fLBLLiningDepth;
    QLabel* fLBLPipeDiameter;
    QLabel* fLBLBottomBed;
    QLabel* fLBLSideBed;
    QLabel* fLBLTopBed;
    QLabel* fLBLWidth;
    QLabel* fLBLMaxVert;
    QLabel* fLBLSlopeRise;
    QLabel* fLBLSlopeRun;
    QLabel* fLBLNotes;
    std::int32_t fColumns = 1;
    QString fDimensionCaption;
    QString fExceptionCaption;
    gv::DataSource* fDataSource = nullptr;
    // Follows the record shown, so the editors follow its type.
    std::unique_ptr<gv::DatasetLink> fLink;
    std::int32_t fBorderWidth = 0;
    TQMVTrenchDefEdit fTrenchDefEdit = qmv_te_Name;
    const TQMVImageList* fImageList = nullptr;
    bool fPositioning = false;
    QMetaObject::Connection fFocusWatch;
};

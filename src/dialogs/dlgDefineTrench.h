#pragma once

// Define Trench: edits the cross section of the current trench through the
// trench definition panel, beside a picture of it: a fixed schematic of the
// trench type with the dimension being edited in red, or the actual section
// drawn from the values. For a new trench it also edits the corner's
// inverse elevation. OK checks the slope and posts; Cancel drops the edits.

#include "dialogframework/QMVwwdbCombo.h"
#include "dialogframework/dlg_Base.h"
#include "drawing/QMVTrenchDefPanel.h"

#include <QImage>
#include <QLine>
#include <QString>

#include <cstdint>
#include <vector>

class QLabel;
class QRadioButton;
class QSplitter;
class QStackedWidget;
class QWidget;
namespace gv {
class DataSource;
class DBCheckBox;
class DBEdit;
} // namespace gv

class Tdlg_DefineTrench : public TdlgBase {
    Q_OBJECT

public:
    explicit Tdlg_DefineTrench(QWidget* parent = nullptr);

    // The trench data source; the panel is rebound only when it differs.
    gv::DataSource* DataSource() const;
    void setDataSource(gv::DataSource* source);
    QString DimensionCaption() const;
    void setDimensionCaption(const QString& text);
    QString ExceptionCaption() const;
    void setExceptionCaption(const QString& text);
    const TQMVImageList* ImageList() const;
    void setImageList(const TQMVImageList* list);
    // The trench corner whose inverse elevation is edited.
    gv::DataSource* PointDataSource() const { return fPointDataSource; }
    void setPointDataSource(gv::DataSource* source);
    // Shows the inverse elevation (a new trench).
    bool ShowElevation() const { return fShowElevation; }
    void setShowElevation(bool show);

    // The settings file section also keeps the panel's width.
    void SetINIFile(const QString& value) override;
    void SetINISection(const QString& value) override;

    // The run's unit against the rise's, from the exception caption:
    // " (m)" 0 (millimetre projects), " (ft)" 2, anything else 1.
    static std::int32_t RiseUnitsFor(const QString& exceptionCaption);

    // One dimension of a schematic picture (about 300 pixels square).
    struct Marker {
        TQMVTrenchDefEdit Edit;
        QLine Line;
    };
    // The markers of a trench type's schematic, in drawing order.
    static std::vector<Marker> SchematicMarkers(std::int32_t trenchType);
    // The schematic of a type on an image, the marker of 'current' in red.
    static void DrawSchematic(QImage& image, std::int32_t trenchType, TQMVTrenchDefEdit current);

    // Redraws both pictures from the current values.
    void DrawTrench();
    // Whether the actual section could be drawn the last time.
    bool ActualDrawn() const { return fActualDrawn; }
    const QImage& ActualImage() const { return fActualImage; }

    TQMVTrenchDefPanel* TrenchDefPanel;
    // Between the panel and the pictures; the panel's width is a setting.
    QSplitter* splPanel;
    int PanelWidth() const;
    QRadioButton* rbSchematic;
    QRadioButton* rbActual;
    QStackedWidget* pnlPictures;
    QWidget* pnlSchematic;
    QWidget* pbSchematic;
    QWidget* pnlActual;
    QStackedWidget* stkActual;
    QWidget* pbActual;
    QLabel* lblInsufficient;
    QWidget* pnlElevation;
    gv::DBEdit* edtInverseElevation;
    gv::DBCheckBox* cbCalculateElevation;

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ReadPanelWidth();
    void SetPanelWidth(int width);
    void WritePanelWidth();
    int fPanelWidth = 0;
    void DrawActual();
    // Posts the record when it is being edited; false after telling the
    // user why it could not be.
    static bool PostPending(gv::DataSource* source);
    static void CancelPending(gv::DataSource* source);

    gv::DataSource* fPointDataSource = nullptr;
    bool fShowElevation = false;
    bool fActualDrawn = false;
    QImage fActualImage;
    QImage fSchematicImage;
};

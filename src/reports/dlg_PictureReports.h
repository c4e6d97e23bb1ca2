#pragma once

// The dialogs that prepare the printed pictures: the 3-D report and the
// plan cut/fill map (a preview proportioned like the printed picture, turned,
// zoomed and exaggerated there; Preview prints what it shows) and "Print
// Takeoff" (which object kinds and labels the take-off drawing prints).

#include "PictureReports.h"
#include "TakeoffReport.h"

#include "dialogframework/ZMagSpinBox.h"
#include "dialogframework/dlg_Base.h"
#include "drawing/qmv_plot3d_options.h"

#include <QSize>

#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;
class QTimer;
class QVBoxLayout;
class QWidget;
class TQMVBaseGridArray;
class TQMVPlot3D;

// The size of a preparation dialog for a picture of w x h pixels on a
// screen: the picture plus the button panel (below it on a landscape page,
// beside it on a portrait one), shrunk with its proportions kept to 95 % of
// a screen smaller than 1280 x 1024 and 75 % of a larger one.
QSize PreviewDialogSize(const QSizeF& picture, const QSize& screen, bool landscape);

class Tdlg_Plot3DRpt_Base : public TdlgBase {
    Q_OBJECT
public:
    explicit Tdlg_Plot3DRpt_Base(QWidget* parent = nullptr);
    ~Tdlg_Plot3DRpt_Base() override;

    TQMVPlot3D* Plot3DPreview = nullptr;
    QPushButton* btnPrint = nullptr; // "Preview"
    QGroupBox* rgDisplay = nullptr;
    QCheckBox* cbMesh = nullptr;
    QCheckBox* cbOB = nullptr;

    // 0 existing, 1 proposed, 2 cut/fill; other values are ignored.
    int Display() const;
    virtual void SetDisplay(int value);
    bool DisplayGrid() const;
    void setDisplayGrid(bool on);
    bool DisplayOB() const;
    void setDisplayOB(bool on);
    void setGrid(const TQMVBaseGridArray* grid);
    // The grid's columns and rows of nodes; empty without a grid.
    QSize GridNodes() const;
    // The cells the preview leaves out: outside the grid, and outside the
    // project unless "Show OB" is checked.
    gv::plot3d::SkipCell SkippedCells() const;
    // The report printed to; sizes the dialog like its picture.
    virtual void SetPrintForm(Tfrm3D_Rpt* form);
    Tfrm3D_Rpt* PrintForm() const { return fPrintForm; }
    // Shows the filled report (the window's preview).
    std::function<void(gv::report::Report&)> OnShowReport;

    // The picture as the preview shows it, and the captions, into the form.
    void FillPrintForm();

protected:
    void showEvent(QShowEvent* e) override;
    virtual void LoadPlotData();
    virtual void LoadColorScale();
    virtual void btnPrintClick();
    // The panel beside or under the preview where descendants add controls.
    QVBoxLayout* fExtra = nullptr;
    QWidget* fButtons = nullptr;

    Tfrm3D_Rpt* fPrintForm = nullptr;
    const TQMVBaseGridArray* fGrid = nullptr;
    bool fLandscape = false;
    bool fBtnBusy = false;
    QSize fFormSize;
    T3DScale fScale;

private:
    void ArrangePanel();
    std::vector<QRadioButton*> fDisplayButtons;
};

class Tdlg_Plot3DReport : public Tdlg_Plot3DRpt_Base {
    Q_OBJECT
public:
    explicit Tdlg_Plot3DReport(QWidget* parent = nullptr);

    QComboBox* cmbManipulate = nullptr;
    TZMagSpinBox* neZMag = nullptr;
    QTimer* timZ = nullptr;

    void SetDisplay(int value) override;

protected:
    void showEvent(QShowEvent* e) override;
    void btnPrintClick() override;

private:
    void neZMagChange();
    int fZmag = 100;
};

class Tdlg_RptPlanCF : public Tdlg_Plot3DRpt_Base {
    Q_OBJECT
public:
    explicit Tdlg_RptPlanCF(QWidget* parent = nullptr);

    QCheckBox* cbContours = nullptr;
    QCheckBox* cbElevations = nullptr;

    bool PrintElevations() const;
    void setPrintElevations(bool on);
    int ShowContours() const;
    void setShowContours(int v);
    // The node labels and regions drawn over the preview and the print.
    void setLabels(std::vector<TNodeLabel> labels, std::vector<TPlanOutline> outlines = {});
    // The plan's objects for a display and the "Contours" choice; without
    // it the outlines given to setLabels.
    std::function<std::vector<TPlanOutline>(int display, bool contours)> ObjectsFor;

protected:
    void btnPrintClick() override;

private:
    void PaintOverlay(QPainter& g);
    std::vector<TNodeLabel> fLabels;
    std::vector<TPlanOutline> fOutlines;
    // The outlines with the contours when "Contours" is checked, by display.
    const std::vector<TPlanOutline>& Outlines();
    std::map<std::pair<int, bool>, std::vector<TPlanOutline>> fObjectsSeen;
};

class TdlgPrtTakeoff : public TdlgBase {
    Q_OBJECT
public:
    explicit TdlgPrtTakeoff(QWidget* parent = nullptr);

    TTakeoffChoices Choices() const;
    void setChoices(const TTakeoffChoices& c);
    // "Select All" (true) and "Clear All" (false).
    void SetAll(bool checked);
    // Inverts the boxes of a group: 0 existing, 1 proposed, 2 elevations.
    void Toggle(int group);

    TfrmTakeoff_Rpt* Form = nullptr;
    std::function<void(gv::report::Report&)> OnShowReport;

private:
    void Preview();
    std::vector<std::vector<QCheckBox*>> fGroups; // print, existing, proposed, elevations
    bool fBtnBusy = false;
};

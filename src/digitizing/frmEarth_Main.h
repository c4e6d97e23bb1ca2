#pragma once

#include "mainwindow/frmEarth_Base.h"

// The program's main window: the frame driven by tablet input. Until the
// tablet, the plan view and the digitizer dialogs are wired in, its device
// hooks do nothing and report no device.
class TfrmEarthMain : public TfrmEarthBase {
    Q_OBJECT
public:
    explicit TfrmEarthMain(QWidget* parent = nullptr);

    void AllocatePlanBitmap() override;
    bool GetCopyAreaActive() override { return false; }
    bool GetTabletOpen() override { return false; }
    void CloseTabletHook() override {}
    void MoveToFirstShapePoint() override {}
    void MoveToSecondShapePoint() override {}
    void DeleteLastPointHook() override {}
    TQMVRealPoint TabletToDrawing(const TQMVRealPoint& tabletPoint) override { return tabletPoint; }
    void SetDefaultPen() override {}
    std::int32_t GetProjectResolution() override;
    TColor GetPlanGridColor() override { return 0x808080; }
    void StorePenInRecord() override {}
    void UpdateWindowCaption() override;
    void ClipOutsidePoint(const TQMVRealPoint&) override {}
    void InvalidatePlan() override {}
    void OpenTabletHook() override {}
    void RedrawPlan() override {}
    void ReopenTabletHook() override {}
    void ResumeDigitizing() override {}
    void BindDrawEvents() override {}
    void SetFirstPointHook(bool) override {}
    void SetPenFromRecord() override {}
    void EndSetElevation() override {}
    void ResetZoomMode() override {}
    bool DefineTrenchHook(bool) override { return true; }
};

#include "frmEarth_Main.h"

TfrmEarthMain::TfrmEarthMain(QWidget* parent) : TfrmEarthBase(parent)
{
    setObjectName(QStringLiteral("frmEarthMain"));
}

void TfrmEarthMain::AllocatePlanBitmap() { fBitMapAllocated = true; }

std::int32_t TfrmEarthMain::GetProjectResolution() { return dmDirt->HeaderInfo()->Resolution; }

void TfrmEarthMain::UpdateWindowCaption() { setWindowTitle(CaptionText()); }

#include "document/dm_Dirt.h"

TdmDirt::TdmDirt(gv::IDocumentHost& host, gv::IUserInterface& ui, gv::IBusyDialog& busyDialog,
                 gv::IMessageSink& messages)
    : TdmDirt_Base(host, ui, busyDialog, messages)
{
}

void TdmDirt::Initialize()
{
    TdmDirt_Base::Initialize();
    InitializeHeaderGV(fHeaderInfo_GV);
}

void TdmDirt::SetCalculating(bool Value)
{
    // The sets measure in drawing units times the tablet factor (their
    // coordinate answers); the rest of the project's scale is this factor.
    baProject.setAdjFactor(ScaleAdjFactor(ProjectScaleOf(fHeaderInfo)));
    TdmDirt_Base::SetCalculating(Value);
}

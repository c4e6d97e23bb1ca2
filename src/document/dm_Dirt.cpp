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
    // Drawing units to project units: the factor is per 100 (metric) or per
    // 12 (English) paper units at the tablet's resolution.
    const THeaderInfo& h = fHeaderInfo;
    double factor = 0.0;
    if (h.Resolution != 0)
        factor = h.Units == 2 ? h.Factor / 100.0 / h.Resolution : h.Factor / 12.0 / h.Resolution;
    baProject.setAdjFactor(factor);
    TdmDirt_Base::SetCalculating(Value);
}

#pragma once

// The concrete project document: the digitizing variant's header extension
// and the boundary sets' adjustment factor.

#include "document/dm_Dirt_Base.h"

class TdmDirt : public TdmDirt_Base {
public:
    TdmDirt(gv::IDocumentHost& host, gv::IUserInterface& ui, gv::IBusyDialog& busyDialog,
            gv::IMessageSink& messages);

    pHeaderInfo_GV HeaderInfo_GV() { return &fHeaderInfo_GV; }

    void Initialize() override;
    void SetCalculating(bool Value) override;

private:
    THeaderInfo_GV fHeaderInfo_GV;
};

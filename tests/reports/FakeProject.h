#pragma once

// A fresh document on fake ports, for the reports to print from.

#include "document/dm_Dirt.h"
#include "platform/core/Fakes.h"

struct Project {
    gv::FakeUserInterface ui;
    gv::FakeBusyDialog busy{&ui};
    gv::FakeMessageSink messages;
    gv::FakeDocumentHost host;
    TdmDirt doc{host, ui, busy, messages};
    Project()
    {
        doc.Initialize();
        doc.ResetChanged();
    }
};

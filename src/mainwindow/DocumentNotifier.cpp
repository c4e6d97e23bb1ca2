/*
 * Fills the document's single-handler events with lambdas that emit this object's signals, and
 * empties them again in release(). The lambdas capture this, so they must be gone before the
 * object is destroyed.
 */
#include "DocumentNotifier.h"

#include "document/dm_Dirt_Base.h"

TDocumentNotifier::TDocumentNotifier(TdmDirt_Base& document, QObject* parent)
    : QObject(parent), fDocument(&document)
{
    TdmDirt_Base& d = document;
    // The handler is looked up at each message, so it may be set or replaced later; without one
    // the text is dropped.
    d.OnStatusMessageEvent = [this](const std::string& text, void*) {
        if (fStatusHandler)
            fStatusHandler(text);
    };
    d.OnOpenFile = [this](void*) { emit fileOpened(); };
    d.OnDataChange = [this](void*) { emit dataChanged(); };
    d.OnStateChange = [this](void* source) { emit stateChanged(static_cast<gv::DataSource*>(source)); };
    d.OnSelectionChange = [this](void*) { emit selectionChanged(); };
    d.OnCalcGridSize = [this](void*) { emit calcGridSize(); };
    d.OnRegionDataChange = [this](bool changed, void*) { emit regionDataChanged(changed); };
    d.OnAreaDataChange = [this](bool changed, void*) { emit areaDataChanged(changed); };
    d.OnAfterBoringScroll = [this](void*) { emit afterBoringScroll(); };
}

TDocumentNotifier::~TDocumentNotifier() { release(); }

void TDocumentNotifier::release()
{
    // Null marks a finished release, so the destructor can follow an explicit call without
    // touching a document that may be gone.
    if (!fDocument)
        return;
    TdmDirt_Base& d = *fDocument;
    d.OnStatusMessageEvent = nullptr;
    d.OnOpenFile = nullptr;
    d.OnDataChange = nullptr;
    d.OnStateChange = nullptr;
    d.OnSelectionChange = nullptr;
    d.OnCalcGridSize = nullptr;
    d.OnRegionDataChange = nullptr;
    d.OnAreaDataChange = nullptr;
    d.OnAfterBoringScroll = nullptr;
    fDocument = nullptr;
}

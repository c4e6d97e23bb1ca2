#pragma once

// The document's events as Qt signals. The document's events take one
// handler each; this object takes them once and re-emits each as a typed
// signal, so that pages, the totals list and the status bar can all listen.
// Connect with a context object, so that a closed page stops listening.
//
// The object events are not here: they are the plan painters' (and, while
// a report is prepared, the report's), which bind and rebind them directly.

#include <QObject>
#include <QString>

#include <string>

class TdmDirt_Base;
namespace gv {
class DataSource;
}

class TDocumentNotifier : public QObject {
    Q_OBJECT
public:
    // Takes the document's events; the document must outlive this object
    // or release it first (release()).
    explicit TDocumentNotifier(TdmDirt_Base& document, QObject* parent = nullptr);
    ~TDocumentNotifier() override;
    // Gives the document's events back unassigned.
    void release();

signals:
    // Text as the document gives it: most lines are never shown.
    void statusMessage(const std::string& text);
    void fileOpened();
    void dataChanged();
    void stateChanged(gv::DataSource* source);
    void selectionChanged();
    void calcGridSize();
    void regionDataChanged(bool changed);
    void areaDataChanged(bool changed);
    void afterBoringScroll();

private:
    TdmDirt_Base* fDocument;
};

#pragma once

// The document's events as Qt signals. The document's events take one
// handler each; this object takes them once and re-emits each as a typed
// signal, so that pages and the totals list can all listen (the status text
// alone goes to one handler, see setStatusHandler).
// Connect with a context object, so that a closed page stops listening.
//
// The object events are not here: they are the plan painters' (and, while
// a report is prepared, the report's), which bind and rebind them directly.

#include <QObject>
#include <QString>

#include <functional>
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
    // The status text as the document gives it goes to this one handler,
    // called directly: a file reports each of its thousands of point lines,
    // most never shown, and a signal for each costs more than the handler.
    void setStatusHandler(std::function<void(const std::string&)> handler) { fStatusHandler = std::move(handler); }

signals:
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
    std::function<void(const std::string&)> fStatusHandler;
};

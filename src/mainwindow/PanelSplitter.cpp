/*
 * A size given for the panel waits in fPending until a show or resize finds the splitter visible
 * and larger than it, and is then applied once.
 */
#include "PanelSplitter.h"

#include <algorithm>

TPanelSplitter::TPanelSplitter(QWidget* parent) : QSplitter(parent) {}

TPanelSplitter::TPanelSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {}

void TPanelSplitter::setPanel(QWidget* panel) { fPanel = panel; }

int TPanelSplitter::panelSize() const
{
    // Laid out only once shown: before that the panel's size means nothing.
    if (fPending >= 0 || !fPanel || !fShown)
        return fPending;
    return orientation() == Qt::Horizontal ? fPanel->width() : fPanel->height();
}

void TPanelSplitter::setPanelSize(int size)
{
    if (!fPanel || size < 0)
        return;
    const QSize least = fPanel->minimumSize();
    // A size below the panel's own minimum is raised to it.
    fPending = std::max(size, orientation() == Qt::Horizontal ? least.width() : least.height());
    applyPanelSize();
}

void TPanelSplitter::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    applyPanelSize();
}

void TPanelSplitter::showEvent(QShowEvent* event)
{
    QSplitter::showEvent(event);
    fShown = true;
    applyPanelSize();
}

void TPanelSplitter::applyPanelSize()
{
    const int at = fPanel ? indexOf(fPanel) : -1;
    const int extent = orientation() == Qt::Horizontal ? width() : height();
    if (fPending < 0 || at < 0 || count() != 2 || !isVisible() || extent <= fPending)
        return;
    QList<int> sizes{0, 0};
    sizes[at] = fPending;
    // At width 1000 with a handle of 5, a panel of 300 leaves 695.
    sizes[1 - at] = extent - handleWidth() - fPending;
    setSizes(sizes);
    // With nothing waiting, later resizes leave a handle the user has dragged alone.
    fPending = -1;
}

#include "geometry/QMVGridArray.h"

void TQMVGridArray::InitializeArray()
{
    // Without the owner's answer every node would silently count as inside.
    if (!OnInCalculation)
        throw e_GridArrayException("TQMVGridArray - OnInCalculation not assigned.");
    (void)NodeRef(NumCols(), NumRows()); // range error when the nodes are missing
    // One handler answers the whole pass (millions of nodes).
    const auto inCalculation = OnInCalculation.handler();
    for (std::int32_t col = 0; col <= NumCols(); ++col) {
        for (std::int32_t row = 0; row <= NumRows(); ++row) {
            TViewGridPoint& n = NodeAt(col, row);
            for (TViewGridSlot& s : n.GridPoints)
                s = TViewGridSlot{0.0, pn_None, 0, false};
            bool isOut = false;
            inCalculation(TXYPoint{col, row}, isOut, this);
            n.InBounds = !isOut;
        }
    }
}

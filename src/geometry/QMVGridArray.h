#pragma once

// The surface model on the grid base: the owner's hooks of the build and the
// reset of every node with its in-bounds answer.

#include "geometry/QMVGridArrayBase.h"
#include "platform/core/Event.h"

#include <cstdint>
#include <stdexcept>

using TNotifyEvent = gv::Event<void*>;

class e_GridArrayException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TQMVGridArray : public TQMVBaseGridArray {
public:
    // The owner restricts the point table to the current area, and lifts it.
    TNotifyEvent OnSetPIPFilter;
    TNotifyEvent OnResetPIPFilter;
    TNotifyEvent OnCalculateBackfill;
    TNotifyEvent OnCalculateVolumes;

    std::int32_t CalcRes() const { return fCalcRes; }
    void setCalcRes(std::int32_t v) { fCalcRes = v; }

    // Empties both slots of every node of columns 0 .. NumCols and rows
    // 0 .. NumRows and asks OnInCalculation whether each lies inside.
    // Throws e_GridArrayException when OnInCalculation is not assigned.
    void InitializeArray();

private:
    std::int32_t fCalcRes = 0;
};

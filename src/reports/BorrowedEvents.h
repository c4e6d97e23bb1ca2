#pragma once

#include "document/dm_Dirt_Base.h"

#include <array>
#include <utility>

// The document's object events point at the report's painters while it
// draws, and back at their owner's afterwards.
class TBorrowedEvents {
public:
    explicit TBorrowedEvents(TdmDirt_Base& d)
        : events_{&d.OnAreaEvent(),   &d.OnBoringEvent(), &d.OnContourEvent(),   &d.OnPointEvent(),
                  &d.OnRegionEvent(), &d.OnTrenchEvent(), &d.OnDesignLineEvent()}
    {
        for (std::size_t i = 0; i < events_.size(); ++i)
            saved_[i] = std::exchange(*events_[i], nullptr);
    }
    ~TBorrowedEvents()
    {
        for (std::size_t i = 0; i < events_.size(); ++i)
            *events_[i] = std::move(saved_[i]);
    }
    TBorrowedEvents(const TBorrowedEvents&) = delete;
    TBorrowedEvents& operator=(const TBorrowedEvents&) = delete;

private:
    std::array<TObjectChangeEvent*, 7> events_;
    std::array<TObjectChangeEvent, 7> saved_;
};

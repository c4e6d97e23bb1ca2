#pragma once

// Several reports printed as one: each runs once, and their pages follow
// one another in the order given, each report keeping its own page
// numbers. The reports must outlive the result (their images draw late).

#include "PreparedReport.h"

#include <vector>

namespace gv::report {

class Report;

PreparedReport prepareComposite(const std::vector<Report*>& reports, const QString& title, bool forExport = false);

// Appends a prepared report's pages and rows to another.
void appendPrepared(PreparedReport& into, PreparedReport&& part);

} // namespace gv::report

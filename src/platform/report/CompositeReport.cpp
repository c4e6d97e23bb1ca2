/*
 * Joins several prepared reports into one by appending their pages, rows and pictures in order.
 * Indices that pointed into a part's own lists are shifted or looked up again to fit the combined
 * lists.
 */
#include "CompositeReport.h"

#include "Report.h"

#include <utility>

namespace gv::report {

// Moves the contents out of part, so the caller must not rely on them afterwards.
void appendPrepared(PreparedReport& into, PreparedReport&& part)
{
    // Styles and images are numbered per report; renumber the part's.
    std::vector<int> styles(part.styles.size());
    for (std::size_t i = 0; i < part.styles.size(); ++i)
        styles[i] = into.styleIndex(part.styles[i]);
    // Taken before the images are appended: with 3 already present, the part's image 0 becomes 3.
    // Negative indices stay as they are.
    const int imageBase = static_cast<int>(into.images.size());
    for (auto& image : part.images)
        into.images.push_back(std::move(image));
    for (Page& page : part.pages) {
        for (Primitive& p : page.items) {
            if (p.style >= 0 && p.style < static_cast<int>(styles.size()))
                p.style = styles[static_cast<std::size_t>(p.style)];
            if (p.image >= 0)
                p.image += imageBase;
        }
        into.pages.push_back(std::move(page));
    }
    // Also taken before appending; with 10 rows present, a picture before row 2 moves to row 12.
    const std::size_t rowBase = into.rows.size();
    for (Row& row : part.rows)
        into.rows.push_back(std::move(row));
    for (RowPicture picture : part.pictures) {
        picture.beforeRow += rowBase;
        if (picture.image >= 0)
            picture.image += imageBase;
        into.pictures.push_back(picture);
    }
}

PreparedReport prepareComposite(const std::vector<Report*>& reports, const QString& title, bool forExport)
{
    PreparedReport out;
    out.title = title;
    bool first = true;
    for (Report* r : reports) {
        if (!r)
            continue;
        PreparedReport part = r->prepare(forExport);
        // The first non-null report sets the page format and export flags for the whole; those of
        // later ones are dropped.
        if (first) {
            out.pageWidth = part.pageWidth;
            out.pageLength = part.pageLength;
            out.landscape = part.landscape;
            out.exportHeaders = part.exportHeaders;
            out.summaryIsBody = part.summaryIsBody;
            first = false;
        }
        appendPrepared(out, std::move(part));
    }
    return out;
}

} // namespace gv::report

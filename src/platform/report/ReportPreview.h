#pragma once

// The modal preview of a prepared report: page navigation, zoom, Print
// (the printer dialog) and Save (the report's export formats).

#include "PreparedReport.h"

#include <QDialog>

#include <memory>
#include <vector>

class QLabel;
class QPrinter;
class QPrintPreviewWidget;

namespace gv::report {

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(const PreparedReport& report, std::vector<ExportFormat> formats, QChar csvSeparator,
                  QWidget* parent = nullptr);
    ~ReportPreview() override;

    int pageCount() const;
    int currentPage() const;
    // From this many pages on, drawing the preview shows its progress.
    static constexpr int kPagesShownWithProgress = 20;
    QString pageLabelText() const;
    QPrintPreviewWidget* view() const { return view_; }

    // Writes the report to a file in the format its suffix names (the
    // dialog's Save without the file dialog). Returns false, having told the
    // user why, when it cannot.
    bool saveTo(const QString& fileName);

    // The name Save offers, with its folder and without a suffix (the
    // chosen file type adds it).
    void setSuggestedFileName(const QString& fileName) { suggested_ = fileName; }
    const QString& suggestedFileName() const { return suggested_; }

private:
    void print();
    void save();
    void paint(QPrinter* printer);
    void updatePageLabel();

    const PreparedReport& report_;
    std::vector<ExportFormat> formats_;
    QChar separator_;
    QString suggested_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* view_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    int drawn_ = 0; // pages of the preview drawn before it was stopped
};

class Report;

// Prepares a report once and shows its preview modally, with the report's
// own export formats and CSV separator; Save offers `suggestedFileName`.
void previewReport(Report& report, QWidget* parent, const QString& suggestedFileName = {});

// Shows a report's preview modally.
void previewModally(const PreparedReport& report, const std::vector<ExportFormat>& formats, QChar csvSeparator,
                    QWidget* parent, const QString& suggestedFileName = {});

} // namespace gv::report

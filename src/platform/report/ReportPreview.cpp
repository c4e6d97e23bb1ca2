/*
 * A modal window that shows a finished report page by page and prints or saves it from there. The
 * constructor builds the toolbar and the page view, then asks the view for a first drawing, which
 * comes back through paint; paint counts the pages it finished in drawn_, and the page label reads
 * that count. Print and Save do not use the preview's pages: they go back to report_, so a preview
 * that was stopped early still prints and saves whole. Save settles on a file name and leaves the
 * writing to saveTo.
 */
#include "ReportPreview.h"

#include "PrinterPage.h"
#include "Report.h"
#include "ReportOutput.h"
#include "platform/ui/FileDialog.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QToolBar>
#include <QVBoxLayout>

namespace gv::report {

// The report is kept by reference, not copied, so it must outlive the dialog.
ReportPreview::ReportPreview(const PreparedReport& report, std::vector<ExportFormat> formats, QChar csvSeparator,
                             QWidget* parent)
    : QDialog(parent), report_(report), formats_(std::move(formats)), separator_(csvSeparator)
{
    setWindowTitle(report.title.isEmpty() ? tr("Print Preview") : report.title);
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->setAccessibleName(tr("Preview tools"));
    layout->addWidget(bar);

    // The preview pages at the report's own size.
    printer_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    printer_->setFullPage(true);
    printer_->setPageLayout(pageLayoutOf(report_));
    view_ = new QPrintPreviewWidget(printer_.get(), this);
    view_->setAccessibleName(tr("Report pages"));
    layout->addWidget(view_, 1);
    connect(view_, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paint);
    connect(view_, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updatePageLabel);

    bar->addAction(tr("First"), view_, [this] { view_->setCurrentPage(1); updatePageLabel(); });
    bar->addAction(tr("Previous"), view_, [this] { view_->setCurrentPage(view_->currentPage() - 1); updatePageLabel(); });
    bar->addAction(tr("Next"), view_, [this] { view_->setCurrentPage(view_->currentPage() + 1); updatePageLabel(); });
    bar->addAction(tr("Last"), view_, [this] { view_->setCurrentPage(view_->pageCount()); updatePageLabel(); });
    pageLabel_ = new QLabel(bar);
    bar->addWidget(pageLabel_);
    bar->addSeparator();
    bar->addAction(tr("Zoom In"), view_, [this] { view_->zoomIn(); });
    bar->addAction(tr("Zoom Out"), view_, [this] { view_->zoomOut(); });
    bar->addAction(tr("Whole Page"), view_, [this] { view_->fitInView(); });
    bar->addAction(tr("Page Width"), view_, [this] { view_->fitToWidth(); });
    bar->addSeparator();
    bar->addAction(tr("Print..."), this, &ReportPreview::print);
    bar->addAction(tr("Save..."), this, &ReportPreview::save);
    bar->addAction(tr("Close"), this, &QDialog::accept);
    // This runs paint at once, before the constructor returns, so the signals must be connected
    // and pageLabel_ must exist by now.
    view_->updatePreview();
    updatePageLabel();
}

// Counts the pages the view holds, which are fewer than the report's when the drawing was stopped.
int ReportPreview::pageCount() const { return view_->pageCount(); }
int ReportPreview::currentPage() const { return view_->currentPage(); }
QString ReportPreview::pageLabelText() const { return pageLabel_->text(); }

void ReportPreview::paint(QPrinter* printer)
{
    const int pages = static_cast<int>(report_.pages.size());
    drawn_ = 0;
    // Every page is drawn before the preview shows: a long report shows how
    // far it got, keeps the window answering, and can be stopped.
    std::unique_ptr<QProgressDialog> progress;
    if (pages >= kPagesShownWithProgress) {
        // The first drawing runs inside the constructor, while this dialog is still hidden, so the
        // progress window then hangs on the parent instead.
        progress = std::make_unique<QProgressDialog>(QString(), tr("Cancel"), 0, pages,
                                                     isVisible() ? this : parentWidget());
        progress->setWindowTitle(windowTitle());
        progress->setAccessibleName(tr("Preview progress"));
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(0);
        progress->setAutoReset(false);
    }
    try {
        QPainter painter(printer);
        // paintPage works in millimetres: at 96 dots per inch this is 96 / 25.4, about 3.78 pixels
        // for each.
        const double sx = printer->logicalDpiX() / 25.4;
        const double sy = printer->logicalDpiY() / 25.4;
        for (int i = 0; i < pages; ++i) {
            if (progress) {
                progress->setLabelText(tr("Drawing page %1 of %2").arg(i + 1).arg(pages));
                // For a modal progress window setValue also handles waiting events, which is how a
                // click on Cancel arrives; the test for it must therefore come after.
                progress->setValue(i);
                // The first page is always drawn, so the preview is never empty.
                if (i > 0 && progress->wasCanceled())
                    break;
            }
            if (i > 0)
                printer->newPage();
            paintPage(painter, report_, i, sx, sy);
            ++drawn_;
        }
    } catch (const std::exception& e) {
        // An exception must not travel through Qt's signal delivery. drawn_ then stays below the
        // page count, and the label tells of the missing pages.
        qWarning("report preview: %s", e.what());
    }
}

void ReportPreview::updatePageLabel()
{
    const int pages = static_cast<int>(report_.pages.size());
    QString text = tr(" Page %1 of %2 ").arg(view_->currentPage()).arg(view_->pageCount());
    // Stopped after 7 of 40 pages, the label reads "Page 1 of 7" with the note on 7 of 40 behind
    // it.
    if (drawn_ < pages)
        text += tr("(preview stopped after %1 of %2 pages; Print and Save take them all) ").arg(drawn_).arg(pages);
    pageLabel_->setText(text);
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // The printer chosen in Print Setup; the report keeps its own page.
    useCurrentPrinter(printer);
    // Comes after useCurrentPrinter, so that the report's page replaces the one that came with the
    // printer.
    setupPrinter(printer, report_);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // Printed to a file, the report is written as Save writes it: whole
        // or not at all, and a full disk or a wrong place is told. The
        // printer's own file writing leaves an empty or cut file in silence.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            writePdf(report_, printer.outputFileName());
        else
            paintPages(printer, report_);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, tr("Print"), QString::fromStdString(e.what()));
    }
}

void ReportPreview::save()
{
    QStringList filters;
    for (ExportFormat f : formats_)
        filters << filterOf(f);
    const std::optional<ChosenFile> chosenFile =
        chooseFile(this, {tr("Save Report"), QString(), suggested_, filters.join(QStringLiteral(";;")), QString()}, true);
    if (!chosenFile || chosenFile->fileName.isEmpty())
        return;
    QString fileName = chosenFile->fileName;
    const QString& chosen = chosenFile->filter;
    ExportFormat format{};
    if (!formatOfFileName(fileName, format)) {
        // No known suffix: the chosen filter's.
        const int i = static_cast<int>(filters.indexOf(chosen));
        // A filter not in the list gives -1, which becomes the first format. Without formats PDF
        // serves just to complete the name, and saveTo then refuses it.
        format = formats_.empty() ? ExportFormat::Pdf : formats_[static_cast<std::size_t>(std::max(i, 0))];
        const QString f = filterOf(format);
        // From "PDF document (*.pdf)" this takes what follows "*." up to a space or bracket:
        // "pdf".
        fileName += QLatin1Char('.') + f.mid(f.indexOf(QLatin1String("*.")) + 2).section(QRegularExpression(QStringLiteral("[ )]")), 0, 0);
    }
    saveTo(fileName);
}

// Defined here because the header merely declares QPrinter, and unique_ptr needs the full type to
// delete it.
ReportPreview::~ReportPreview() = default;

bool ReportPreview::saveTo(const QString& fileName)
{
    ExportFormat format{};
    if (!formatOfFileName(fileName, format) ||
        std::find(formats_.begin(), formats_.end(), format) == formats_.end()) {
        QMessageBox::warning(this, tr("Save Report"), tr("This report cannot be saved as %1.").arg(fileName));
        return false;
    }
    try {
        exportReport(report_, format, fileName, separator_);
        return true;
    } catch (const std::exception& e) {
        QMessageBox::warning(this, tr("Save Report"), QString::fromStdString(e.what()));
        return false;
    }
}

void previewReport(Report& report, QWidget* parent, const QString& suggestedFileName)
{
    const PreparedReport prepared = report.prepare();
    previewModally(prepared, report.exportFormats, report.csvSeparator, parent, suggestedFileName);
}

void previewModally(const PreparedReport& report, const std::vector<ExportFormat>& formats, QChar csvSeparator,
                    QWidget* parent, const QString& suggestedFileName)
{
    // The pages are drawn while the dialog is constructed; exec then shows them and returns when
    // it is closed, so the report needs to live no longer than this call.
    ReportPreview dialog(report, formats, csvSeparator, parent);
    dialog.setSuggestedFileName(suggestedFileName);
    dialog.exec();
}

} // namespace gv::report

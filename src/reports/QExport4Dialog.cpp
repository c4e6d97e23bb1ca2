/*
 * Lets the user pick a table format and a target file, then turns the owner's callbacks into one
 * table that goes to the file or the clipboard. The format list drives the rest: a new row
 * rewrites the suffix in the name box, and each change of the name re-evaluates which controls are
 * enabled. Export calls OnBeforeExport, gathers the table through PrepareTable and writes it, and
 * the dialog is accepted only when Export returns true.
 */
#include "reports/QExport4Dialog.h"

#include "platform/report/ReportOutput.h"
#include "platform/ui/FileDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using gv::report::TableFormat;

QExport4Dialog::QExport4Dialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Export"));
    auto* layout = new QVBoxLayout(this);

    auto* formatLabel = new QLabel(QStringLiteral("&Format:"), this);
    lstFormats_ = new QListWidget(this);
    lstFormats_->setObjectName(QStringLiteral("lstFormats"));
    formatLabel->setBuddy(lstFormats_);
    lstFormats_->setAccessibleName(QStringLiteral("Format")); // a list does not take its buddy's caption
    for (const TableFormat f : gv::report::tableFormats()) {
        auto* item = new QListWidgetItem(gv::report::captionOf(f), lstFormats_);
        // The format travels with its row, so Format and SetFormat do not depend on the order of
        // the list.
        item->setData(Qt::UserRole, static_cast<int>(f));
    }
    lstFormats_->setCurrentRow(0);
    // Every format in sight.
    lstFormats_->setMinimumHeight(lstFormats_->sizeHintForRow(0) * lstFormats_->count() + 2 * lstFormats_->frameWidth() + 4);
    layout->addWidget(formatLabel);
    layout->addWidget(lstFormats_);

    auto* fileLabel = new QLabel(QStringLiteral("File &name:"), this);
    edtFileName_ = new QLineEdit(this);
    edtFileName_->setObjectName(QStringLiteral("edtFileName"));
    edtFileName_->setMinimumWidth(320);
    fileLabel->setBuddy(edtFileName_);
    btnBrowse_ = new QPushButton(QStringLiteral("&Browse..."), this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFileName_, 1);
    fileRow->addWidget(btnBrowse_);
    layout->addWidget(fileLabel);
    layout->addLayout(fileRow);

    buttons_ = new QDialogButtonBox(this);
    btnExport_ = buttons_->addButton(QStringLiteral("&Export"), QDialogButtonBox::AcceptRole);
    buttons_->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons_);

    connect(lstFormats_, &QListWidget::currentRowChanged, this, [this] { FormatChanged(); });
    connect(edtFileName_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(btnBrowse_, &QPushButton::clicked, this, [this] { Browse(); });
    // A failed export leaves the dialog open, so the user can correct the name and try again.
    connect(buttons_, &QDialogButtonBox::accepted, this, [this] {
        if (Export())
            accept();
    });
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Row 0 was selected before the signals were connected, so the first pass over suffix and
    // buttons is made by hand.
    FormatChanged();
}

// With no current row the answer is Xls, so callers get a usable format in any case.
TableFormat QExport4Dialog::Format() const
{
    const QListWidgetItem* item = lstFormats_->currentItem();
    return item ? static_cast<TableFormat>(item->data(Qt::UserRole).toInt()) : TableFormat::Xls;
}

// A format that is not in the list leaves the selection as it was.
void QExport4Dialog::SetFormat(TableFormat format)
{
    for (int i = 0; i < lstFormats_->count(); ++i)
        if (lstFormats_->item(i)->data(Qt::UserRole).toInt() == static_cast<int>(format))
            lstFormats_->setCurrentRow(i);
}

QString QExport4Dialog::FileName() const { return edtFileName_->text().trimmed(); }

// The suffix of the given name yields to the chosen format: with a format whose suffix is csv,
// "site.txt" ends up as "site.csv".
void QExport4Dialog::SetFileName(const QString& fileName)
{
    edtFileName_->setText(fileName);
    FormatChanged();
}

void QExport4Dialog::FormatChanged()
{
    // The file's suffix follows the format.
    const QString suffix = gv::report::suffixOf(Format());
    const QString name = FileName();
    if (!suffix.isEmpty() && !name.isEmpty()) {
        const QFileInfo info(name);
        // Only the part after the last dot is replaced: for a csv suffix "site.v2.txt" becomes
        // "site.v2.csv", but a bare "site.v2" becomes "site.csv".
        const QString wanted = info.completeBaseName() + QLatin1Char('.') + suffix;
        // QFileInfo reports the path "." for a bare name too; the test keeps "site" from turning
        // into "./site.csv" while a typed "./" stays.
        if (info.fileName() != wanted)
            edtFileName_->setText(info.path() == QLatin1String(".") && !name.startsWith(QLatin1String("./"))
                                      ? wanted
                                      : info.path() + QLatin1Char('/') + wanted);
    }
    UpdateButtons();
}

// The clipboard needs no file, so it locks the name controls and allows the export even with an
// empty name.
void QExport4Dialog::UpdateButtons()
{
    const bool clipboard = Format() == TableFormat::Clipboard;
    edtFileName_->setEnabled(!clipboard);
    btnBrowse_->setEnabled(!clipboard);
    btnExport_->setEnabled(clipboard || !FileName().isEmpty());
}

void QExport4Dialog::Browse()
{
    const auto chosen =
        gv::chooseFile(this, {QStringLiteral("Export"), QString(), FileName(), gv::report::filterOf(Format()), QString()}, true);
    if (chosen && !chosen->fileName.isEmpty())
        SetFileName(chosen->fileName);
}

gv::report::ExportTable QExport4Dialog::PrepareTable() const
{
    gv::report::ExportTable table = OnGetTable ? OnGetTable() : gv::report::ExportTable{};
    // Header and footer lines come from their callbacks alone; lines that OnGetTable put there are
    // dropped.
    table.header.clear();
    table.footer.clear();
    if (OnGetHeader)
        OnGetHeader(table.header);
    if (OnGetFooter)
        OnGetFooter(table.footer);
    return table;
}

bool QExport4Dialog::Export()
{
    if (OnBeforeExport)
        OnBeforeExport();
    const TableFormat format = Format();
    // Exceptions from the table callbacks are caught here as well as those of the writer;
    // OnBeforeExport runs outside the try.
    try {
        const gv::report::ExportTable table = PrepareTable();
        if (format == TableFormat::Clipboard) {
            QApplication::clipboard()->setText(gv::report::tableText(table));
            return true;
        }
        // The button is disabled without a name, but Export is public and can be called directly.
        if (FileName().isEmpty()) {
            QMessageBox::warning(this, windowTitle(), QStringLiteral("Please enter the name of the file to write."));
            return false;
        }
        gv::report::writeTable(table, format, FileName(), Options);
        return true;
    } catch (const std::exception& e) {
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("The file could not be written:\n%1").arg(QString::fromStdString(e.what())));
        return false;
    }
}

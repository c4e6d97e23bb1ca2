#pragma once

// The grid-data export dialog: the user picks a format and a file, the
// dialog asks its owner for the table and for the lines above and below
// it, and writes the file (or puts the table on the clipboard).
//
//   QExport4Dialog dlg(this);
//   dlg.OnGetTable = [&] { return gv::report::tableOf(dataset); };
//   dlg.OnGetHeader = [&](QStringList& lines) { lines << "Scale: \t40"; };
//   dlg.exec();

#include "platform/report/TableExport.h"

#include <QDialog>

#include <functional>

class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class QExport4Dialog : public QDialog {
    Q_OBJECT
public:
    explicit QExport4Dialog(QWidget* parent = nullptr);

    gv::report::TableExportOptions Options;
    std::function<gv::report::ExportTable()> OnGetTable;
    std::function<void()> OnBeforeExport;
    // Fill the given list (handed over empty).
    std::function<void(QStringList&)> OnGetHeader;
    std::function<void(QStringList&)> OnGetFooter;

    gv::report::TableFormat Format() const;
    void SetFormat(gv::report::TableFormat format);
    QString FileName() const;
    void SetFileName(const QString& fileName);

    // Writes the chosen format; false, after telling the user why, when the
    // file cannot be written.
    bool Export();
    // The table with its header and footer lines.
    gv::report::ExportTable PrepareTable() const;

    QListWidget* lstFormats() const { return lstFormats_; }
    QLineEdit* edtFileName() const { return edtFileName_; }
    QPushButton* btnExport() const { return btnExport_; }

private:
    void FormatChanged();
    void Browse();
    void UpdateButtons();

    QListWidget* lstFormats_ = nullptr;
    QLineEdit* edtFileName_ = nullptr;
    QPushButton* btnBrowse_ = nullptr;
    QPushButton* btnExport_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

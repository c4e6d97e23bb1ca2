#pragma once

// The program's about box: the base dialog with the maker's lines and two
// version rows, the second file's (when there is one) and the program's.

#include "qmvabtbox_base.h"

class TZRAbout_Dlg : public TQMVAbout_Base_Dlg {
    Q_OBJECT
public:
    explicit TZRAbout_Dlg(QWidget* parent = nullptr);

    QString XLAVersion;
    QLabel* lblP1 = nullptr;
    QLabel* lblV1 = nullptr;
    QLabel* lblP2 = nullptr;
    QLabel* lblV2 = nullptr;

    // A row's caption or value while it is shown, else empty.
    QString File1Name() const;
    QString File1Version() const;
    QString File2Name() const;
    QString File2Version() const;

    void LoadVersions() override;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

class TZRAboutBox : public TQMVAboutBox_Base {
    Q_OBJECT
public:
    explicit TZRAboutBox(QObject* owner = nullptr);

    // Shown for a second file of type ".EXE".
    QString XLAVersion;
    // Shows the dialog modally and frees it, also when showing fails.
    int execute();
    // The row caption for a file: "EXE Version:" for a program file, else "<name> Ver:".
    static QString RowCaption(const QString& fileName, bool byExtension);
};

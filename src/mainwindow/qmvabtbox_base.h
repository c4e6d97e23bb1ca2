#pragma once

// The about box: a component that holds the caption, the program file and
// the notice, and the modal dialog it shows with the logo and the version.

#include "getVer.h"

#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

class TQMVAbout_Base_Dlg : public QDialog {
    Q_OBJECT
public:
    explicit TQMVAbout_Base_Dlg(QWidget* parent = nullptr);

    QString ExeName;
    QString XLAName;
    std::function<void(QObject*)> OnDoubleClick;

    QLabel* ProgramIcon = nullptr;
    QLabel* labelVersion = nullptr;
    QLabel* lblNotice = nullptr;
    QPushButton* OKButton = nullptr;
    TQMVGetVersionInfo* GetVersionInfo1 = nullptr;

    // Reads ExeName's versions into the dialog; eGetVerException when the
    // file is not there. Runs before the dialog shows.
    virtual void LoadVersions();
    int exec() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Rows a derived dialog adds go here, below the version.
    QVBoxLayout* fExtra = nullptr;
};

class TQMVAboutBox_Base : public QObject {
    Q_OBJECT
public:
    explicit TQMVAboutBox_Base(QObject* owner = nullptr);

    QString Caption;
    QString ExeName;
    QString XLAName; // a second file whose version shows in a row of its own
    QString Notice;
    std::function<void(QObject*)> OnDoubleClick;
    // Writing it also applies it to an open dialog.
    void SetFont(const QFont& font);
    std::optional<QFont> Font() const { return fFont; }
    // The dialog while it is open.
    TQMVAbout_Base_Dlg* Dialog() const { return fDialog; }

    // The fixed words in front of the notice text.
    static QString NoticePrefix();

protected:
    // Copies the component's settings into the open dialog.
    void setupDialog();
    QPointer<TQMVAbout_Base_Dlg> fDialog;

private:
    std::optional<QFont> fFont;
};

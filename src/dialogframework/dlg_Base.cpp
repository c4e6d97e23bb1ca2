/*
 * Gives the dialogs their common buttons, help key and place keeping, and runs them modally for a
 * component. Execute calls Execute_Int, which copies the component's settings into the form
 * through InitDialog, shows it and returns a modal result. The form passes its INI and registry
 * settings on to PosSaver, and its buttons end it through done. fDialog must be set before the
 * run, or the answer is mrCancel.
 */
#include "dialogframework/dlg_Base.h"

#include "platform/core/IUserInterface.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

// ----------------------------------------------------------------- TdlgBase

TdlgBase::TdlgBase(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgBase"));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(257, 222);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(183, 7, 72, 33);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(183, 46, 72, 33);
    btnCancel->setDefault(true); // Enter cancels unless a descendant says otherwise
    setTabOrder(btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // Must exist before the setters below, which write through it without a null test. Those
    // virtual calls run the versions of this class, as a descendant is not yet built.
    PosSaver = new TFormPosSaver(this);
    PosSaver->setObjectName(QStringLiteral("PosSaver"));

    // Every dialog keeps its place in the settings file.
    SetRegKey(QString());
    SetUseINI(true);

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WidgetWithChildrenShortcut);
    // The help context is read when F1 is pressed, so one set after construction counts.
    connect(f1, &QShortcut::activated, this, [this] {
        bool callHelp = false;
        FormHelp(fHelpContext, callHelp);
    });
}

TdlgBase::~TdlgBase() = default;

QString TdlgBase::INIFile() const
{
    return PosSaver->IniName();
}

void TdlgBase::SetINIFile(const QString& value)
{
    PosSaver->setIniName(value);
}

QString TdlgBase::INISection() const
{
    return PosSaver->IniSection();
}

void TdlgBase::SetINISection(const QString& value)
{
    PosSaver->setIniSection(value);
}

QString TdlgBase::RegKey() const
{
    return PosSaver->RegKey();
}

void TdlgBase::SetRegKey(const QString& value)
{
    PosSaver->setRegKey(value);
}

bool TdlgBase::UseINI() const
{
    return !PosSaver->UseRegistry();
}

void TdlgBase::SetUseINI(bool value)
{
    PosSaver->setUseRegistry(!value);
}

bool TdlgBase::FormHelp(int data, bool& callHelp)
{
    // The file name only decides whether there is help to give; it is not handed on to gv::help().
    if (fHelpFile.isEmpty()) {
        callHelp = false;
        return false;
    }
    if (data != 0) {
        callHelp = true;
        gv::help().showContext(data);
        return true;
    }
    callHelp = false;
    gv::help().showContents();
    return true;
}

void TdlgBase::done(int r)
{
    PosSaver->OwnerClosing();
    QDialog::done(r);
}

void TdlgBase::showEvent(QShowEvent* event)
{
    // Done at show time, when the controls built by a descendant's constructor exist and
    // InitDialog has set the flag. Showing again adds no second filter, as Qt keeps one per object
    // and watcher.
    if (!fShowHint)
        for (QWidget* w : findChildren<QWidget*>())
            w->installEventFilter(this);
    QDialog::showEvent(event);
}

bool TdlgBase::eventFilter(QObject* watched, QEvent* event)
{
    // The flag is tested here too: the filters stay installed, and hints turned on later get
    // through.
    if (event->type() == QEvent::ToolTip && !fShowHint)
        return true;
    return QDialog::eventFilter(watched, event);
}

// -------------------------------------------------------------- TQMVBaseDlg

TQMVBaseDlg::TQMVBaseDlg(QObject* owner) : QObject(owner) {}

TQMVBaseDlg::~TQMVBaseDlg() = default;

QWidget* TQMVBaseDlg::dialogParent() const
{
    for (QObject* o = parent(); o; o = o->parent())
        if (auto* w = qobject_cast<QWidget*>(o))
            return w->window();
    // An open modal dialog comes before the active window, so the form is shown over the one that
    // holds the input. With neither, the result is null and the form has no parent.
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

void TQMVBaseDlg::InitDialog()
{
    if (!fDialog)
        return;
    fDialog->setHelpContext(fHelpCtx);
    fDialog->setHelpFile(fHelpFile);
    fDialog->SetINIFile(GetINIFile());
    fDialog->SetINISection(GetINISection()); // empty: the form's own name
    fDialog->SetRegKey(GetRegKey());
    fDialog->setShowHint(fShowHints);
    fDialog->SetUseINI(!GetUseRegistry());
    // Without a font set by the caller, the form keeps its own.
    if (fFont)
        fDialog->setFont(*fFont);
}

bool TQMVBaseDlg::Execute()
{
    return Execute_Int() == mrOk;
}

int TQMVBaseDlg::Execute_Int()
{
    if (!fDialog)
        return mrCancel;
    InitDialog();
    gv::CursorGuard arrow(gv::userInterface(), gv::Cursor::Default);
    const int r = fDialog->exec();
    // QDialog::Rejected is 0, the same as mrNone, and becomes mrCancel (2); other results, such as
    // mrYes (6), pass unchanged.
    return r == QDialog::Rejected ? mrCancel : r;
}

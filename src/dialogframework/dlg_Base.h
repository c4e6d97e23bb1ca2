#pragma once

// The base of the program's modal dialogs (OK, Cancel, a position saver,
// F1 help) and the dialog component that drives one: the caller sets the
// component's properties, calls Execute, and reads results back from it.

#include "dialogframework/PosSaver.h"

#include <QDialog>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;

// Modal results, as the dialogs report them.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

class TdlgBase : public QDialog {
    Q_OBJECT
public:
    explicit TdlgBase(QWidget* parent = nullptr);
    ~TdlgBase() override;

    QPushButton* btnOK;
    QPushButton* btnCancel;
    TFormPosSaver* PosSaver;

    QString INIFile() const;
    virtual void SetINIFile(const QString& value);
    QString INISection() const;
    virtual void SetINISection(const QString& value);
    QString RegKey() const;
    virtual void SetRegKey(const QString& value);
    bool UseINI() const;
    virtual void SetUseINI(bool value);

    int HelpContext() const { return fHelpContext; }
    void setHelpContext(int ctx) { fHelpContext = ctx; }
    QString HelpFile() const { return fHelpFile; }
    void setHelpFile(const QString& f) { fHelpFile = f; }
    bool ShowHint() const { return fShowHint; }
    void setShowHint(bool v) { fShowHint = v; }

    // F1: with no help file nothing is handled; with one, a non-zero
    // context opens its page and 0 the contents. Returns whether handled.
    virtual bool FormHelp(int data, bool& callHelp);

    // The modal result ends the dialog; the position is saved first, as a
    // dialog closed by its buttons gets no close event.
    void done(int r) override;
    // OK and Cancel report the design's modal results (1 and 2).
    void accept() override { done(mrOk); }
    void reject() override { done(mrCancel); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int fHelpContext = 0;
    QString fHelpFile;
    bool fShowHint = true;
};

class TQMVBaseDlg : public QObject {
    Q_OBJECT
public:
    explicit TQMVBaseDlg(QObject* owner = nullptr);
    ~TQMVBaseDlg() override;

    // The caller's font, given to the form when set.
    void setFont(const QFont& f) { fFont = f; }
    void clearFont() { fFont.reset(); }
    std::optional<QFont> Font() const { return fFont; }
    bool ShowHints() const { return fShowHints; }
    void setShowHints(bool v) { fShowHints = v; }
    int HelpContext() const { return fHelpCtx; }
    void setHelpContext(int v) { fHelpCtx = v; }
    QString HelpFile() const { return fHelpFile; }
    void setHelpFile(const QString& v) { fHelpFile = v; }

    virtual QString GetINIFile() const { return fINIFile; }
    virtual void SetINIFile(const QString& v) { fINIFile = v; }
    virtual QString GetINISection() const { return fINISection; }
    virtual void SetINISection(const QString& v) { fINISection = v; }
    virtual bool GetUseRegistry() const { return fUseRegistry; }
    virtual void SetUseRegistry(bool v) { fUseRegistry = v; }
    virtual QString GetRegKey() const { return fRegKey; }
    virtual void SetRegKey(const QString& v) { fRegKey = v; }

    // Copies the component's settings into the form.
    virtual void InitDialog();
    // True exactly when the form closed with OK.
    virtual bool Execute();
    // Shows the form modally and returns its modal result; mrCancel when
    // there is no form. The mouse pointer is the arrow while the form shows
    // and comes back as it was on every way out.
    virtual int Execute_Int();

    TdlgBase* dialog() const { return fDialog; }

protected:
    // A descendant's Execute: creates TForm, runs it through the inherited
    // Execute and, only for OK, hands it to copyResults; the form is freed
    // on every way out.
    template <class TForm>
    bool ExecuteForm(const std::function<void(TForm&)>& copyResults)
    {
        std::unique_ptr<TForm> form(new TForm(dialogParent()));
        fDialog = form.get();
        struct Forget {
            QPointer<TdlgBase>& d;
            ~Forget() { d = nullptr; }
        } forget{fDialog};
        const bool ok = TQMVBaseDlg::Execute();
        if (ok && copyResults)
            copyResults(*form);
        return ok;
    }

    // The window the form is shown over.
    QWidget* dialogParent() const;

    std::optional<QFont> fFont;
    bool fShowHints = false;
    QPointer<TdlgBase> fDialog;
    int fHelpCtx = 0;
    QString fHelpFile;
    QString fINIFile;
    QString fINISection;
    QString fRegKey;
    bool fUseRegistry = true;
};

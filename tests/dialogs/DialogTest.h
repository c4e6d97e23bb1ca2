#pragma once

// Helpers of the dialog tests: act on a modal form once it shows, and save
// a picture of it for looking at.

#include "dialogframework/dlg_Base.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs act on the active modal form of type TForm as soon as there is one.
// A form that act leaves open (a failed check returned early) is cancelled,
// so that a failing test ends instead of waiting.
template <class TForm>
void whenShown(const std::function<void(TForm*)>& act)
{
    QTimer::singleShot(0, [act] {
        auto* f = qobject_cast<TForm*>(QApplication::activeModalWidget());
        if (!f) {
            whenShown<TForm>(act);
            return;
        }
        act(f);
        if (f->isVisible())
            QTimer::singleShot(0, f, [f] { f->reject(); });
    });
}

// With GRAVELON_SHOT_DIR set, the widget as shown is saved there as
// <name>.png (run under xvfb-run, see scripts/dialog-screenshots.sh).
inline void DialogShot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("GRAVELON_SHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// A dialog component keeping its settings in a file of the test's own folder.
inline void UseTestSettings(TQMVBaseDlg& d, const QTemporaryDir& dir, const QString& section)
{
    d.SetINIFile(dir.filePath(QStringLiteral("gravelon.ini")));
    d.SetINISection(section);
    d.SetUseRegistry(false);
}

// A form run on its own, keeping its place there too, under its own name.
inline void UseTestSettings(TdlgBase& form, const QTemporaryDir& dir)
{
    form.SetINIFile(dir.filePath(QStringLiteral("gravelon.ini")));
    form.SetINISection(form.objectName());
}

#pragma once

// Helpers of the dialog tests: act on a modal form once it shows, and save
// a picture of it for looking at.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs act on the active modal form of type TForm as soon as there is one.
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

/*
 * Keeps an owner's values in a section of an INI file and, for a window, its position, size and
 * state. The read and write calls need an open store, so Save and Restore run their work through
 * withStore, and handlers of Saving and Restoring exchange their own values there. TFormPosSaver
 * watches its owner's events: a show restores the placement, a hide saves it. Rectangles read from
 * the file or built from defaults pass through keepOnScreen before they are used.
 */
#include "dialogframework/PosSaver.h"

#include "platform/core/IniFile.h"
#include "platform/ui/SettingsLocation.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <climits>

// ---------------------------------------------------------------- TQMVSaver

TQMVSaver::TQMVSaver(QObject* owner) : QObject(owner) {}

TQMVSaver::~TQMVSaver() = default;

// Names the default section and the error text: the parent's object name, else its class name. A
// saver without a parent uses itself.
QString TQMVSaver::ownerName() const
{
    const QObject* o = parent() ? parent() : this;
    if (!o->objectName().isEmpty())
        return o->objectName();
    return QString::fromLatin1(o->metaObject()->className());
}

void TQMVSaver::setIniSection(const QString& v)
{
    // With the store open the new section applies at once; otherwise OpenFiles picks it up. An
    // empty name goes back to the owner's name.
    FIniSection = v;
    if (fIni)
        fSection = FIniSection.isEmpty() ? ownerName() : FIniSection;
}

// True means that this call opened the store. False covers both a store that was already open and
// a file that could not be read, so it does not tell whether fIni is set.
bool TQMVSaver::OpenFiles()
{
    if (fIni)
        return false;
    if (FIniName.isEmpty())
        throw ePosSaverException(ownerName().toStdString() + " - INI file not assigned.");
    std::shared_ptr<gv::IniFile> ini;
    try {
        ini = gv::IniFile::open(FIniName.toStdString());
    } catch (const std::exception& e) {
        // Unreadable: go on without the store; the owner keeps its defaults.
        gv::reportSettingsProblem(e.what());
        return false;
    }
    // A failed create is reported, but the store is still kept and used.
    try {
        ini->create();
    } catch (const gv::IniFileError& e) {
        gv::reportSettingsProblem(e.what()); // values still live in memory
    }
    fIni = std::move(ini);
    fSection = FIniSection.isEmpty() ? ownerName() : FIniSection;
    return true;
}

void TQMVSaver::CloseFiles()
{
    fIni.reset();
    fSection.clear();
}

void TQMVSaver::Save()
{
    withStore([this] { Saving(this); });
}

void TQMVSaver::Restore()
{
    withStore([this] { Restoring(this); });
}

void TQMVSaver::requireOpen(bool forWriting) const
{
    // Holds the save and restore calls to the time between OpenFiles and CloseFiles.
    if (!fIni)
        throw ePosSaverException(forWriting ? "Trying to save outside Saving Event"
                                            : "Trying to save outside Restoring Event");
}

void TQMVSaver::write(const QString& token, const std::string& value)
{
    requireOpen(true);
    // A failed write is reported and swallowed, so the values after it still get their turn.
    try {
        fIni->WriteString(fSection.toStdString(), token.toStdString(), value);
    } catch (const gv::IniFileError& e) {
        gv::reportSettingsProblem(e.what());
    }
}

void TQMVSaver::saveString(const QString& token, const QString& value)
{
    write(token, value.toStdString());
}

void TQMVSaver::saveInteger(const QString& token, int value)
{
    write(token, std::to_string(value));
}

void TQMVSaver::saveBool(const QString& token, bool value)
{
    write(token, value ? "1" : "0");
}

QString TQMVSaver::restoreString(const QString& token, const QString& defaultValue) const
{
    requireOpen(false);
    return QString::fromStdString(
        fIni->ReadString(fSection.toStdString(), token.toStdString(), defaultValue.toStdString()));
}

int TQMVSaver::restoreInteger(const QString& token, int defaultValue) const
{
    requireOpen(false);
    return fIni->ReadInteger(fSection.toStdString(), token.toStdString(), defaultValue);
}

bool TQMVSaver::restoreBool(const QString& token, bool defaultValue) const
{
    requireOpen(false);
    return fIni->ReadBool(fSection.toStdString(), token.toStdString(), defaultValue);
}

bool TQMVSaver::sectionHasValues() const
{
    // Without an open store this is false as well.
    return fIni && !fIni->ReadSection(fSection.toStdString()).empty();
}

// ------------------------------------------------------------- keepOnScreen

QRect keepOnScreen(const QRect& r, bool wholeRect)
{
    // Returns the rectangle unchanged if one screen can take it: all of it with wholeRect,
    // otherwise just its top left corner, provided it is no larger than that screen. Failing that,
    // it is shrunk to fit and centred: 800 x 600 at 3000, 100 on a lone 1920 x 1040 screen moves
    // to 560, 220.
    const auto screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return r;
    for (const QScreen* s : screens) {
        const QRect a = s->availableGeometry();
        if (wholeRect ? a.contains(r)
                      : a.contains(r.topLeft()) && r.width() <= a.width() && r.height() <= a.height())
            return r;
    }
    // The screen holding the rectangle's centre, else the nearest one.
    const QScreen* target = QGuiApplication::screenAt(r.center());
    if (!target) {
        long long best = LLONG_MAX;
        for (const QScreen* s : screens) {
            const QPoint d = s->availableGeometry().center() - r.center();
            // The 1LL factor widens the products before they are formed, so distant coordinates
            // cannot overflow an int.
            const long long dist = 1LL * d.x() * d.x() + 1LL * d.y() * d.y();
            if (dist < best) {
                best = dist;
                target = s;
            }
        }
    }
    const QRect a = target->availableGeometry();
    const int w = std::min(r.width(), a.width());
    const int h = std::min(r.height(), a.height());
    return QRect(a.left() + (a.width() - w) / 2, a.top() + (a.height() - h) / 2, w, h);
}

// ------------------------------------------------------------ TFormPosSaver

TFormPosSaver::TFormPosSaver(QWidget* owner) : TQMVSaver(owner)
{
    if (owner)
        owner->installEventFilter(this);
}

QWidget* TFormPosSaver::ownerWindow() const
{
    return qobject_cast<QWidget*>(parent());
}

TWindowPlacement TFormPosSaver::readPlacement() const
{
    TWindowPlacement p;
    const QWidget* w = ownerWindow();
    if (!w)
        return p;
    // A maximized window reports its restored rectangle here, so that is what gets saved. An
    // invalid one falls back to the current geometry.
    QRect g = w->normalGeometry();
    if (!g.isValid())
        g = w->geometry();
    p.left = g.left();
    p.top = g.top();
    // Right and bottom are exclusive: left 100 and width 800 give 900, where QRect::right() would
    // give 899.
    p.right = g.left() + g.width();
    p.bottom = g.top() + g.height();
    // Minimized is tested first, so a window that is both minimized and maximized counts as
    // minimized.
    if (w->isMinimized())
        p.showCmd = 2;
    else if (w->isMaximized())
        p.showCmd = 3;
    else if (w->isFullScreen())
        p.showCmd = 0; // no state of its own in the file
    else
        p.showCmd = 1;
    return p;
}

void TFormPosSaver::Save()
{
    withStore([this] { savePlacement(); });
}

void TFormPosSaver::savePlacement()
{
    fPlacement = readPlacement();
    saveInteger(QStringLiteral("Top"), fPlacement.top);
    saveInteger(QStringLiteral("Left"), fPlacement.left);
    saveInteger(QStringLiteral("Width"), fPlacement.right - fPlacement.left);
    saveInteger(QStringLiteral("Height"), fPlacement.bottom - fPlacement.top);
    // The file holds 0 to 2 for showCmd 1 to 3. For a full-screen window nothing is written, and a
    // state stored earlier stays.
    if (fPlacement.showCmd >= 1 && fPlacement.showCmd <= 3)
        saveInteger(QStringLiteral("WindowState"), fPlacement.showCmd - 1);
    Saving(this);
}

QRect TFormPosSaver::defaultRect() const
{
    QRect r(DefaultLeft, DefaultTop, DefaultWidth, DefaultHeight);
    if (!DefaultCenter)
        return r;
    QWidget* main = nullptr;
    // Centres on the first visible main window other than the owner; without one, on the primary
    // screen.
    if (ApplicationCenter)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* mw = qobject_cast<QMainWindow*>(w); mw && mw->isVisible() && mw != ownerWindow()) {
                main = mw;
                break;
            }
    QRect area;
    if (main)
        area = main->frameGeometry();
    else if (const QScreen* s = QGuiApplication::primaryScreen())
        area = s->geometry();
    // A width of 400 on an area 1920 wide from 0 gives left 760.
    r.moveLeft(area.left() + (area.width() - DefaultWidth) / 2);
    r.moveTop(area.top() + (area.height() - DefaultHeight) / 2);
    return keepOnScreen(r, true);
}

void TFormPosSaver::Restore()
{
    withStore([this] { restorePlacement(); });
}

void TFormPosSaver::restorePlacement()
{
    // Starting from the present placement leaves sensible values wherever nothing below replaces
    // them.
    fPlacement = readPlacement();
    QRect r;
    if (!sectionHasValues()) {
        fWindowState = 0;
        fPlacement.showCmd = 1;
        r = defaultRect();
    } else {
        fWindowState = restoreInteger(QStringLiteral("WindowState"), 0);
        // A state out of range leaves showCmd as the window has it now.
        if (fWindowState >= 0 && fWindowState <= 2)
            fPlacement.showCmd = fWindowState + 1;
        // Numbers from an edited or damaged file are held to what a window
        // can be, so that the rectangle's far edge cannot overflow.
        const auto position = [this](const QString& key, int def) {
            return std::clamp(restoreInteger(key, def), -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        };
        const auto size = [this](const QString& key, int def) {
            // Only the upper end is held. Zero or a negative size passes through and is turned
            // away by the fHavePlacement test.
            return std::min(restoreInteger(key, def), QWIDGETSIZE_MAX);
        };
        const int top = position(QStringLiteral("Top"), DefaultTop);
        const int left = position(QStringLiteral("Left"), DefaultLeft);
        r = QRect(left, top, size(QStringLiteral("Width"), DefaultWidth),
                  size(QStringLiteral("Height"), DefaultHeight));
    }
    // A rectangle with no size (no defaults given, nothing stored) leaves the
    // window where the toolkit puts it.
    fHavePlacement = r.width() > 0 && r.height() > 0;
    if (fHavePlacement) {
        // With UsePlacement the whole rectangle must be on a screen, and moving the window is left
        // to ApplyWindowPlacement. Otherwise the geometry is set right here.
        r = keepOnScreen(r, UsePlacement);
        fPlacement.left = r.left();
        fPlacement.top = r.top();
        fPlacement.right = r.left() + r.width();
        fPlacement.bottom = r.top() + r.height();
        if (!UsePlacement)
            if (QWidget* w = ownerWindow())
                w->setGeometry(r);
    }
    // Comes last, so handlers run after the placement has been worked out and can still read from
    // the store.
    Restoring(this);
}

void TFormPosSaver::ApplyWindowPlacement()
{
    QWidget* w = ownerWindow();
    if (!w || !fHavePlacement)
        return;
    const QRect r = fPlacement.rect();
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // The window is brought to its normal state before the geometry is set, so the rectangle
    // becomes the one it returns to after being maximized. A stored minimized state is not applied
    // again: the window comes up normal.
    Qt::WindowStates st = w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (st != w->windowState())
        w->setWindowState(st);
    w->setGeometry(r);
    if (fPlacement.showCmd == 3)
        w->setWindowState(st | Qt::WindowMaximized);
}

void TFormPosSaver::OwnerClosing()
{
    // One save per show: if this is called before the window hides, the hide event that follows
    // does nothing.
    if (fSavedSinceShow || !HookShowClose)
        return;
    fSavedSinceShow = true;
    Save();
}

bool TFormPosSaver::eventFilter(QObject* watched, QEvent* event)
{
    // A window shown without a settings file keeps the toolkit's placement;
    // throwing here would leave a show or a destructor's hide by exception.
    if (watched == parent() && HookShowClose && !event->spontaneous() && !IniName().isEmpty()) {
        // Spontaneous events come from the window system, for instance when the user minimizes the
        // window, and do not count as showing or closing it.
        if (event->type() == QEvent::Show) {
            fSavedSinceShow = false;
            Restore();
            if (UsePlacement)
                ApplyWindowPlacement();
        } else if (event->type() == QEvent::Hide) {
            OwnerClosing();
        }
    }
    // The event is only observed, so the owner still receives it unless the base class filters it.
    return TQMVSaver::eventFilter(watched, event);
}

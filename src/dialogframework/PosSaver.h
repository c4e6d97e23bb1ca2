#pragma once

// Settings savers. TQMVSaver opens one section of the settings file for the
// length of a save or a restore and lets its owner write and read values in
// its Saving and Restoring handlers. TFormPosSaver also keeps its owner
// window's place, size and state: it restores when the window is shown and
// saves when it closes.
//
// The registry properties are kept for the callers that set them, but the
// settings file is the only store: they never select anything else.
//
// A settings file that cannot be written is reported to the user once and
// the program goes on (values stay in memory for the run).

#include "platform/core/Event.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>
#include <stdexcept>

namespace gv {
class IniFile;
}
class QWidget;

class ePosSaverException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TPosSaverHKEY {
    _CLASSES_ROOT,
    _CURRENT_USER,
    _LOCAL_MACHINE,
    _USERS,
    _PERFORMANCE_DATA,
    _CURRENT_CONFIG,
    _DYN_DATA
};

class TQMVSaver : public QObject {
    Q_OBJECT
public:
    explicit TQMVSaver(QObject* owner = nullptr);
    ~TQMVSaver() override;

    QString IniName() const { return FIniName; }
    void setIniName(const QString& v) { FIniName = v; }
    // Empty means the owner's name. Changing it while the store is open
    // switches the working section at once.
    QString IniSection() const { return FIniSection; }
    void setIniSection(const QString& v);
    bool UseRegistry() const { return FUseRegistry; }
    void setUseRegistry(bool v) { FUseRegistry = v; }
    QString RegKey() const { return FRegKey; }
    void setRegKey(const QString& v) { FRegKey = v; }
    TPosSaverHKEY RegRootKey() const { return F_RegRootKey; }
    void setRegRootKey(TPosSaverHKEY v) { F_RegRootKey = v; }
    bool Enabled() const { return fEnabled; }
    void setEnabled(bool v) { fEnabled = v; }

    gv::Event<TQMVSaver*> Saving;
    gv::Event<TQMVSaver*> Restoring;

    // Opens the settings file on the working section; false when it was
    // open already. Throws ePosSaverException when no file is named.
    bool OpenFiles();
    bool isOpen() const { return fIni != nullptr; }
    QString workingSection() const { return fSection; }

    virtual void Save();
    virtual void Restore();

    // Only while the store is open (inside Saving/Restoring or after an
    // explicit OpenFiles); otherwise they throw ePosSaverException.
    void saveString(const QString& token, const QString& value);
    void saveInteger(const QString& token, int value);
    void saveBool(const QString& token, bool value);
    QString restoreString(const QString& token, const QString& defaultValue = {}) const;
    int restoreInteger(const QString& token, int defaultValue = 0) const;
    bool restoreBool(const QString& token, bool defaultValue = false) const;

protected:
    // When enabled: opens the store, runs body and closes the store again,
    // also when body fails. Nothing runs when the store cannot be opened.
    template <class F>
    void withStore(F&& body)
    {
        if (!fEnabled)
            return;
        OpenFiles();
        if (!fIni)
            return;
        struct Close {
            TQMVSaver* s;
            ~Close() { s->CloseFiles(); }
        } close{this};
        body();
    }
    void CloseFiles();
    QString ownerName() const;
    // True when the working section holds at least one value.
    bool sectionHasValues() const;
    void write(const QString& token, const std::string& value);
    void requireOpen(bool forWriting) const;

    QString FIniName;
    QString FIniSection;
    bool FUseRegistry = false;
    QString FRegKey;
    TPosSaverHKEY F_RegRootKey = _CURRENT_USER;
    bool fEnabled = true;
    std::shared_ptr<gv::IniFile> fIni;
    QString fSection;
};

// A window's placement: show command 1 normal, 2 minimized, 3 maximized,
// and its normal rectangle (left, top, right, bottom) in screen pixels.
struct TWindowPlacement {
    int showCmd = 1;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    QRect rect() const { return QRect(left, top, right - left, bottom - top); }
    friend bool operator==(const TWindowPlacement&, const TWindowPlacement&) = default;
};

class TFormPosSaver : public TQMVSaver {
    Q_OBJECT
public:
    // The owner is the window whose place is kept.
    explicit TFormPosSaver(QWidget* owner);

    bool HookShowClose = true;
    int DefaultLeft = 0;
    int DefaultTop = 0;
    int DefaultWidth = 0;
    int DefaultHeight = 0;
    bool UsePlacement = true;
    bool DefaultCenter = false;
    bool ApplicationCenter = false;

    int WindowState() const { return fWindowState; } // 0 normal, 1 minimized, 2 maximized
    TWindowPlacement WindowPlacement() const { return fPlacement; }
    void setWindowPlacement(const TWindowPlacement& p) { fPlacement = p; }

    void Save() override;
    void Restore() override;

    // Moves the window to WindowPlacement (a minimized placement comes back
    // as a normal window). The show hook calls it after Restore.
    void ApplyWindowPlacement();
    // Called by a dialog as it closes through its buttons (which sends no
    // close event): saves once for this showing.
    void OwnerClosing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void savePlacement();    // with the store open; fires Saving
    void restorePlacement(); // with the store open; fires Restoring
    QWidget* ownerWindow() const;
    TWindowPlacement readPlacement() const;
    QRect defaultRect() const;

    int fWindowState = 0;
    TWindowPlacement fPlacement;
    bool fHavePlacement = false; // something to apply on show
    bool fSavedSinceShow = false;
};

// Keeps a rectangle on a screen that exists. With wholeRect, a rectangle
// that lies wholly on one screen is returned as it is; otherwise it is
// enough that its top-left corner lies on a screen that the rectangle's
// size fits. Any other rectangle is cut to the size of the screen nearest
// to it and centred there.
QRect keepOnScreen(const QRect& r, bool wholeRect = true);

#pragma once

// The Qt side of the user-interface port: the one place that shows
// QMessageBox, and the file dialogs, pointer and event pumping.

#include "platform/core/IUserInterface.h"

#include <QFont>
#include <QString>

#include <functional>

class QWidget;

namespace gv {

class QtUserInterface : public IUserInterface {
public:
    MsgButton messageBox(const MessageBoxRequest& request) override;
    void showException(const std::string& message) override;
    std::optional<std::string> chooseOpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> chooseSaveFile(const FileDialogRequest& request) override;
    std::optional<SavePhaseChoice> chooseSavePhase(const std::string& iniFileName, const FontInfo& font) override;
    Cursor cursor() const override;
    void setCursor(Cursor cursor) override;
    void pumpEvents(PumpMode mode) override;

    // The Save Phase dialog; InstallSavePhaseDialog (dialogs/dlgSavePhase.h)
    // puts it in place at start-up. Without one the choice answers "cancelled".
    std::function<std::optional<SavePhaseChoice>(const std::string&, const FontInfo&)> savePhaseDialog;

    // The window boxes and dialogs are shown over (the active window when
    // none is set).
    void setParentWindow(QWidget* w) { parent_ = w; }

private:
    QWidget* parentWindow() const;
    QWidget* parent_ = nullptr;
};

// "Name|*.a;*.b|All Files|*.*" as a Qt filter: "Name (*.a *.b);;All Files (*)".
QString qtFileFilter(const std::string& filter);

// A font of the core as a Qt font; a family this system lacks becomes the
// system font at the same size.
QFont toQFont(const FontInfo& font);
FontInfo fromQFont(const QFont& font);

} // namespace gv

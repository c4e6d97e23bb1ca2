#pragma once

// Context help: HTML pages in the program's help folder, shown in a browser
// window. helpmap.ini in that folder maps help context numbers to pages:
//   [Contexts]
//   1700=save_phase.html
// index.html is the table of contents.

#include "platform/core/IHelp.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QTextBrowser;

namespace gv {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows a page file; a missing file shows a page that says so.
    void showPage(const QString& filePath);
    void showNotice(const QString& title, const QString& text);

    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

// The help folder shipped beside the program: $GRAVELON_HELP_DIR, else
// "help" beside the program or in ../share/gravelon, else the nearest
// "help" folder above the program's folder (a build tree). Empty when none.
QString findHelpFolder();
// The help's contents page, which a dialog names as its help file; a bare
// "index.html" when no help folder is found.
QString helpIndexFile();

class QtHelp : public IHelp {
public:
    explicit QtHelp(const QString& folder = findHelpFolder());
    ~QtHelp() override;
    QtHelp(const QtHelp&) = delete;
    QtHelp& operator=(const QtHelp&) = delete;

    bool showContext(int helpContext) override;
    void showContents() override;
    // keywords.html, the index of topics.
    void showIndex() override;

    // The page file of a context; empty when the map has none.
    QString pageFor(int helpContext) const;
    const QString& folder() const { return folder_; }
    // The window, created on first use.
    HelpWindow* window();

private:
    void present();

    QString folder_;
    QMap<int, QString> pages_;
    QPointer<HelpWindow> window_;
};

} // namespace gv

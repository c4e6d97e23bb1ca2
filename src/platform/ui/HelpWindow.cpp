/*
 * Shows local HTML help pages in a browser window and looks them up by help context number. QtHelp
 * reads helpmap.ini once, in its constructor, into pages_. Its show functions get the window from
 * window(), which creates it on first use, load a page or a notice into it, and end in present().
 * A missing folder or page becomes a notice in the window.
 */
#include "platform/ui/HelpWindow.h"

#include "platform/core/IniFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace gv {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("%1 Help").arg(QApplication::applicationName()));
    resize(640, 520);
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(true);
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    auto* forward = new QPushButton(QStringLiteral("&Forward"), this);
    auto* home = new QPushButton(QStringLiteral("&Contents"), this);
    // There is no history yet; the availability signals connected below switch both buttons on and
    // off from here on.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(home, &QPushButton::clicked, browser_, &QTextBrowser::home);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(home);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_);
}

void HelpWindow::showPage(const QString& filePath)
{
    const QFileInfo fi(filePath);
    if (!fi.isFile()) {
        showNotice(QStringLiteral("Page missing"),
                   QStringLiteral("The help page \"%1\" is missing.").arg(fi.fileName()));
        return;
    }
    browser_->setSource(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

void HelpWindow::showNotice(const QString& title, const QString& text)
{
    // The two-argument arg() fills the markers in one pass, so a "%2" inside the title stays as it
    // is. Escaping keeps characters such as "<" in either text from being read as markup.
    browser_->setHtml(QStringLiteral("<html><head><title>%1</title></head><body><h2>%1</h2><p>%2</p></body></html>")
                          .arg(title.toHtmlEscaped(), text.toHtmlEscaped()));
}

QString findHelpFolder()
{
    const QString env = qEnvironmentVariable("GRAVELON_HELP_DIR");
    // A folder named by the environment variable goes before the places searched below.
    if (!env.isEmpty() && QFileInfo(env).isDir())
        return QDir(env).absolutePath();
    const QString app = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (app.isEmpty())
        return {};
    for (const QString& rel : {QStringLiteral("help"), QStringLiteral("../share/gravelon/help")}) {
        const QString p = QDir(app).filePath(rel);
        if (QFileInfo(QDir(p).filePath(QStringLiteral("helpmap.ini"))).isFile())
            return QDir(p).absolutePath();
    }
    QDir d(app);
    // cdUp() runs before each check, so the search starts at the parent: from /a/b/c it tries
    // /a/b/help, /a/help and /help, then ends because the root has no parent. At most five levels
    // are climbed.
    for (int up = 0; up < 5 && d.cdUp(); ++up)
        if (QFileInfo(d.filePath(QStringLiteral("help/helpmap.ini"))).isFile())
            return QDir(d.filePath(QStringLiteral("help"))).absolutePath();
    return {};
}

QString helpIndexFile()
{
    const QString help = findHelpFolder();
    return help.isEmpty() ? QStringLiteral("index.html") : QDir(help).filePath(QStringLiteral("index.html"));
}

QtHelp::QtHelp(const QString& folder) : folder_(folder)
{
    if (folder_.isEmpty())
        return;
    const QString map = QDir(folder_).filePath(QStringLiteral("helpmap.ini"));
    if (!QFileInfo(map).isFile())
        return;
    try {
        auto ini = IniFile::open(map.toStdString());
        for (const auto& [key, page] : ini->ReadSectionValues("Contexts")) {
            bool ok = false;
            const int ctx = QString::fromStdString(key).toInt(&ok);
            // Entries whose key is not a whole number, or whose page is empty, are skipped.
            if (ok && !page.empty())
                pages_.insert(ctx, QString::fromStdString(page));
        }
    } catch (const std::exception&) {
        // An unreadable map leaves every context without a page.
    }
}

QtHelp::~QtHelp()
{
    // The window has no parent widget to delete it. Once the application object is gone it is left
    // alone, since widgets depend on that object.
    if (QCoreApplication::instance())
        delete window_.data();
}

HelpWindow* QtHelp::window()
{
    if (!window_)
        window_ = new HelpWindow;
    return window_;
}

QString QtHelp::pageFor(int helpContext) const
{
    // An unmapped context yields an empty string, which showContext() takes as the sign to put up
    // its notice.
    const QString page = pages_.value(helpContext);
    return page.isEmpty() ? QString() : QDir(folder_).filePath(page);
}

bool QtHelp::showContext(int helpContext)
{
    if (helpContext == 0) {
        showContents();
        return true;
    }
    const QString page = pageFor(helpContext);
    if (page.isEmpty()) {
        window()->showNotice(QStringLiteral("No help"),
                             QStringLiteral("There is no help page for this topic (help context %1).").arg(helpContext));
        present();
        return false;
    }
    window()->showPage(page);
    present();
    // showPage() replaces a missing file with a notice but returns nothing, so the file is checked
    // again here: a mapped page that is not on disk gives false.
    return QFileInfo(page).isFile();
}

void QtHelp::showContents()
{
    if (folder_.isEmpty())
        window()->showNotice(QStringLiteral("No help"), QStringLiteral("The help pages are not installed."));
    else
        window()->showPage(QDir(folder_).filePath(QStringLiteral("index.html")));
    present();
}

void QtHelp::showIndex()
{
    const QString index = QDir(folder_).filePath(QStringLiteral("keywords.html"));
    // Without a folder or a keyword page the contents stand in for the index, and showContents()
    // presents the window itself.
    if (folder_.isEmpty() || !QFileInfo(index).isFile()) {
        showContents();
        return;
    }
    window()->showPage(index);
    present();
}

void QtHelp::present()
{
    // Uses window_ directly, so window() must have been called before. Raising and activating
    // bring forward a window that was already open behind others.
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace gv

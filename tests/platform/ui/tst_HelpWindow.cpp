/*
 * Checks the help viewer first on a small folder written by the test, then on the help folder that
 * findHelpFolder() finds. In the small folder a context number goes through helpmap.ini to a page,
 * and the browser's title or text shows what was loaded. The tests on the found folder check that
 * mapped and linked pages exist, and skip when there is no such folder.
 */
#include "platform/ui/HelpWindow.h"

#include "platform/core/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

namespace {

// A failing QVERIFY returns from this helper alone: the test is marked as failed, but its caller
// runs on. The file is closed when f goes out of scope, so the bytes are on disk before the help
// viewer reads them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT
private slots:
    void contextsOpenTheirPages()
    {
        QTemporaryDir dir;
        // 1700 leads to a page written below, 840 to one that is left out on purpose, and 4242 is
        // not mapped at all.
        writeFile(dir.filePath("helpmap.ini"), "[Contexts]\r\n1700=save_phase.html\r\n840=gone.html\r\n");
        writeFile(dir.filePath("index.html"), "<html><head><title>Contents</title></head><body>x</body></html>");
        writeFile(dir.filePath("save_phase.html"), "<html><head><title>Save Phase</title></head><body>y</body></html>");
        gv::QtHelp help(dir.path());

        QVERIFY(help.showContext(1700));
        QVERIFY(help.window()->isVisible());
        QCOMPARE(help.window()->browser()->documentTitle(), QStringLiteral("Save Phase"));

        help.showContents();
        QCOMPARE(help.window()->browser()->documentTitle(), QStringLiteral("Contents"));

        // A context without a page, and a page that is not there, say so.
        QVERIFY(!help.showContext(4242));
        QVERIFY(help.window()->browser()->toPlainText().contains("help context 4242"));
        QVERIFY(!help.showContext(840));
        QVERIFY(help.window()->browser()->toPlainText().contains("\"gone.html\" is missing"));
    }

    void noHelpFolderSaysSo()
    {
        // The braces matter: with QString() in their place this line would declare a function.
        gv::QtHelp help(QString{});
        help.showContents();
        QVERIFY(help.window()->browser()->toPlainText().contains("not installed"));
    }

    void shippedHelpHasEveryMappedPage()
    {
        const QString folder = gv::findHelpFolder();
        if (folder.isEmpty())
            QSKIP("no help folder near the test program");
        QVERIFY(QFileInfo(QDir(folder).filePath("index.html")).isFile());
        auto map = gv::IniFile::open(QDir(folder).filePath("helpmap.ini").toStdString());
        const auto entries = map->ReadSectionValues("Contexts");
        // Without this check an empty map would pass, as the loop below would have nothing to
        // test.
        QVERIFY(!entries.empty());
        for (const auto& [ctx, page] : entries)
            QVERIFY2(QFileInfo(QDir(folder).filePath(QString::fromStdString(page))).isFile(), page.c_str());
    }

    // Every page's local links lead to a shipped page; the index opens.
    void shippedPagesLinkToShippedPages()
    {
        const QString folder = gv::findHelpFolder();
        if (folder.isEmpty())
            QSKIP("no help folder near the test program");
        // The capture stops at a quote, a # or a colon, so "page.html#top" yields "page.html". A
        // link within the same page, "#top", does not match, as at least one character must come
        // before the #.
        const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+)"));
        const QDir dir(folder);
        for (const QString& page : dir.entryList({QStringLiteral("*.html")})) {
            QFile f(dir.filePath(page));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            for (auto m = href.globalMatch(html); m.hasNext();) {
                const QString target = m.next().captured(1);
                QVERIFY2(QFileInfo(dir.filePath(target)).isFile(), qPrintable(page + " -> " + target));
            }
        }
        gv::QtHelp help(folder);
        help.showIndex();
        QCOMPARE(help.window()->browser()->documentTitle(), QStringLiteral("Index"));
    }
};

QTEST_MAIN(TestHelpWindow)
#include "tst_HelpWindow.moc"

/*
 * Sends made-up drag events to a widget and checks what a TFileDrag attached to it reports.
 * filesData turns paths into URLs, dropOn carries them through an enter and a drop, and the tests
 * then read the component's lists and count the OnDrop calls. Dropping is off until
 * SetEnableDrop(true), so a test that expects a drop to be taken enables it first. The paths are
 * only text: no test creates the files.
 */
#include "dialogframework/filedrag.h"

#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QtTest>

namespace {

// The caller owns the result. A text containing "://" is kept as a URL, so an https address is not
// mistaken for a local path.
QMimeData* filesData(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls.append(p.contains("://") ? QUrl(p) : QUrl::fromLocalFile(p));
    data->setUrls(urls);
    return data;
}

// Sends the enter and the drop as the window system would; true when the
// drop was taken.
bool dropOn(QWidget& w, const QStringList& paths, bool* enterAccepted = nullptr)
{
    // Both events only point at this data, so it has to live until the drop has been handled.
    std::unique_ptr<QMimeData> data(filesData(paths));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    if (enterAccepted)
        *enterAccepted = enter.isAccepted();
    // Sent even after a refused enter. Drop events start out ignored, so true is returned only if
    // a handler accepted this one.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &drop);
    return drop.isAccepted();
}

} // namespace

class TestFileDrag : public QObject {
    Q_OBJECT

private slots:
    void namesOfDroppedFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("nameOnly");
        QTest::addColumn<QString>("extension");
        QTest::newRow("full stops in folder and name") << "/jobs/lot.7/site.plan.ewd" << "site.plan.ewd" << "ewd";
        QTest::newRow("no full stop") << "/jobs/lot.7/README" << "README" << "";
        // A full stop that only leads the name starts no extension, so ".profile" gives an empty
        // one.
        QTest::newRow("hidden file") << "/home/u/.profile" << ".profile" << "";
        // The name is 300 + 4 = 304 characters and has to come through uncut.
        QTest::newRow("long name") << "/tmp/" + QString(300, u'n') + ".ewd" << QString(300, u'n') + ".ewd" << "ewd";
    }
    void namesOfDroppedFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, nameOnly);
        QFETCH(QString, extension);
        // Declared before the component, so that it is destroyed after it.
        QWidget w;
        TFileDrag drag(&w);
        drag.SetEnableDrop(true);
        int drops = 0;
        drag.OnDrop = [&](QObject* sender) {
            // A failed QCOMPARE returns from the lambda only; drops then stays 0 and the count
            // below fails too.
            QCOMPARE(sender, &drag);
            ++drops;
        };
        QVERIFY(dropOn(w, {path}));
        QCOMPARE(drops, 1);
        QCOMPARE(drag.FileCount(), 1);
        QCOMPARE(drag.NameWithPath(), QStringList{path});
        QCOMPARE(drag.NameOnly(), QStringList{nameOnly});
        QCOMPARE(drag.Extension(), QStringList{extension});
    }

    void severalFilesOneDrop()
    {
        QWidget w;
        TFileDrag drag(&w);
        drag.SetEnableDrop(true);
        int drops = 0;
        drag.OnDrop = [&](QObject*) { ++drops; };
        QVERIFY(dropOn(w, {"/a/one.ewd", "/b/two.txt"}));
        QCOMPARE(drops, 1);
        QCOMPARE(drag.FileCount(), 2);
        // The extra parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE(drag.NameOnly(), (QStringList{"one.ewd", "two.txt"}));
        QCOMPARE(drag.Extension(), (QStringList{"ewd", "txt"}));
        // The next drop replaces the lists.
        QVERIFY(dropOn(w, {"/c/three.ewd"}));
        QCOMPARE(drag.FileCount(), 1);
        QCOMPARE(drag.NameWithPath(), QStringList{"/c/three.ewd"});
    }

    void refusedDrops()
    {
        QWidget w;
        TFileDrag drag(&w);
        int drops = 0;
        drag.OnDrop = [&](QObject*) { ++drops; };
        // A new component takes nothing until enabled.
        QVERIFY(!drag.EnableDrop());
        QVERIFY(!w.acceptDrops());
        // Starts as true, so the false checked below must come from the enter event.
        bool entered = true;
        QVERIFY(!dropOn(w, {"/a/one.ewd"}, &entered));
        QVERIFY(!entered);
        QCOMPARE(drops, 0);

        drag.SetEnableDrop(true);
        QVERIFY(w.acceptDrops());
        drag.SetAcceptedExtensions({"ewd"});
        // Only the listed suffix, in any case; the last suffix decides.
        QVERIFY(!dropOn(w, {"/a/plan.ewd.bak", "/a/notes.txt"}, &entered));
        QVERIFY(!entered);
        QVERIFY(!dropOn(w, {"https://example.org/x.ewd"}));
        QCOMPARE(drops, 0);
        // One matching file is enough for the drop to be taken, but the lists hold only the
        // matches: notes.txt is left out, and "EWD" keeps its case.
        QVERIFY(dropOn(w, {"/a/notes.txt", "/a/SITE.EWD"}, &entered));
        QVERIFY(entered);
        QCOMPARE(drops, 1);
        QCOMPARE(drag.NameOnly(), QStringList{"SITE.EWD"});
        QCOMPARE(drag.Extension(), QStringList{"EWD"});

        drag.SetEnableDrop(false);
        QVERIFY(!w.acceptDrops());
        QVERIFY(!dropOn(w, {"/a/other.ewd"}));
        QCOMPARE(drops, 1);
    }

    // The owner may refuse what it was handed: the lists stay filled for it,
    // and the drop counts as not taken; the next drop is taken again.
    void ownerRefusesADrop()
    {
        QWidget w;
        TFileDrag drag(&w);
        drag.SetEnableDrop(true);
        bool refuse = true;
        // RefuseDrop is called from inside OnDrop, while the drop is still being handled.
        drag.OnDrop = [&](QObject*) {
            if (refuse)
                drag.RefuseDrop();
        };
        QVERIFY(!dropOn(w, {"/a/one.ewd", "/a/two.ewd"}));
        QCOMPARE(drag.FileCount(), 2);
        refuse = false;
        QVERIFY(dropOn(w, {"/a/one.ewd"}));
        QCOMPARE(drag.NameWithPath(), QStringList{"/a/one.ewd"});
    }

    void lifetimes()
    {
        // Gone with its window.
        auto* owner = new QWidget;
        new TFileDrag(owner);
        delete owner;
        // Gone before its window: the window takes nothing more.
        QWidget w;
        auto* drag = new TFileDrag(&w);
        // Enabled first, so that the delete has a window setting to undo.
        drag->SetEnableDrop(true);
        delete drag;
        QVERIFY(!dropOn(w, {"/a/one.ewd"}));
    }

    void ownerThatIsNoWindow()
    {
        QObject owner;
        // A plain QObject has no acceptDrops to switch; the flag must still be kept and the lists
        // stay empty.
        TFileDrag drag(&owner);
        drag.SetEnableDrop(true);
        QVERIFY(drag.EnableDrop());
        QCOMPARE(drag.FileCount(), 0);
    }
};

QTEST_MAIN(TestFileDrag)
#include "tst_filedrag.moc"

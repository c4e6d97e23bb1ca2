// The project's own file at the window: File > Save, Save As, Open, New,
// Recent Projects and autosave, on a real folder. A save never writes
// through what stands at its temporary name, never leaves the project's
// name without a whole project, and never overwrites another window's save
// unasked.

#include "mainwindow/MRUList.h"
#include "mainwindow/OverviewPage.h"
#include "TestFrame.h"
#include "support/StoppingFileSystem.h"

#include "document/ProjectFileSystem.h"
#include "document/ProjectLock.h"
#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool shownBox(const gv::FakeUserInterface& ui, const std::string& title, const std::string& part = {})
{
    return std::any_of(ui.boxes.begin(), ui.boxes.end(), [&](const gv::MessageBoxRequest& b) {
        return b.title == title && b.text.find(part) != std::string::npos;
    });
}

// The last box of that title; an empty one when none was shown.
gv::MessageBoxRequest lastBox(const gv::FakeUserInterface& ui, const std::string& title)
{
    for (auto b = ui.boxes.rbegin(); b != ui.boxes.rend(); ++b)
        if (b->title == title)
            return *b;
    return {};
}

} // namespace

class TestProjectFiles : public QObject {
    Q_OBJECT

    gv::FakeUserInterface ui;
    QTemporaryDir dir;

    QString copyOf(const char* name, const QString& as)
    {
        const QString path = dir.filePath(as);
        QFile::remove(path);
        QFile::copy(fixture(name), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    // File > Open, the file picked in the open dialog.
    bool openByMenu(TfrmEarthBase& w, const QString& path)
    {
        ui.answerOpenFile(path.toStdString());
        w.Menus().actProjOpen->trigger();
        return QString::fromStdString(w.dmDirt->FileName()) == path;
    }
    // Types into the first overview field, as the user does.
    static void typeField(TfrmEarthBase& w, const QString& text)
    {
        w.OverviewPage()->udfPanel(1)->show();
        QLineEdit* field = w.OverviewPage()->udfEdit(1);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

private slots:
    void initTestCase() { qputenv("GRAVELON_PROJECT_LOCKS", "1"); }
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        setProjectFileSystem(nullptr);
        gv::setUserInterface(nullptr);
        ui = gv::FakeUserInterface();
    }

    // A link, another name of someone's file, or a FIFO at the temporary
    // file's name: File > Save writes none of them, says where it was put,
    // and the project is a whole file of its own.
    void saveWritesNothingThroughTheTemporaryName_data()
    {
        QTest::addColumn<int>("what");
        QTest::newRow("link") << 0;
        QTest::newRow("hard link") << 1;
        QTest::newRow("FIFO") << 2;
    }
    void saveWritesNothingThroughTheTemporaryName()
    {
        QFETCH(int, what);
        const QString p = copyOf("level_fill.ewd", QStringLiteral("p%1.ewd").arg(what));
        const QString temp = dir.filePath(QStringLiteral("p%1.e~~").arg(what));
        const QString victim = dir.filePath(QStringLiteral("victim%1.txt").arg(what));
        {
            QFile v(victim);
            QVERIFY(v.open(QIODevice::WriteOnly));
            v.write("keep me");
        }
        if (what == 0)
            QVERIFY(QFile::link(victim, temp));
        else if (what == 1)
            QCOMPARE(::link(victim.toLocal8Bit().constData(), temp.toLocal8Bit().constData()), 0);
        else
            QCOMPARE(::mkfifo(temp.toLocal8Bit().constData(), 0600), 0);
        TestFrame w;
        QVERIFY(openByMenu(w, p));
        typeField(w, QStringLiteral("ALPHA"));
        w.Menus().actProjSave->trigger();
        QVERIFY(!w.dmDirt->Changed());
        QCOMPARE(bytesOf(victim), QByteArray("keep me"));
        QVERIFY(!QFileInfo(p).isSymLink());
        QVERIFY(bytesOf(p).contains("ALPHA"));
        QVERIFY(shownBox(ui, "Save Project", "moved to " + temp.toStdString() + ".kept-"));
        QVERIFY(ui.exceptions.empty());
    }

    // The program stopped at each step of File > Save in turn: the
    // project's name holds the project as it was or as it was saved, and
    // File > Open reads it.
    void aSaveStoppedAtAnyStepLeavesAWholeProject()
    {
        bool ranThrough = false;
        for (int step = 0; !ranThrough && step < 30; ++step) {
            const QString p = copyOf("level_fill.ewd", QStringLiteral("stop.ewd"));
            const QByteArray before = bytesOf(p);
            {
                TestFrame w;
                QVERIFY(openByMenu(w, p));
                typeField(w, QStringLiteral("ALPHA"));
                StoppingFileSystem stopping(TPosixFileSystem::instance(), step);
                setProjectFileSystem(&stopping);
                w.Menus().actProjSave->trigger();
                setProjectFileSystem(nullptr);
                ranThrough = !stopping.stopped();
                QCOMPARE(!w.dmDirt->Changed(), ranThrough);
            }
            const QByteArray now = bytesOf(p);
            QVERIFY2(now == before || now.contains("ALPHA"), qPrintable(QStringLiteral("step %1").arg(step)));
            if (ranThrough)
                QVERIFY(now.contains("ALPHA"));
            TestFrame reader;
            QVERIFY(openByMenu(reader, p));
            for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("stop.*")}))
                QFile::remove(dir.filePath(name));
        }
        QVERIFY(ranThrough);
    }

    // A project whose file is gone, picked in Recent Projects: its backup is
    // offered, and on Yes it is put back and opened.
    void aMissingProjectIsOfferedBack()
    {
        const QString p = copyOf("level_fill.ewd", QStringLiteral("gone.ewd"));
        TestFrame w;
        QVERIFY(openByMenu(w, p));
        typeField(w, QStringLiteral("BETA"));
        w.Menus().actProjSave->trigger();
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("gone.~ewd"))));
        w.Menus().actProjNew->trigger();
        QVERIFY(QFile::remove(p));
        QCOMPARE(w.MRUFileList()->Items().value(0), p);
        ui.answer(gv::MsgButton::Yes);
        w.MRUFileList()->MenuItems().first()->trigger();
        QVERIFY(shownBox(ui, "Recover Project", "gone.~ewd"));
        QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), p);
        QVERIFY(QFile::exists(p));
    }

    // Two windows on one project: the second is told who has it open; a
    // save over the other's save asks, and Cancel and Save As leave the
    // other's work in the file. Autosave asks the same.
    void twoWindowsOnOneProject()
    {
        const QString p = copyOf("level_fill.ewd", QStringLiteral("shared.ewd"));
        TestFrame a, b;
        QVERIFY(openByMenu(a, p));
        QVERIFY(QFile::exists(QString::fromStdString(TProjectLock::LockFileName(p.toStdString()))));
        ui.answer(gv::MsgButton::Yes);
        QVERIFY(openByMenu(b, p));
        // Who has it open, each named by what it is.
        const std::string inUse = lastBox(ui, "Project In Use").text;
        const std::string user = ::getpwuid(::geteuid())->pw_name;
        QVERIFY2(inUse.find("User:\t" + user + "\n") != std::string::npos, inUse.c_str());
        QVERIFY2(inUse.find("Computer:\t" + QSysInfo::machineHostName().toStdString() + "\n") != std::string::npos,
                 inUse.c_str());
        QVERIFY2(QString::fromStdString(inUse).contains(
                     QRegularExpression(QStringLiteral("\nOpened:\t\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d\n"))),
                 inUse.c_str());
        typeField(a, QStringLiteral("ALPHA"));
        a.Menus().actProjSave->trigger();
        QVERIFY(bytesOf(p).contains("ALPHA"));

        typeField(b, QStringLiteral("OMEGA"));
        ui.boxes.clear();
        ui.answer(gv::MsgButton::Cancel);
        b.Menus().actProjSave->trigger();
        // The choices say what they do, and Enter saves nothing.
        const gv::MessageBoxRequest changed = lastBox(ui, "Project Changed");
        QCOMPARE(changed.captions.size(), std::size_t(2));
        QVERIFY(changed.captions[0] == std::make_pair(gv::MsgButton::Yes, std::string("&Overwrite")));
        QVERIFY(changed.captions[1] == std::make_pair(gv::MsgButton::No, std::string("Save &As...")));
        QCOMPARE(changed.defaultButton, gv::MsgButton::Cancel);
        QVERIFY(bytesOf(p).contains("ALPHA"));
        QVERIFY(b.dmDirt->Changed());

        // The autosave finds the same file changed and asks too.
        b.setAutoSave(1);
        ui.boxes.clear();
        ui.answer(gv::MsgButton::Cancel);
        b.timAutoSave()->start(0);
        QVERIFY(QTest::qWaitFor([&] { return shownBox(ui, "Project Changed"); }));
        QVERIFY(bytesOf(p).contains("ALPHA"));

        const QString mine = dir.filePath(QStringLiteral("mine.ewd"));
        ui.answer(gv::MsgButton::No);
        ui.answerSaveFile(mine.toStdString());
        b.Menus().actProjSave->trigger();
        QVERIFY(bytesOf(p).contains("ALPHA"));
        QVERIFY(bytesOf(mine).contains("OMEGA"));
        QCOMPARE(QString::fromStdString(b.dmDirt->FileName()), mine);
        b.setAutoSave(0);

        // Closing the project takes its lock away.
        a.Menus().actProjNew->trigger();
        QVERIFY(!QFile::exists(QString::fromStdString(TProjectLock::LockFileName(p.toStdString()))));
    }

    // File > New after a project starts from the header of the first start:
    // the two empty projects save to the same bytes.
    void newStartsFromTheFirstStartsHeader()
    {
        TestFrame first;
        first.InitializeControls(); // as the program's start does
        const QString fresh = dir.filePath(QStringLiteral("fresh.ewd"));
        ui.answerSaveFile(fresh.toStdString());
        first.Menus().actProjSaveAs->trigger();
        QVERIFY(QFile::exists(fresh));

        TestFrame w;
        QVERIFY(openByMenu(w, QStringLiteral(GRAVELON_SAMPLE_PROJECT)));
        ui.answer(gv::MsgButton::No);
        w.Menus().actProjNew->trigger();
        const QString renewed = dir.filePath(QStringLiteral("renewed.ewd"));
        ui.answerSaveFile(renewed.toStdString());
        w.Menus().actProjSaveAs->trigger();
        QCOMPARE(QString::fromLatin1(bytesOf(renewed)).split(QStringLiteral("\r\n")),
                 QString::fromLatin1(bytesOf(fresh)).split(QStringLiteral("\r\n")));
    }

    // A project opened by a relative name goes into Recent Projects by its
    // full name; an entry that cannot be read leaves the open project open.
    void recentProjectsKeepFullNamesAndAFailedPickKeepsTheProject()
    {
        const QString p = copyOf("level_fill.ewd", QStringLiteral("relative.ewd"));
        const QString other = copyOf("placed_fill.ewd", QStringLiteral("other.ewd"));
        const QString home = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        TestFrame w;
        const bool opened = w.OpenProjectFile(QStringLiteral("relative.ewd"));
        QVERIFY(QDir::setCurrent(home));
        QVERIFY(opened);
        QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), p);
        QVERIFY(openByMenu(w, other));
        QCOMPARE(w.MRUFileList()->Items().value(0), p);

        QVERIFY(QFile::remove(p));
        typeField(w, QStringLiteral("KEEP"));
        ui.answer(gv::MsgButton::No); // the changes are not saved
        w.MRUFileList()->MenuItems().first()->trigger();
        QVERIFY(shownBox(ui, "Open Project", "cannot be read"));
        QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), other);
        QCOMPARE(w.OverviewPage()->udfEdit(1)->text(), QStringLiteral("KEEP"));
        QVERIFY(w.dmDirt->Changed());
        QCOMPARE(w.MRUFileList()->Items().value(0), p);
    }
};

QTEST_MAIN(TestProjectFiles)
#include "tst_frmEarth_ProjectFiles.moc"

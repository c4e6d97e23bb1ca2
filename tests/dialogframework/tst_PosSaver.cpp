/*
 * Checks that windows and dialogs store their position in an INI section when closed and take it
 * back when shown, and that other values can be stored alongside through handlers. Most tests
 * write a file, either through a first window or directly, then show a new window or run a restore
 * and compare the result. Stored rectangles that no longer fit the screen, missing file names,
 * disabled savers and unwritable files are covered too. The fixture gives every test a fresh
 * directory, so no test sees another's settings.
 */
#include "dialogframework/PosSaver.h"
#include "dialogframework/dlg_Base.h"

#include "platform/core/Fakes.h"
#include "platform/core/IniFile.h"
#include "platform/ui/SettingsLocation.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QRect screenArea()
{
    // The area without panels and task bars. Expected rectangles are computed from it, so the
    // tests do not assume a screen size.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QByteArray readAll(const QString& path)
{
    // Opened without the text flag, so the \r\n line ends reach the comparison unchanged. A file
    // that cannot be opened gives the same empty result as an empty one.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A dialog shown without a modal loop, closed through done() as its buttons do.
std::unique_ptr<TdlgBase> openDialog(const QString& ini, const QString& section, bool usePlacement = true)
{
    auto d = std::make_unique<TdlgBase>();
    // File, section and defaults must all be set before show(), because showing is what restores
    // the position.
    d->SetINIFile(ini);
    d->SetINISection(section);
    d->PosSaver->UsePlacement = usePlacement;
    d->PosSaver->DefaultLeft = 10;
    d->PosSaver->DefaultTop = 20;
    d->PosSaver->DefaultWidth = 300;
    d->PosSaver->DefaultHeight = 200;
    d->show();
    return d;
}

} // namespace

class TestPosSaver : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each test and data row. Replacing the pointer deletes the previous directory
        // with its files, and the INI path below is only a name: no file exists until something
        // saves.
        dir = std::make_unique<QTemporaryDir>();
        ini = dir->filePath(QStringLiteral("Gravelon.ini"));
        // The problem report is given once only, so without this reset an earlier test could use
        // it up and the unwritable file test would see no box.
        gv::resetSettingsProblemReport();
    }
    // Runs after a failed test as well. It takes back the pointer to the fake interface, which
    // lived on the test's stack and is gone by now.
    void cleanup() { gv::setUserInterface(nullptr); }

    void firstShowUsesDefaultsAndCloseWritesTheSection()
    {
        auto d = openDialog(ini, QStringLiteral("Properties Dialog"));
        QCOMPARE(d->geometry(), QRect(10, 20, 300, 200));
        d->accept();
        // Compares whole bytes, which fixes the key order (Top before Left), the line ends and the
        // absence of spaces around the equals sign.
        QCOMPARE(readAll(ini), QByteArray("[Properties Dialog]\r\nTop=20\r\nLeft=10\r\nWidth=300\r\n"
                                          "Height=200\r\nWindowState=0\r\n"));
    }

    void positionSurvivesCloseAndReopen_data()
    {
        // Each row runs the test below once, with and without UsePlacement; both ways must store
        // and restore the same numbers.
        QTest::addColumn<bool>("usePlacement");
        QTest::newRow("placement") << true;
        QTest::newRow("plain geometry") << false;
    }
    void positionSurvivesCloseAndReopen()
    {
        QFETCH(bool, usePlacement);
        {
            auto d = openDialog(ini, QStringLiteral("Scale Dialog"), usePlacement);
            // Differs from the defaults 10, 20, 300, 200 in every number, so the second dialog
            // cannot pass by falling back on them. Leaving through reject() must save just as
            // accept() does.
            d->setGeometry(50, 60, 320, 240);
            d->reject();
        }
        auto file = gv::IniFile::open(ini.toStdString());
        QCOMPARE(file->ReadInteger("Scale Dialog", "Left"), 50);
        QCOMPARE(file->ReadInteger("Scale Dialog", "Height"), 240);
        auto again = openDialog(ini, QStringLiteral("Scale Dialog"), usePlacement);
        QCOMPARE(again->geometry(), QRect(50, 60, 320, 240));
        QCOMPARE(again->PosSaver->WindowState(), 0);
    }

    void maximizedWindowKeepsItsNormalRectangle()
    {
        const QRect normal(40, 50, 300, 220);
        {
            QMainWindow w;
            w.setObjectName(QStringLiteral("frmEarthMain"));
            // Declared after the window, so it is destroyed first, while the window it was given
            // still exists.
            TFormPosSaver saver(&w);
            saver.setIniName(ini);
            saver.setIniSection(QStringLiteral("Main Form"));
            w.setGeometry(normal);
            w.show();
            // Set again after show(), since the window system may place a window elsewhere when it
            // first appears.
            w.setGeometry(normal);
            w.showMaximized();
            // Maximising can complete later through the window system, so the state is polled and
            // not read once.
            QTRY_VERIFY(w.isMaximized());
            w.close();
        }
        auto file = gv::IniFile::open(ini.toStdString());
        // State 2 is what a maximised window stores, against 0 for a normal one. The four numbers
        // are still the normal rectangle 40, 50, 300, 220, not the maximised size.
        QCOMPARE(file->ReadInteger("Main Form", "WindowState"), 2);
        QCOMPARE(QRect(file->ReadInteger("Main Form", "Left"), file->ReadInteger("Main Form", "Top"),
                       file->ReadInteger("Main Form", "Width"), file->ReadInteger("Main Form", "Height")),
                 normal);

        QMainWindow w;
        TFormPosSaver saver(&w);
        saver.setIniName(ini);
        saver.setIniSection(QStringLiteral("Main Form"));
        w.show();
        // The stored 2 comes back as 3 here: the file and the placement number the maximised state
        // differently, so the value must be translated both ways.
        QCOMPARE(saver.WindowPlacement().showCmd, 3);
        QCOMPARE(saver.WindowPlacement().rect(), normal);
        QTRY_VERIFY(w.isMaximized());
        // Restoring the window down later must lead back to the rectangle from the first run, not
        // to a screen-sized one.
        QCOMPARE(w.normalGeometry(), normal);
    }

    void storedRectanglesComeBackOnScreen_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("expected");
        // Worked example for an area of 1920 by 1080 at 0, 0: the far right row stores left 1919 +
        // 2000 = 3919 and expects (1920 - 300) / 2 = 810 and (1080 - 200) / 2 = 440, size
        // unchanged.
        const QRect s = screenArea();
        QTest::newRow("fits") << QRect(s.left() + 5, s.top() + 5, 200, 100) << QRect(s.left() + 5, s.top() + 5, 200, 100);
        QTest::newRow("screen gone (far right)")
            << QRect(s.right() + 2000, 100, 300, 200)
            << QRect(s.left() + (s.width() - 300) / 2, s.top() + (s.height() - 200) / 2, 300, 200);
        // Width is cut to the area, 2420 to 1920 in the same example, and the window starts at its
        // left edge. The top is centred as well, although the stored 0 need not be off the screen.
        QTest::newRow("wider than the screen")
            << QRect(0, 0, s.width() + 500, 200)
            << QRect(s.left(), s.top() + (s.height() - 200) / 2, s.width(), 200);
        // One edge outside is enough to centre the window on both axes; its left of 10 is not
        // kept.
        QTest::newRow("negative top, own size kept")
            << QRect(s.left() + 10, s.top() - 50, 300, 200)
            << QRect(s.left() + (s.width() - 300) / 2, s.top() + (s.height() - 200) / 2, 300, 200);
    }
    void storedRectanglesComeBackOnScreen()
    {
        QFETCH(QRect, stored);
        QFETCH(QRect, expected);
        {
            // The block lets go of the file before the dialog opens it.
            auto file = gv::IniFile::open(ini.toStdString());
            file->WriteInteger("Elevation Dialog", "Top", stored.top());
            file->WriteInteger("Elevation Dialog", "Left", stored.left());
            file->WriteInteger("Elevation Dialog", "Width", stored.width());
            file->WriteInteger("Elevation Dialog", "Height", stored.height());
            file->WriteInteger("Elevation Dialog", "WindowState", 0);
        }
        auto d = openDialog(ini, QStringLiteral("Elevation Dialog"));
        QCOMPARE(d->geometry(), expected);
    }

    void numbersAtTheEndOfTheIntegerRangeComeBackOnScreen()
    {
        {
            auto file = gv::IniFile::open(ini.toStdString());
            file->WriteInteger("Elevation Dialog", "Top", 2147483000);
            // Left plus width, 2147483647 + 300, does not fit a 32-bit integer, so an edge
            // computed in plain int would overflow before the check against the screen.
            file->WriteInteger("Elevation Dialog", "Left", 2147483647);
            file->WriteInteger("Elevation Dialog", "Width", 300);
            file->WriteInteger("Elevation Dialog", "Height", 2147483647);
            file->WriteInteger("Elevation Dialog", "WindowState", 0);
        }
        auto d = openDialog(ini, QStringLiteral("Elevation Dialog"));
        const QRect s = screenArea();
        // Each axis is treated by itself: the width 300 fits and is centred, while the huge height
        // is cut to the area and starts at its top.
        QCOMPARE(d->geometry(), QRect(s.left() + (s.width() - 300) / 2, s.top(), 300, s.height()));
    }

    void noDefaultsLeavesTheToolkitPlacement()
    {
        TdlgBase d;
        d.SetINIFile(ini);
        // Taken before show(), as the size that must survive when neither stored values nor
        // defaults exist.
        const QSize designed = d.size();
        d.show();
        QCOMPARE(d.size(), designed); // not shrunk to an empty default rectangle
        d.reject();
        QVERIFY(gv::IniFile::open(ini.toStdString())->SectionExists("dlgBase")); // the form's name
    }

    void handlersRunWithTheStoreOpen()
    {
        QWidget owner;
        owner.setObjectName(QStringLiteral("frmEarthMain"));
        TQMVSaver saver(&owner);
        saver.setIniName(ini);
        saver.setIniSection(QStringLiteral("Main Form"));
        int readBack = -1;
        saver.Saving = [&](TQMVSaver* s) {
            s->saveBool(QStringLiteral("Show Startup Dialog"), true);
            s->saveBool(QStringLiteral("Takeoff Grid"), false);
            s->saveInteger(QStringLiteral("Boundary Include: Object Color"), 255);
            s->saveString(QStringLiteral("Theme"), QStringLiteral("Fusion"));
            // Reads back inside the same handler: a value just written is visible before the store
            // is closed.
            readBack = s->restoreInteger(QStringLiteral("Boundary Include: Object Color"), 0);
            s->setIniSection(QStringLiteral("User Defined Fields")); // switches at once
            s->saveString(QStringLiteral("Caption1"), QStringLiteral("Job"));
        };
        saver.Save();
        QCOMPARE(readBack, 255);
        QVERIFY(!saver.isOpen());
        // The plain saver writes only what the handler gave it, with no position keys. Booleans
        // are stored as 1 and 0, and a blank line separates the sections.
        QCOMPARE(readAll(ini), QByteArray("[Main Form]\r\nShow Startup Dialog=1\r\nTakeoff Grid=0\r\n"
                                          "Boundary Include: Object Color=255\r\nTheme=Fusion\r\n"
                                          "\r\n[User Defined Fields]\r\nCaption1=Job\r\n"));

        bool grid = true;
        QString theme;
        // The saving handler left the saver on the other section, so it has to be switched back
        // before restoring.
        saver.setIniSection(QStringLiteral("Main Form"));
        saver.Restoring = [&](TQMVSaver* s) {
            // Both the variable and the default are true, so false can only come from the file.
            grid = s->restoreBool(QStringLiteral("Takeoff Grid"), true);
            theme = s->restoreString(QStringLiteral("Theme"), QStringLiteral("Windows"));
        };
        saver.Restore();
        QVERIFY(!grid);
        QCOMPARE(theme, QStringLiteral("Fusion"));

        // Outside a save or restore nothing may be read or written.
        QVERIFY_THROWS_EXCEPTION(ePosSaverException, saver.saveInteger(QStringLiteral("x"), 1));
        QVERIFY_THROWS_EXCEPTION(ePosSaverException, saver.restoreInteger(QStringLiteral("x"), 1));
        // An explicit OpenFiles keeps the store open until the next save.
        QVERIFY(saver.OpenFiles());
        // The second call returns false because the store is already open; it stays usable, as the
        // next read shows.
        QVERIFY(!saver.OpenFiles());
        QCOMPARE(saver.restoreString(QStringLiteral("Theme")), QStringLiteral("Fusion"));
    }

    void missingFileNameIsAnError()
    {
        QWidget owner;
        owner.setObjectName(QStringLiteral("dlgScale"));
        TQMVSaver saver(&owner);
        try {
            saver.Save();
            QFAIL("expected ePosSaverException");
        } catch (const ePosSaverException& e) {
            // The message starts with the owner's object name, which tells the user which window
            // lacks its file.
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("dlgScale - INI file not assigned."));
        }
    }

    void windowWithoutFileNameShowsAndClosesQuietly()
    {
        // Only explicit saves complain; a window's own show and hide must not
        // throw (a throw from the hide in a destructor would end the program).
        auto* owner = new QWidget;
        owner->setObjectName(QStringLiteral("dlgScale"));
        auto* saver = new TFormPosSaver(owner);
        (void)saver;
        owner->show();
        owner->hide();
        // Shown again so that the window is visible when deleted, which makes the hide happen
        // inside the destructor.
        owner->show();
        delete owner;
    }

    void disabledSaverDoesNothing()
    {
        TQMVSaver saver;
        saver.setIniName(ini);
        saver.setEnabled(false);
        bool ran = false;
        saver.Saving = [&](TQMVSaver*) { ran = true; };
        // Disabled, Save() returns without calling the handler and without creating the file,
        // although a file name is set.
        saver.Save();
        QVERIFY(!ran);
        QVERIFY(!QFile::exists(ini));
    }

    void unwritableSettingsAreReportedOnceAndTheProgramGoesOn()
    {
        gv::FakeUserInterface ui;
        gv::setUserInterface(&ui);
        // An ordinary file where the path below needs a directory, so creating the INI file fails
        // whatever rights the user running the tests has.
        QFile blocker(dir->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString bad = dir->filePath(QStringLiteral("blocker/Gravelon.ini"));

        // The program keeps its settings file open for the whole run.
        auto keep = gv::IniFile::open(bad.toStdString());
        TQMVSaver saver;
        saver.setIniName(bad);
        saver.setIniSection(QStringLiteral("Main Form"));
        saver.Saving = [](TQMVSaver* s) {
            s->saveInteger(QStringLiteral("Top"), 7);
            s->saveBool(QStringLiteral("Takeoff Grid"), true);
        };
        saver.Save();
        saver.Save();
        // Two failing saves, one message box: the first failure is reported, the second stays
        // silent, and neither throws.
        QCOMPARE(ui.boxes.size(), size_t(1));
        QVERIFY(ui.boxes[0].text.find("Gravelon.ini") != std::string::npos);

        // Values written this run are still there.
        int top = 0;
        // The default is 0, so 7 must come from the values held in memory, as the file could not
        // be written.
        saver.Restoring = [&](TQMVSaver* s) { top = s->restoreInteger(QStringLiteral("Top"), 0); };
        saver.Restore();
        QCOMPARE(top, 7);
    }

private:
    // Owns the directory; it must outlive every saver that uses the path in ini.
    std::unique_ptr<QTemporaryDir> dir;
    QString ini;
};

QTEST_MAIN(TestPosSaver)
#include "tst_PosSaver.moc"

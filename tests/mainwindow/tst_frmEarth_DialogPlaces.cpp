// The window's dialogs keep their places in the settings file under the
// sections the program names for them, read and written alike.

#include "TestFrame.h"

#include "mainwindow/MainMenus.h"

#include "dialogframework/dlg_Base.h"
#include "dialogs/dlgGridAlign.h"
#include "dialogs/qmvscale_base.h"
#include "platform/core/Fakes.h"
#include "platform/core/IniFile.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <functional>

namespace {

using Command = std::function<void(TestFrame&)>;

} // namespace

Q_DECLARE_METATYPE(Command)

class TestFrmEarthDialogPlaces : public QObject {
    Q_OBJECT
private slots:
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        gv::setUserInterface(nullptr);
        ui = gv::FakeUserInterface();
    }

    // Opened by its command, the dialog stands where the section says;
    // moved and closed, it writes its new place there and nowhere else.
    void dialogKeepsItsPlaceUnderItsSection_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("placed"); // opens where it was; else centred on the window
        QTest::newRow("Scale") << Command([](TestFrame& w) {
            QVERIFY(w.alProject().execute(w.Menus().actProjScale));
        }) << "Scale Dialog" << true;
        QTest::newRow("Align Grid") << Command([](TestFrame& w) { w.AlignGrid(nullptr); }) << "Align Grid" << false;
    }
    void dialogKeepsItsPlaceUnderItsSection()
    {
        QFETCH(Command, command);
        QFETCH(QString, section);
        QFETCH(bool, placed);
        QTemporaryDir dir;
        const std::string ini = dir.filePath(QStringLiteral("gravelon.ini")).toStdString();
        {
            auto file = gv::IniFile::open(ini);
            file->WriteInteger(section.toStdString(), "Left", 60);
            file->WriteInteger(section.toStdString(), "Top", 70);
            file->WriteInteger(section.toStdString(), "Width", 520);
            file->WriteInteger(section.toStdString(), "Height", 430);
        }
        TestFrame w;
        w.FormPosSaver1()->setIniName(QString::fromStdString(ini));
        openProject(w, fixture("level_fill.ewd"));
        ui.answer(gv::MsgButton::Ok); // a scaled project asks before the scale changes
        QPoint shownAt;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TdlgBase*>(QApplication::activeModalWidget());
            if (!d)
                return;
            shown = true;
            shownAt = d->geometry().topLeft();
            d->move(90, 110);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        command(w);
        QVERIFY(shown);
        // The frame's border lies between the place kept and the window's.
        const auto near = [](int a, int b) { return std::abs(a - b) <= 10; };
        if (placed)
            QVERIFY2(near(shownAt.x(), 60) && near(shownAt.y(), 70),
                     qPrintable(QStringLiteral("%1, %2").arg(shownAt.x()).arg(shownAt.y())));
        auto file = gv::IniFile::open(ini);
        QVERIFY(near(file->ReadInteger(section.toStdString(), "Left", -1), 90));
        QVERIFY(near(file->ReadInteger(section.toStdString(), "Top", -1), 110));
        // No other section took a place.
        for (const std::string& other : file->ReadSections())
            if (other != section.toStdString() && other != "Main Form")
                QVERIFY2(file->ReadString(other, "Left", "").empty(), other.c_str());
        QVERIFY(ui.exceptions.empty());
    }

private:
    gv::FakeUserInterface ui;
};

QTEST_MAIN(TestFrmEarthDialogPlaces)
#include "tst_frmEarth_DialogPlaces.moc"

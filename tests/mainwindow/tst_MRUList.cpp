/*
 * Runs TMRUFileList against real QMenu objects and INI files in temporary directories, and
 * compares the order of the names, the menu entries made from them and the stored keys. Most tests
 * go through FileMenu, which sets the list up as a submenu and gives the menu back as plain
 * captions. Names enter by InsertItem or LoadFromSettings, show up in Items and MenuItems, and
 * leave by RemoveItem, by a click or by a lower maximum. The tests share no state: each builds its
 * own list, so they can run in any order.
 */
#include "mainwindow/MRUList.h"

#include "platform/core/IniFile.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

class TestMRUList : public QObject {
    Q_OBJECT

    // The main window's setting: entries in a "Recent Projects" submenu
    // before the separator after "Open Project...".
    struct FileMenu {
        // The menu has to be declared first, because the initializers of the three actions below
        // call it. The list comes last and so is destroyed before the menu it was given.
        QMenu menu;
        QAction* open = menu.addAction(QStringLiteral("Open Project..."));
        QAction* sep = menu.addSeparator();
        QAction* exit = menu.addAction(QStringLiteral("Exit"));
        TMRUFileList list;
        FileMenu()
        {
            // The fixture gives no AutoSaveName, so saving by itself is off; tests about storage
            // hand over an IniFile instead.
            list.AutoSave = false;
            list.SetMaximum(12);
            list.RemoveOnClick = false;
            list.SetUseSubmenu(true);
            list.SetInsertSeparator(false);
            list.SetSubmenuName(QStringLiteral("Recent Projects"));
            // The separator is the anchor: the submenu entry appears directly before it, between
            // "Open Project..." and "-".
            list.SetFileMenu(&menu, sep);
        }
        // Separators come out as "-", so one comparison covers both the order of the entries and
        // where the separators stand.
        QStringList captions() const
        {
            QStringList out;
            for (QAction* a : menu.actions())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
            return out;
        }
    };

private slots:
    void insertingKeepsNewestFirstAndDropsTheOldest()
    {
        FileMenu f;
        // Thirteen names go into a list of twelve. Each is put at index 0, so 13 ends up in front,
        // and 1, the oldest, falls off the end and leaves 2 as the last.
        for (int i = 1; i <= 13; ++i)
            f.list.InsertItem(0, QStringLiteral("/p/%1.ewd").arg(i));
        QCOMPARE(f.list.Items().size(), 12);
        QCOMPARE(f.list.Items().front(), QStringLiteral("/p/13.ewd"));
        QCOMPARE(f.list.Items().back(), QStringLiteral("/p/2.ewd"));
        // A known name moves to the top whatever index is asked for.
        f.list.InsertItem(5, QStringLiteral("/p/7.ewd"));
        QCOMPARE(f.list.Items().front(), QStringLiteral("/p/7.ewd"));
        QCOMPARE(f.list.Items().size(), 12);
        // A lower maximum cuts the list at once, from the end: 7, 13, 12, 11 and so on becomes 7,
        // 13, 12.
        f.list.SetMaximum(3);
        QCOMPARE(f.list.Items(), (QStringList{"/p/7.ewd", "/p/13.ewd", "/p/12.ewd"}));
    }

    // The project that is already first (a reopen) leaves the menu as it
    // is: its entries are the same items, not made again.
    void theFirstProjectAgainLeavesTheMenu()
    {
        FileMenu f;
        f.list.InsertItem(0, QStringLiteral("/p/a.ewd"));
        f.list.InsertItem(0, QStringLiteral("/p/b.ewd"));
        // The item pointers are kept for comparison: a rebuilt menu would hold new objects even
        // where the captions are the same.
        const auto items = f.list.MenuItems();
        QMenu* recent = f.list.ADDMenu();
        // "/p/./b.ewd" is another spelling of the first entry. It has to match after the path is
        // cleaned, and the stored spelling stays as it was.
        f.list.InsertItem(0, QStringLiteral("/p/./b.ewd"));
        f.list.InsertItem(3, QStringLiteral("/p/b.ewd"));
        QCOMPARE(f.list.Items(), (QStringList{"/p/b.ewd", "/p/a.ewd"}));
        QVERIFY(f.list.MenuItems() == items);
        QVERIFY(f.list.ADDMenu() == recent);
        QCOMPARE(f.captions(), (QStringList{"Open Project...", "Recent Projects", "-", "Exit"}));
        // Any other moves to the top and shows there.
        f.list.InsertItem(0, QStringLiteral("/p/a.ewd"));
        QCOMPARE(f.list.Items(), (QStringList{"/p/a.ewd", "/p/b.ewd"}));
        QCOMPARE(f.list.MenuItems().front()->FFullCaption, QStringLiteral("&1 /p/a.ewd"));
    }

    void namesDifferingInCaseAreTwoFilesHere()
    {
        FileMenu f;
        // Paths are cleaned before they are compared, but case counts: "/p/./Site.ewd" finds
        // "/p/Site.ewd" and moves it up, while removing "/p/SITE.ewd" matches neither entry and
        // changes nothing.
        f.list.InsertItem(0, QStringLiteral("/p/Site.ewd"));
        f.list.InsertItem(0, QStringLiteral("/p/site.ewd"));
        QCOMPARE(f.list.Items().size(), 2);
        f.list.InsertItem(0, QStringLiteral("/p/./Site.ewd"));
        QCOMPARE(f.list.Items(), (QStringList{"/p/Site.ewd", "/p/site.ewd"}));
        f.list.RemoveItem(QStringLiteral("/p/SITE.ewd"));
        QCOMPARE(f.list.Items().size(), 2);
    }

    void menuShowsASubmenuOnlyWithEntries()
    {
        FileMenu f;
        QCOMPARE(f.captions(), (QStringList{"Open Project...", "-", "Exit"}));
        f.list.InsertItem(0, QStringLiteral("/p/a.ewd"));
        f.list.InsertItem(0, QStringLiteral("/p/b&c.ewd"));
        QCOMPARE(f.captions(), (QStringList{"Open Project...", "Recent Projects", "-", "Exit"}));
        QCOMPARE(f.list.ADDMenu()->actions().size(), 2);
        const auto items = f.list.MenuItems();
        // The full caption holds the number and the raw name. In the shown text the ampersand is
        // doubled, since Qt would otherwise take it as a shortcut mark and hide it.
        QCOMPARE(items[0]->FFullCaption, QStringLiteral("&1 /p/b&c.ewd"));
        QCOMPARE(items[0]->text(), QStringLiteral("/p/b&&c.ewd"));
        // ItemNumber counts from 1, so index 1 has number 2.
        QCOMPARE(items[1]->ItemNumber, 2);
        f.list.RemoveItem(QStringLiteral("/p/a.ewd"));
        f.list.RemoveItem(QStringLiteral("/p/b&c.ewd"));
        QCOMPARE(f.captions(), (QStringList{"Open Project...", "-", "Exit"}));
    }

    void withoutSubmenuTheEntriesFollowASeparator()
    {
        QMenu menu;
        QAction* anchor = menu.addSeparator();
        TMRUFileList list;
        list.AutoSave = false;
        // This list keeps its default settings, so it adds a separator of its own; the other one
        // in the result is the anchor.
        list.SetFileMenu(&menu, anchor);
        list.InsertItem(0, QStringLiteral("/p/a.ewd"));
        // The width is changed after the insert and has to reach the entry already in the menu.
        // With 0 the caption appears in full, number included.
        list.SetMaxCaptionWidth(0);
        QStringList shown;
        for (QAction* a : menu.actions())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(shown, (QStringList{"-", "&1 /p/a.ewd", "-"}));
    }

    void clickingAnEntryReportsItsFullPath()
    {
        FileMenu f;
        const QString longPath = QStringLiteral("/home/someone/projects/2026/earthworks/north/phase two/Site Plan.ewd");
        f.list.InsertItem(0, longPath);
        f.list.InsertItem(0, QStringLiteral("/p/b.ewd"));
        QString chosen;
        f.list.OnMRUItemClick = [&](QObject*, const QString& name) { chosen = name; };
        // The long path went in first, so the second insert has pushed it to index 1.
        TMRUMenuItem* item = f.list.MenuItems()[1];
        QVERIFY(item->text().endsWith(QStringLiteral("/Site Plan.ewd")));
        QVERIFY(item->text().contains(QStringLiteral("...")));
        // Measured in the font menus use, because the limit is in pixels and not in characters.
        QVERIFY(QFontMetrics(QApplication::font("QMenu")).horizontalAdvance(item->text()) <= 200);
        item->trigger();
        // The handler gets the stored path, not the shortened text of the entry.
        QCOMPARE(chosen, longPath);
        QCOMPARE(f.list.Items().size(), 2); // the main window's list keeps it

        f.list.RemoveOnClick = true;
        f.list.MenuItems()[0]->trigger();
        QCOMPARE(chosen, QStringLiteral("/p/b.ewd"));
        QCOMPARE(f.list.Items(), QStringList{longPath});
    }

    // Opening a project from the list changes the list from inside the
    // click; the menu and the item that were clicked must outlive it.
    void rebuildingInsideTheClickKeepsTheClickedMenuAlive()
    {
        FileMenu f;
        for (const char* name : {"/p/a.ewd", "/p/b.ewd", "/p/c.ewd"})
            f.list.InsertItem(0, QString::fromLatin1(name));
        // A QPointer turns null when its object is destroyed, which lets the test see the moment
        // of deletion without touching freed memory.
        QPointer<QMenu> clickedMenu = f.list.Submenu();
        QPointer<TMRUMenuItem> clickedItem = f.list.MenuItems()[1];
        bool aliveInside = false;
        f.list.OnMRUItemClick = [&](QObject* sender, const QString& name) {
            // As the main window does: the closed project goes in, the opened one out.
            f.list.InsertItem(0, QStringLiteral("/p/closed.ewd"));
            // The name arrives by reference and is read after InsertItem has changed the list, so
            // the string has to outlive that change too.
            f.list.RemoveItem(name);
            aliveInside = clickedMenu && clickedItem && sender == clickedItem.data();
        };
        f.list.RemoveOnClick = true;
        f.menu.popup(QPoint(0, 0));
        QMenu* sub = f.list.Submenu();
        sub->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(sub));
        // A real mouse click, unlike trigger(), leaves QMenu's own event handling on the stack
        // while the handler rebuilds the menu. Deleting the menu there would return into a dead
        // object.
        QTest::mouseClick(sub, Qt::LeftButton, {}, sub->actionGeometry(clickedItem).center());
        QVERIFY(aliveInside);
        // The list was c, b, a and b was clicked. The handler makes it closed, c, b, a and then
        // takes b out; RemoveOnClick finds nothing more to remove.
        QCOMPARE(f.list.Items(), (QStringList{"/p/closed.ewd", "/p/c.ewd", "/p/a.ewd"}));
        // Out of the menu at once, freed once the event loop runs again.
        QVERIFY(!f.menu.actions().contains(clickedMenu->menuAction()));
        QCOMPARE(f.list.Submenu()->actions().size(), 3);
        QTRY_VERIFY(!clickedMenu && !clickedItem);
    }

    void projectFilesSectionRoundTrips()
    {
        QTemporaryDir dir;
        const auto ini = gv::IniFile::open(dir.filePath(QStringLiteral("g.ini")).toStdString());
        ini->WriteInteger("Project Files", "Project Count", 4);
        ini->WriteString("Project Files", "Project 1", "/p/a.ewd");
        // An empty name takes up a position in the file but gives no entry in the list.
        ini->WriteString("Project Files", "Project 2", "");
        ini->WriteString("Project Files", "Project 3", "/p/b.ewd");
        ini->WriteString("Project Files", "Project 4", "/p/a.ewd");
        FileMenu f;
        f.list.LoadFromSettings(*ini, "Project Files");
        // Saved order kept; a repeated name moves the earlier one to the top.
        QCOMPARE(f.list.Items(), (QStringList{"/p/a.ewd", "/p/b.ewd"}));
        f.list.InsertItem(0, QStringLiteral("/p/c.ewd"));
        f.list.SaveToSettings(*ini, "Project Files");
        QCOMPARE(ini->ReadInteger("Project Files", "Project Count"), 3);
        QCOMPARE(ini->ReadString("Project Files", "Project 1"), std::string("/p/c.ewd"));
        QCOMPARE(ini->ReadString("Project Files", "Project 3"), std::string("/p/b.ewd"));
    }

    // A crafted count costs nothing: the positions come from the keys there
    // are, still only those from 1 to the count, in their order.
    void hugeProjectCountReadsTheKeysThereAre()
    {
        QTemporaryDir dir;
        const auto ini = gv::IniFile::open(dir.filePath(QStringLiteral("g.ini")).toStdString());
        // The largest 32-bit signed value: counting up to it would mean over two thousand million
        // lookups.
        ini->WriteInteger("Project Files", "Project Count", 2147483647);
        // The lower-case key still counts, so key names are matched without regard to case.
        ini->WriteString("Project Files", "project 2147483647", "/p/last.ewd");
        ini->WriteString("Project Files", "Project 3", "/p/b.ewd");
        ini->WriteString("Project Files", "Project 1", "/p/a.ewd");
        // "03" is not how position 3 is written, and 0 and -1 lie below the first position, so
        // these three keys are passed over.
        ini->WriteString("Project Files", "Project 03", "/p/not-a-position.ewd");
        ini->WriteString("Project Files", "Project 0", "/p/zero.ewd");
        ini->WriteString("Project Files", "Project -1", "/p/minus.ewd");
        FileMenu f;
        f.list.LoadFromSettings(*ini, "Project Files");
        QCOMPARE(f.list.Items(), (QStringList{"/p/a.ewd", "/p/b.ewd", "/p/last.ewd"}));
        ini->WriteInteger("Project Files", "Project Count", 2);
        // Loading replaces what the list held: with a count of 2, position 3 is out of range and
        // the names from the first load are gone.
        f.list.LoadFromSettings(*ini, "Project Files");
        QCOMPARE(f.list.Items(), QStringList{"/p/a.ewd"});
    }

    void autoSaveKeepsTheListItself()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("mru.ini"));
        {
            // The inner scope destroys the first list before the second reads the file, so the
            // names can reach it through the file alone.
            TMRUFileList list;
            list.AutoSaveName = file;
            list.InsertItem(0, QStringLiteral("/p/old.ewd"));
            list.InsertItem(0, QStringLiteral("/p/new.ewd"));
        }
        TMRUFileList again;
        again.AutoSaveName = file;
        again.Load();
        QCOMPARE(again.Items(), (QStringList{"/p/new.ewd", "/p/old.ewd"}));
        // These keys count from 0, so F1 is the second entry, the older one.
        QCOMPARE(gv::IniFile::open(file.toStdString())->ReadString("MRU Items", "F1"), std::string("/p/old.ewd"));
    }
};

QTEST_MAIN(TestMRUList)
#include "tst_MRUList.moc"

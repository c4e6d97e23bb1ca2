#pragma once

// The recent-file list of a menu: up to Maximum file names, newest first,
// shown as menu items next to an anchor (or in a submenu there). Choosing an
// item raises OnMRUItemClick with its file name.

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QFontMetrics;

namespace gv {
class IniFile;
}

// One entry of the list as a menu item.
class TMRUMenuItem : public QAction {
    Q_OBJECT
public:
    TMRUMenuItem(const QString& fullCaption, int itemNumber, QObject* parent);
    // "&" + position + " " + path.
    QString FFullCaption;
    // The entry's 1-based position.
    int ItemNumber;
};

class TMRUFileList : public QObject {
    Q_OBJECT
public:
    explicit TMRUFileList(QObject* owner = nullptr);
    ~TMRUFileList() override;

    // Two names stand for the same file. Letter case counts where the file
    // system tells "Site.ewd" from "site.ewd".
    static bool SameFile(const QString& a, const QString& b);
    // The path shortened to fit width pixels: leading folders give way to
    // an ellipsis, the file name stays.
    static QString ShortenPath(const QString& path, const QFontMetrics& metrics, int width);

    int Maximum() const { return fMaximum; }
    void SetMaximum(int value);
    bool RemoveOnClick = true;
    bool UseSubmenu() const { return fUseSubmenu; }
    void SetUseSubmenu(bool value);
    bool InsertSeparator() const { return fInsertSeparator; }
    void SetInsertSeparator(bool value);
    QString SubmenuName() const { return fSubmenuName; }
    void SetSubmenuName(const QString& value);
    int MaxCaptionWidth() const { return fMaxCaptionWidth; }
    void SetMaxCaptionWidth(int value);
    int HelpContext = 0;

    // The anchor: an item of menu. When the anchor has a submenu of its own
    // the entries go at its end; otherwise into menu just before the anchor.
    void SetFileMenu(QMenu* menu, QAction* anchor);
    QAction* FileMenu() const { return fAnchor; }
    // The submenu item offered or greyed (kept across rebuilds).
    void SetSubmenuEnabled(bool value);

    // The component's own keeping of the list (off in the main window):
    // section AutoSaveKey of the settings file AutoSaveName, keys F0, F1 ...
    bool AutoSave = true;
    QString AutoSaveName;
    QString AutoSaveKey = QStringLiteral("MRU Items");
    void Load();
    void Save() const;

    // The main window's keeping: "Project Count" and "Project 1" ... newest
    // first, in the given section.
    void LoadFromSettings(const gv::IniFile& ini, const std::string& section);
    void SaveToSettings(gv::IniFile& ini, const std::string& section) const;

    std::function<void(QObject* sender, const QString& fileName)> OnMRUItemClick;
    std::function<void(QObject* sender)> OnPopulateMenu;

    // Index 0 is the newest.
    const QStringList& Items() const { return fItems; }
    int IndexOf(const QString& fileName) const;
    // The menu holding the entry items (the submenu, or the anchor's menu).
    QMenu* ADDMenu() const;
    QMenu* Submenu() const { return fSubmenu; }
    // The entry items now in the menu, in list order.
    QList<TMRUMenuItem*> MenuItems() const { return fMenuItems; }

    // A new name goes in at index; a known one moves to the top.
    void InsertItem(int index, const QString& fileName);
    void RemoveItem(const QString& fileName);
    // Takes the items this list made out of the menu (the list stays).
    void RemoveAllItems();
    // Builds the menu items again from the list.
    virtual void Rebuild();

private:
    void ItemClicked(TMRUMenuItem* item);
    void Trim();

    QStringList fItems;
    int fMaximum = 5;
    bool fUseSubmenu = false;
    bool fInsertSeparator = true;
    QString fSubmenuName = QStringLiteral("Reopen");
    int fMaxCaptionWidth = 200;
    QPointer<QMenu> fMenu;
    QPointer<QAction> fAnchor;
    QPointer<QMenu> fSubmenu;
    QPointer<QAction> fSubmenuAction;
    QPointer<QAction> fSeparator;
    bool fSubmenuEnabled = true;
    QList<TMRUMenuItem*> fMenuItems;
};

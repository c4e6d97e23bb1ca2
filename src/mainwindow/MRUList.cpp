/*
 * Keeps an ordered list of file names and mirrors it as actions beside an anchor in a menu. The
 * string list is the master copy: when it changes, Rebuild retires the actions made before and
 * creates new ones, numbered by their place in the list. A click turns that number back into a
 * list index and passes the name to a callback. The menu stays untouched until SetFileMenu has
 * given both a menu and an anchor. There are two ways to store the names, one keyed from F0 and
 * one keyed from "Project 1" with a count.
 */
#include "mainwindow/MRUList.h"

#include "platform/core/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QMenu>

#include <cctype>
#include <climits>
#include <map>

namespace {

// N of a key "Project N" as the list writes it (any case; N decimal, with
// no sign or leading zero), else 0.
int ProjectKeyPosition(const std::string& key)
{
    static const std::string prefix = "project ";
    // The prefix is 8 characters long, so keys of 9 to 18 characters pass, which means at most ten
    // digits. That keeps the sum below well inside a long long.
    if (key.size() <= prefix.size() || key.size() > prefix.size() + 10 || key[prefix.size()] == '0')
        return 0;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (static_cast<char>(std::tolower(static_cast<unsigned char>(key[i]))) != prefix[i])
            return 0;
    long long n = 0;
    for (std::size_t i = prefix.size(); i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9')
            return 0;
        n = n * 10 + (key[i] - '0');
    }
    // Ten digits can still exceed an int: "Project 2147483647" gives its number, "Project
    // 2147483648" gives 0.
    return n <= INT_MAX ? static_cast<int>(n) : 0;
}

} // namespace

TMRUMenuItem::TMRUMenuItem(const QString& fullCaption, int itemNumber, QObject* parent)
    : QAction(parent), FFullCaption(fullCaption), ItemNumber(itemNumber)
{
}

TMRUFileList::TMRUFileList(QObject* owner) : QObject(owner) {}

TMRUFileList::~TMRUFileList()
{
    // Save returns at once while AutoSaveName is empty, so AutoSave being on by default writes
    // nothing until a file is named.
    if (AutoSave)
        Save();
    // The submenu is owned by the menu it sits in, not by this list, so without this call it would
    // stay there after the list is gone.
    RemoveAllItems();
}

bool TMRUFileList::SameFile(const QString& a, const QString& b)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    constexpr Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    // cleanPath works on the text alone: "a//b" and "a/./b" both become "a/b", but links are not
    // followed and relative names are not made absolute.
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), cs) == 0;
}

// Drops folders from the left, one a pass, until the text fits. "/home/me/jobs/x.ewd" is tried as
// "/.../me/jobs/x.ewd", then "/.../jobs/x.ewd", then "/.../x.ewd". A width of 0 or less means no
// limit.
QString TMRUFileList::ShortenPath(const QString& path, const QFontMetrics& metrics, int width)
{
    if (width <= 0 || metrics.horizontalAdvance(path) <= width)
        return path;
    const QString sep = QStringLiteral("/");
    QStringList parts = path.split(sep);
    // Fewer than three parts means there is no folder between the head and the file name to give
    // up.
    if (parts.size() < 3)
        return path;
    const QString head = parts.takeFirst(); // the root ("" for "/...") or the first folder
    const QString name = parts.takeLast();
    const QString ellipsis = QStringLiteral("...");
    while (!parts.isEmpty()) {
        parts.removeFirst();
        QStringList shown{head, ellipsis};
        shown << parts << name;
        const QString text = shown.join(sep);
        if (metrics.horizontalAdvance(text) <= width)
            return text;
    }
    // Nothing is left to drop, so this form is returned even if it is still wider than asked.
    return QStringList{head, ellipsis, name}.join(sep);
}

void TMRUFileList::SetMaximum(int value)
{
    // A maximum of 0 is allowed and makes Trim empty the list.
    fMaximum = std::clamp(value, 0, 255);
    Trim();
    Rebuild();
}

void TMRUFileList::SetUseSubmenu(bool value)
{
    fUseSubmenu = value;
    Rebuild();
}

void TMRUFileList::SetInsertSeparator(bool value)
{
    fInsertSeparator = value;
    Rebuild();
}

void TMRUFileList::SetSubmenuName(const QString& value)
{
    fSubmenuName = value;
    if (fUseSubmenu)
        Rebuild();
}

void TMRUFileList::SetMaxCaptionWidth(int value)
{
    fMaxCaptionWidth = value;
    Rebuild();
}

void TMRUFileList::SetFileMenu(QMenu* menu, QAction* anchor)
{
    // Rebuild returns early when the menu or anchor is null, so the old items have to be taken out
    // here for that case.
    RemoveAllItems();
    fMenu = menu;
    fAnchor = anchor;
    Rebuild();
}

void TMRUFileList::SetSubmenuEnabled(bool value)
{
    fSubmenuEnabled = value;
    if (fSubmenuAction)
        fSubmenuAction->setEnabled(value);
}

int TMRUFileList::IndexOf(const QString& fileName) const
{
    for (int i = 0; i < fItems.size(); ++i)
        if (SameFile(fItems[i], fileName))
            return i;
    return -1;
}

QMenu* TMRUFileList::ADDMenu() const
{
    if (fSubmenu)
        return fSubmenu;
    // Must choose the same menu as Rebuild does: an anchor whose own submenu is empty counts as
    // having none.
    if (fAnchor && fAnchor->menu() && !fAnchor->menu()->actions().isEmpty())
        return fAnchor->menu();
    return fMenu;
}

void TMRUFileList::Trim()
{
    while (fItems.size() > fMaximum)
        fItems.removeLast();
}

// The index matters for new names alone. With A, B, C in the list, inserting C at 2 gives C, A, B.
// A new name put at the end of a full list is cut off again by Trim.
void TMRUFileList::InsertItem(int index, const QString& fileName)
{
    const int at = IndexOf(fileName);
    // Already first: the menu stays as it is.
    if (at == 0)
        return;
    if (at < 0) {
        fItems.insert(std::clamp(index, 0, static_cast<int>(fItems.size())), fileName);
        Trim();
    } else {
        fItems.move(at, 0);
    }
    Rebuild();
}

void TMRUFileList::RemoveItem(const QString& fileName)
{
    const int at = IndexOf(fileName);
    if (at < 0)
        return;
    fItems.removeAt(at);
    Rebuild();
}

namespace {

// Takes an action out of every menu showing it.
void TakeOut(QAction* action)
{
    // associatedObjects returns a list of its own, so removing the action from its widgets does
    // not disturb the loop.
    for (QObject* o : action->associatedObjects())
        if (auto* w = qobject_cast<QWidget*>(o))
            w->removeAction(action);
}

// Out of the menus now, freed once control is back in the event loop: the
// list changes while an entry is chosen, with the clicked menu and item
// still on the stack.
void Retire(QObject* object)
{
    if (auto* action = qobject_cast<QAction*>(object))
        TakeOut(action);
    if (object)
        object->deleteLater();
}

} // namespace

void TMRUFileList::RemoveAllItems()
{
    for (TMRUMenuItem* item : std::as_const(fMenuItems))
        Retire(item);
    fMenuItems.clear();
    Retire(fSeparator);
    fSeparator = nullptr;
    // A QMenu is not a QAction, so Retire would leave the submenu's entry showing until the
    // deferred delete runs.
    if (fSubmenu)
        TakeOut(fSubmenu->menuAction());
    Retire(fSubmenu);
    fSubmenu = nullptr;
    fSubmenuAction = nullptr;
}

void TMRUFileList::Rebuild()
{
    // Runs before the old items go and even without an anchor, so the handler sees the new list
    // but the previous menu items. Changing the list from the handler through InsertItem or
    // RemoveItem would enter Rebuild again.
    if (OnPopulateMenu)
        OnPopulateMenu(this);
    if (!fAnchor || !fMenu)
        return;
    RemoveAllItems();
    if (fItems.isEmpty())
        return;

    // Where the new items go: at the end of the anchor's own submenu, or
    // before the anchor in its menu.
    QMenu* target = fMenu;
    // The anchor stays put, so successive inserts before it come out in order: separator, entry 1,
    // entry 2. A null here makes insertAction append instead.
    QAction* before = fAnchor;
    // Tested after RemoveAllItems, so entries from the last build don't count as content of the
    // anchor's submenu.
    if (fAnchor->menu() && !fAnchor->menu()->actions().isEmpty()) {
        target = fAnchor->menu();
        before = nullptr;
    }
    if (fInsertSeparator) {
        fSeparator = new QAction(this);
        fSeparator->setSeparator(true);
        target->insertAction(before, fSeparator);
    }
    if (fUseSubmenu) {
        // Owned by the menu it sits in, so that one going later is still freed.
        fSubmenu = new QMenu(fSubmenuName, target);
        fSubmenu->setObjectName(QStringLiteral("mnuRecent"));
        fSubmenuAction = fSubmenu->menuAction();
        fSubmenuAction->setProperty("HelpContext", HelpContext);
        fSubmenuAction->setEnabled(fSubmenuEnabled);
        target->insertMenu(before, fSubmenu);
        target = fSubmenu;
        before = nullptr;
    }
    const QFontMetrics metrics(QApplication::font("QMenu"));
    for (int i = 0; i < fItems.size(); ++i) {
        const QString& path = fItems[i];
        // The path is filled in last, so a "%1" inside a file name is left as it is.
        const QString full = QStringLiteral("&%1 %2").arg(i + 1).arg(path);
        auto* item = new TMRUMenuItem(full, i + 1, this);
        QString caption = fMaxCaptionWidth == 0 ? full : ShortenPath(path, metrics, fMaxCaptionWidth);
        // A single "&" in a menu caption marks a shortcut letter; doubled, it shows as a plain
        // character of the file name. This shorter caption has no position number.
        if (fMaxCaptionWidth != 0)
            caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        item->setText(caption);
        item->setToolTip(path);
        connect(item, &QAction::triggered, this, [this, item] { ItemClicked(item); });
        target->insertAction(before, item);
        fMenuItems.append(item);
    }
}

void TMRUFileList::ItemClicked(TMRUMenuItem* item)
{
    if (!OnMRUItemClick)
        return;
    const int at = item->ItemNumber - 1;
    if (at < 0 || at >= fItems.size())
        return;
    // A copy, not a reference: the entry may be removed below before the handler gets the name.
    // With RemoveOnClick the name comes back to the list when InsertItem is called for it again.
    const QString fileName = fItems[at];
    if (RemoveOnClick) {
        fItems.removeAt(at);
        Rebuild(); // the item stays alive until its signal has returned
    }
    OnMRUItemClick(item, fileName);
}

void TMRUFileList::Load()
{
    if (AutoSaveName.isEmpty() || AutoSaveKey.isEmpty())
        return;
    const auto ini = gv::IniFile::open(AutoSaveName.toStdString());
    fItems.clear();
    // Takes the values in the order they are read and ignores the key names.
    for (const auto& [key, value] : ini->ReadSectionValues(AutoSaveKey.toStdString()))
        if (!value.empty())
            fItems.append(QString::fromStdString(value));
    Trim();
    Rebuild();
}

void TMRUFileList::Save() const
{
    if (AutoSaveName.isEmpty() || AutoSaveKey.isEmpty())
        return;
    try {
        const auto ini = gv::IniFile::open(AutoSaveName.toStdString());
        const std::string section = AutoSaveKey.toStdString();
        // Erased first, so a list that has become shorter leaves no old F keys behind.
        ini->EraseSection(section);
        for (int i = 0; i < fItems.size(); ++i)
            ini->WriteString(section, std::string("F").append(std::to_string(i)), fItems[i].toStdString()); // see HeaderInfo.cpp
    } catch (const gv::IniFileError&) {
        // A list that cannot be kept is lost quietly; it is only a convenience.
    }
}

void TMRUFileList::LoadFromSettings(const gv::IniFile& ini, const std::string& section)
{
    fItems.clear();
    const int count = ini.ReadInteger(section, "Project Count", 0);
    // Positions 1 to the count, from the keys the section holds: a count far
    // past them (2147483647) costs nothing.
    std::map<int, QString> entries;
    // The map puts the entries in numeric order, so 10 follows 9 whatever the order in the file.
    // Of two keys with the same number, such as "Project 1" and "project 1", the first read is
    // kept.
    for (const auto& [key, value] : ini.ReadSectionValues(section))
        if (const int i = ProjectKeyPosition(key); i >= 1 && i <= count && !value.empty())
            entries.emplace(i, QString::fromStdString(value));
    // The next free place, moved on when the list has grown. A repeated name goes to the top
    // instead: A, B, B ends as B, A with next still 2. Names past the maximum are trimmed at once
    // and don't move it either.
    int next = 0;
    for (const auto& [i, name] : entries) {
        const int before = static_cast<int>(fItems.size());
        InsertItem(next, name);
        if (fItems.size() > before)
            ++next;
    }
    // With no entries InsertItem was not called, and this clears the items of the former list from
    // the menu.
    Rebuild();
}

void TMRUFileList::SaveToSettings(gv::IniFile& ini, const std::string& section) const
{
    // The section is not erased, so higher keys of a longer list can remain. The count written
    // here makes LoadFromSettings pass over them.
    ini.WriteInteger(section, "Project Count", static_cast<int>(fItems.size()));
    for (int i = 0; i < fItems.size(); ++i)
        ini.WriteString(section, "Project " + std::to_string(i + 1), fItems[i].toStdString());
}

/*
 * Puts the program's toolkit-neutral user-interface calls onto Qt widgets: message boxes, file
 * choices, the busy cursor, event pumping and fonts. Requests arrive with std::string and the
 * program's own button flags, are turned into Qt values on the way in, and the answers are turned
 * back before they return. Message boxes and file dialogs take their parent from parentWindow. The
 * busy state is not stored here but read from Qt's stack of override cursors.
 */
#include "platform/ui/QtUserInterface.h"

#include "platform/ui/FileDialog.h"
#include "platform/ui/UiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QShortcut>
#include <QStringList>
#include <QWidget>

namespace gv {

namespace {

struct ButtonMap {
    MsgButton ours;
    QMessageBox::StandardButton qt;
};

// Read in both directions, by toQt and by fromQt. All has no row, so both messageBox and toQt
// treat it apart.
constexpr ButtonMap kButtons[] = {
    {MsgButton::Ok, QMessageBox::Ok},           {MsgButton::Cancel, QMessageBox::Cancel},
    {MsgButton::Yes, QMessageBox::Yes},         {MsgButton::No, QMessageBox::No},
    {MsgButton::Abort, QMessageBox::Abort},     {MsgButton::Retry, QMessageBox::Retry},
    {MsgButton::Ignore, QMessageBox::Ignore},
    {MsgButton::YesToAll, QMessageBox::YesToAll}, {MsgButton::NoToAll, QMessageBox::NoToAll},
    {MsgButton::Close, QMessageBox::Close},
};

// "All" has no button of its own in Qt: it shows as "Yes to All" unless
// that is offered too.
QMessageBox::StandardButton toQt(MsgButton b)
{
    if (b == MsgButton::All)
        return QMessageBox::YesToAll;
    for (const auto& m : kButtons)
        if (m.ours == b)
            return m.qt;
    return QMessageBox::NoButton;
}

// Gives None for a button that was not offered, which leaves messageBox to settle All and the
// fallback.
MsgButton fromQt(QMessageBox::StandardButton b, MsgButtons offered)
{
    for (const auto& m : kButtons)
        if (m.qt == b && offered.has(m.ours))
            return m.ours;
    return MsgButton::None;
}

// The answer when the box is dismissed without a button. The mildest refusal offered wins, so Yes
// with No gives No; with none of the four on offer it is the lowest offered flag.
MsgButton escapeAnswer(MsgButtons offered)
{
    for (MsgButton b : {MsgButton::Cancel, MsgButton::No, MsgButton::Close, MsgButton::Abort})
        if (offered.has(b))
            return b;
    // The test for zero ends the loop when the shift runs off the top bit; zero would otherwise
    // pass the comparison for ever.
    for (unsigned bit = 1; bit != 0 && bit <= offered.bits(); bit <<= 1)
        if (offered.bits() & bit)
            return static_cast<MsgButton>(bit);
    return MsgButton::Ok;
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

// An active modal dialog goes before the active window, so that a box opened from it belongs to
// it. The result is null when no window qualifies.
QWidget* QtUserInterface::parentWindow() const
{
    if (parent_)
        return parent_;
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

MsgButton QtUserInterface::messageBox(const MessageBoxRequest& r)
{
    // An empty set becomes Ok, so the box has a button to close it.
    MsgButtons offered = r.buttons.empty() ? MsgButtons(MsgButton::Ok) : r.buttons;
    QMessageBox box(parentWindow());
    switch (r.icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    box.setWindowTitle(r.title.empty() ? QApplication::applicationName() : q(r.title));
    // The format first: set after the text, it sets the text again, and a
    // screen reader hears the box's text change twice before the box shows.
    box.setTextFormat(Qt::PlainText);
    box.setText(q(r.text));
    QMessageBox::StandardButtons buttons;
    for (const auto& m : kButtons)
        if (offered.has(m.ours))
            buttons |= m.qt;
    if (offered.has(MsgButton::All) && !offered.has(MsgButton::YesToAll))
        buttons |= QMessageBox::YesToAll;
    box.setStandardButtons(buttons);
    // Captions for buttons not on the box are skipped, since button() gives null for them.
    for (const auto& [button, caption] : r.captions)
        if (QAbstractButton* b = box.button(toQt(button)))
            b->setText(q(caption));
    // A requested default counts only if it is offered; otherwise the lowest offered flag takes
    // its place.
    MsgButton def = r.defaultButton != MsgButton::None && offered.has(r.defaultButton) ? r.defaultButton
                                                                                          : MsgButton::None;
    if (def == MsgButton::None)
        for (unsigned bit = 1; bit != 0 && bit <= offered.bits(); bit <<= 1)
            if (offered.bits() & bit) {
                def = static_cast<MsgButton>(bit);
                break;
            }
    box.setDefaultButton(toQt(def));
    const MsgButton esc = escapeAnswer(offered);
    box.setEscapeButton(toQt(esc));
    if (r.helpContext != 0) {
        // The box owns the shortcut, so both go together when this call returns.
        auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), &box);
        const int ctx = r.helpContext;
        QObject::connect(f1, &QShortcut::activated, &box, [ctx] { help().showContext(ctx); });
    }
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    MsgButton answer = fromQt(clicked, offered);
    // With All offered alone, its button comes back as YesToAll, which fromQt rejects as not
    // offered. With both offered, fromQt has already answered YesToAll.
    if (answer == MsgButton::None && clicked == QMessageBox::YesToAll && offered.has(MsgButton::All))
        answer = MsgButton::All;
    return answer == MsgButton::None ? esc : answer;
}

void QtUserInterface::showException(const std::string& message)
{
    showMessage(*this, MsgIcon::Error, QApplication::applicationName().toStdString(), message);
}

// Turns description and pattern pairs into Qt's form: "Text|*.txt;*.csv|All|*.*" becomes "Text
// (*.txt *.csv);;All (*)". A last part without a partner is dropped, and an empty filter gives an
// empty string.
QString qtFileFilter(const std::string& filter)
{
    const QStringList parts = q(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (auto& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        // The two-argument arg fills both places in one pass, so a "%2" inside a description stays
        // as it is.
        out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral(";;"));
}

namespace {

std::optional<std::string> runFileDialog(QWidget* parent, const FileDialogRequest& r, bool save)
{
    const FileChoice choice{q(r.title), q(r.initialDir), q(r.fileName), qtFileFilter(r.filter), q(r.defaultExt)};
    const std::optional<ChosenFile> chosen = chooseFile(parent, choice, save);
    if (!chosen)
        return std::nullopt;
    return chosen->fileName.toStdString();
}

} // namespace

std::optional<std::string> QtUserInterface::chooseOpenFile(const FileDialogRequest& r)
{
    return runFileDialog(parentWindow(), r, false);
}

std::optional<std::string> QtUserInterface::chooseSaveFile(const FileDialogRequest& r)
{
    return runFileDialog(parentWindow(), r, true);
}

std::optional<SavePhaseChoice> QtUserInterface::chooseSavePhase(const std::string& iniFileName,
                                                                const FontInfo& font)
{
    if (!savePhaseDialog)
        return std::nullopt;
    return savePhaseDialog(iniFileName, font);
}

// Looks only at the top override cursor; any shape but the wait cursor reads as Default.
Cursor QtUserInterface::cursor() const
{
    const QCursor* c = QApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor ? Cursor::Busy : Cursor::Default;
}

// Calls are not counted. Busy pushes nothing when the wait cursor is already on top, and one
// Default ends it however often Busy was set.
void QtUserInterface::setCursor(Cursor c)
{
    if (c == Cursor::Busy) {
        if (cursor() != Cursor::Busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    // Stops at the first other shape, so an override cursor set elsewhere stays on the stack.
    while (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
        QApplication::restoreOverrideCursor();
}

void QtUserInterface::pumpEvents(PumpMode mode)
{
    if (mode == PumpMode::All) {
        // Input is delivered too, so handlers can run, and call back into the caller's code,
        // before this returns.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    // Only what is pending to be painted: no input, no posted messages.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Comes after the layout requests, because a new layout can move or resize widgets that then
    // need painting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// Starts from the application font, so an empty or uninstalled family, or a size of zero or less,
// keeps the application's own.
QFont toQFont(const FontInfo& font)
{
    QFont f = QApplication::font();
    if (!font.family.empty()) {
        const QString family = q(font.family);
        if (QFontDatabase::hasFamily(family))
            f.setFamily(family);
    }
    if (font.pointSize > 0)
        f.setPointSizeF(font.pointSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    return f;
}

FontInfo fromQFont(const QFont& font)
{
    FontInfo s;
    s.family = font.family().toStdString();
    // Qt reports -1 for a font sized in pixels. It is stored as 0, which toQFont takes as the
    // application's size.
    s.pointSize = font.pointSizeF() > 0 ? font.pointSizeF() : 0.0;
    s.bold = font.bold();
    s.italic = font.italic();
    s.underline = font.underline();
    s.strikeOut = font.strikeOut();
    return s;
}

} // namespace gv

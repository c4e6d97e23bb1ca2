/*
 * Paints a caption by hand and, when asked, shortens it to the room there is. Setters store a
 * value, refit the widget where its size may depend on it, and request a repaint. The paint then
 * takes its string from DisplayText and its layout from TextFlags, which sizeHint uses too, so
 * measuring and drawing agree on wrapping and accelerators. Auto-size and ellipsis exclude each
 * other: a label that fits itself to its caption shows it whole.
 */
#include "dialogframework/QMV_NegativeEdit.h"

#include "platform/ui/QMV_Base_Paint.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr TColor WindowTextColor = SystemColorFlag | 8;
constexpr int BtnShadowColor = 16;
constexpr int BtnHighlightColor = 20;
const QString Ellipsis = QStringLiteral("...");

} // namespace

TQMVRGLabel::TQMVRGLabel(QWidget* parent) : TQMVRGLabel(QString(), parent) {}

TQMVRGLabel::TQMVRGLabel(const QString& caption, QWidget* parent)
    : QLabel(parent), fFontColor(WindowTextColor)
{
    // Keeps QLabel from treating a caption that looks like markup as rich text; the measuring and
    // painting here take it literally.
    setTextFormat(Qt::PlainText);
    SetCaption(caption);
}

void TQMVRGLabel::SetCaption(const QString& caption)
{
    setText(caption);
    FitSize();
    update();
}

void TQMVRGLabel::SetFontColor(TColor color)
{
    fFontColor = color;
    update();
}

void TQMVRGLabel::SetShowAccelChar(bool value)
{
    fShowAccelChar = value;
    FitSize();
    update();
}

void TQMVRGLabel::SetAutoSize(bool value)
{
    fAutoSize = value;
    FitSize();
    update();
}

void TQMVRGLabel::SetEllipsisPosition(TEllipsisPosition value)
{
    fEllipsis = value;
    update();
}

void TQMVRGLabel::SetWordWrap(bool value)
{
    setWordWrap(value);
    FitSize();
    update();
}

void TQMVRGLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // The widget already has its new font when this event arrives, so the refit measures with it.
    if (event->type() == QEvent::FontChange)
        FitSize();
}

int TQMVRGLabel::TextFlags() const
{
    int flags = static_cast<int>(alignment());
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    else
        flags |= Qt::TextSingleLine;
    flags |= fShowAccelChar ? Qt::TextShowMnemonic : 0;
    return flags | Qt::TextExpandTabs;
}

void TQMVRGLabel::FitSize()
{
    if (!fAutoSize)
        return;
    // A wrapped label keeps its width and lets the height follow, because sizeHint breaks the
    // lines at the current width. Without wrapping, both dimensions come from the text.
    if (wordWrap())
        resize(width(), sizeHint().height());
    else
        resize(sizeHint());
}

QSize TQMVRGLabel::sizeHint() const
{
    // An empty caption (or a lone accelerator mark) still measures one
    // blank, so an auto-sized label keeps the height of a line.
    QString t = text();
    if (t.isEmpty() || (fShowAccelChar && t == QStringLiteral("&")))
        t += u' ';
    const QFontMetrics fm(font());
    // Without wrapping, or before the label has a width, the text is measured against a
    // practically unlimited one.
    const int w = wordWrap() && width() > 0 ? width() : QWIDGETSIZE_MAX;
    // Just the size is used, so the alignment bits, which place text inside the huge rectangle,
    // are masked out.
    const QRect r = fm.boundingRect(QRect(0, 0, w, QWIDGETSIZE_MAX), TextFlags() & ~(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask), t);
    return r.size().grownBy(contentsMargins());
}

// Shortens until the wrapped text is no higher than the contents, or than one line if that is
// more. For "one two three" the candidates are the full text, "one two..." and "one...". The cut
// text is kept apart from the candidate so that each round removes caption text and not the dots.
// An empty result means that nothing is painted.
QString TQMVRGLabel::WrappedWithEllipsis(const QString& text, const QRect& r, int flags) const
{
    const QFontMetrics fm(font());
    const QRect narrowed = r.adjusted(0, 0, -fm.horizontalAdvance(Ellipsis), 0);
    const int limit = qMax(contentsRect().height(), fm.height());
    QString cut = text;
    QString candidate = text;
    while (fm.boundingRect(narrowed, flags, candidate).height() > limit) {
        // Whole words go first; a single word loses characters, never half
        // of a surrogate pair.
        const qsizetype blank = qMax(cut.lastIndexOf(u' '), cut.lastIndexOf(u'\t'));
        if (blank >= 0)
            cut.truncate(blank);
        else {
            cut.chop(1);
            if (!cut.isEmpty() && cut.back().isHighSurrogate())
                cut.chop(1);
        }
        if (cut.isEmpty())
            return {};
        candidate = cut + Ellipsis;
    }
    return candidate;
}

QString TQMVRGLabel::DisplayText() const
{
    const QString t = text();
    if (t.isEmpty())
        return {};
    if (fEllipsis == epNone || fAutoSize)
        return t;
    const QRect r = contentsRect();
    const QFontMetrics fm(font());
    // Path ellipsis is not handled here: even with wrapping on, it is shortened to a single line's
    // width below.
    if (wordWrap() && (fEllipsis == epEndEllipsis || fEllipsis == epWordEllipsis))
        return WrappedWithEllipsis(t, r, TextFlags() & ~Qt::TextExpandTabs);
    switch (fEllipsis) {
    case epPathEllipsis:
        return fm.elidedText(t, Qt::ElideMiddle, r.width(), TextFlags());
    case epWordEllipsis: {
        if (fm.horizontalAdvance(t) <= r.width())
            return t;
        // Whole words followed by the ellipsis; the plain end ellipsis
        // when not even the first word fits.
        QString cut = t;
        while (true) {
            const qsizetype blank = qMax(cut.lastIndexOf(u' '), cut.lastIndexOf(u'\t'));
            // Minus one means no blank is left; zero means a leading blank, and cutting there
            // would leave nothing but the dots.
            if (blank <= 0)
                break;
            cut.truncate(blank);
            if (fm.horizontalAdvance(cut + Ellipsis) <= r.width())
                return cut + Ellipsis;
        }
        return fm.elidedText(t, Qt::ElideRight, r.width(), TextFlags());
    }
    default:
        return fm.elidedText(t, Qt::ElideRight, r.width(), TextFlags());
    }
}

void TQMVRGLabel::paintEvent(QPaintEvent*)
{
    const QString t = DisplayText();
    if (t.isEmpty())
        return;
    QPainter g(this);
    g.setFont(font());
    const QRect r = contentsRect();
    int flags = TextFlags();
    // WrappedWithEllipsis measured without tab expansion, so the text is drawn without it too;
    // expanded tabs could make it outgrow the measured room.
    if (fEllipsis != epNone && !fAutoSize)
        flags &= ~Qt::TextExpandTabs;
    if (isEnabled()) {
        g.setPen(gv::toQColor(fFontColor));
        g.drawText(r, flags, t);
        return;
    }
    // The highlight goes first, one pixel right and down. In the opposite order it would cover
    // parts of the shadow-coloured text.
    g.setPen(gv::systemColor(BtnHighlightColor));
    g.drawText(r.translated(1, 1), flags, t);
    g.setPen(gv::systemColor(BtnShadowColor));
    g.drawText(r, flags, t);
}

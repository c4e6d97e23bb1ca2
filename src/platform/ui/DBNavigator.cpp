/*
 * Builds a row of tool buttons from a fixed table and turns clicks on them into dataset calls. A
 * click passes through click() to run(), which asks before a delete, has bound editors write their
 * text, then moves or edits the dataset inside runForUser(). The other way round, dataset
 * notifications reach buttonsMayChange(), which sets the enabled states at once or leaves them for
 * the next show event. The table, the Button enum and the array in updateButtons() share one
 * order, so a new button needs its place in all three.
 */
#include "platform/ui/DBNavigator.h"

#include "platform/ui/UiServices.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace gv {

namespace {

struct ButtonLook {
    QStyle::StandardPixmap icon; // SP_CustomBase: use the text
    // Decoded as UTF-8, while the hint is decoded as Latin-1, so only this one can hold symbols
    // beyond Latin-1.
    const char* text;
    const char* hint;
};

constexpr std::array<ButtonLook, DBNavigator::ButtonCount> kLooks = {{
    {QStyle::SP_MediaSkipBackward, "", "First record"},
    {QStyle::SP_MediaSeekBackward, "", "Prior page"},
    {QStyle::SP_ArrowLeft, "", "Prior record"},
    {QStyle::SP_ArrowRight, "", "Next record"},
    {QStyle::SP_MediaSeekForward, "", "Next page"},
    {QStyle::SP_MediaSkipForward, "", "Last record"},
    {QStyle::SP_CustomBase, "+", "Insert record"},
    {QStyle::SP_CustomBase, "\u2212", "Delete record"},
    {QStyle::SP_CustomBase, "\u270E", "Edit record"},
    {QStyle::SP_CustomBase, "\u2713", "Post edit"},
    {QStyle::SP_CustomBase, "\u2717", "Cancel edit"},
    {QStyle::SP_BrowserReload, "", "Refresh data"},
}};

bool editing(const Dataset& ds)
{
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

} // namespace

DBNavigator::DBNavigator(QWidget* parent)
    : QWidget(parent), link_([this](DataChange change, Field*) {
          // The enabled states come from the dataset's state, BOF, EOF and emptiness, not from
          // values or columns, so these two kinds are skipped.
          if (change != DataChange::Field && change != DataChange::Layout)
              buttonsMayChange();
      })
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        const ButtonLook& look = kLooks[static_cast<std::size_t>(i)];
        auto* b = new QToolButton(this);
        if (look.icon != QStyle::SP_CustomBase)
            b->setIcon(style()->standardIcon(look.icon, nullptr, b));
        else
            b->setText(QString::fromUtf8(look.text));
        b->setToolTip(QString::fromLatin1(look.hint));
        // Most buttons show only a picture: the hint is what a reader says.
        b->setAccessibleName(QString::fromLatin1(look.hint));
        // A click leaves the focus in the editor the user was typing in.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        layout->addWidget(b);
        buttons_[static_cast<std::size_t>(i)] = b;
        const auto which = static_cast<Button>(i);
        connect(b, &QToolButton::clicked, this, [this, which] { click(which); });
    }
    setButtonVisible(PriorPage, false);
    setButtonVisible(NextPage, false);
    updateButtons();
}

DBNavigator::~DBNavigator() = default;

void DBNavigator::setDataSet(Dataset* dataSet)
{
    link_.setDataSet(dataSet);
    updateButtons();
}

void DBNavigator::setDataSource(DataSource* source)
{
    // Takes the dataset the source holds now; after the source gets another one, this has to be
    // called again.
    setDataSet(source ? source->dataSet() : nullptr);
}

void DBNavigator::setVisibleButtons(const QList<Button>& visible)
{
    for (int i = 0; i < ButtonCount; ++i)
        setButtonVisible(static_cast<Button>(i), visible.contains(static_cast<Button>(i)));
}

void DBNavigator::setButtonVisible(Button b, bool visible)
{
    button(b)->setVisible(visible);
}

bool DBNavigator::isButtonVisible(Button b) const
{
    // isVisible() would also be false while the whole page is hidden; isHidden() tells the
    // button's own setting.
    return !button(b)->isHidden();
}

void DBNavigator::buttonsMayChange()
{
    // On a hidden page of a window on screen nobody sees the buttons, but a
    // screen reader hears of each one turned on or off, twice: a calculation
    // that moves through many tables would tell it of every navigator of
    // every page. They are set when the page shows.
    if (!isVisible() && window()->isVisible()) {
        stale_ = true;
        return;
    }
    updateButtons();
}

void DBNavigator::showEvent(QShowEvent* event)
{
    // Catches up on what buttonsMayChange() put off; otherwise the page would show with outdated
    // buttons.
    if (stale_)
        updateButtons();
    QWidget::showEvent(event);
}

void DBNavigator::updateButtons()
{
    stale_ = false;
    Dataset* ds = dataSet();
    const bool active = ds && ds->active();
    const bool edits = active && editing(*ds);
    const bool empty = !active || ds->isEmpty();
    const bool back = active && !ds->bof();
    const bool forward = active && !ds->eof();
    // With records, in Browse state, bof() true and eof() false, the back moves, post and cancel
    // are off and the rest are on.
    const std::array<bool, ButtonCount> enabled = {
        back, back, back, forward, forward, forward,                    // moves
        active, active && !empty, active && !edits && !empty, edits, edits, // editing
        active,                                                          // refresh
    };
    for (int i = 0; i < ButtonCount; ++i)
        buttons_[static_cast<std::size_t>(i)]->setEnabled(enabled[static_cast<std::size_t>(i)]);
}

void DBNavigator::click(Button b)
{
    // The states are set even after a refused or failed action, and before the signal, so slots
    // see the buttons up to date.
    run(b);
    updateButtons();
    emit clicked(b);
}

void DBNavigator::run(Button b)
{
    Dataset* ds = dataSet();
    if (!ds || !ds->active())
        return;
    // Asked before the flush, so declining leaves typed text in its editors.
    if (b == Delete && confirmDelete_ &&
        showMessage(userInterface(), MsgIcon::Question, QGuiApplication::applicationDisplayName().toStdString(),
                    "Delete record?", MsgButton::Ok | MsgButton::Cancel, MsgButton::Cancel) != MsgButton::Ok)
        return;
    runForUser([&] {
        // Cancel skips the flush: the text would go into an edit about to be dropped, and a
        // refused value would block the way out.
        if (b != Cancel && !flushPendingEdits(*ds))
            throw Abort(); // the editor has said why
        switch (b) {
        case First: ds->first(); break;
        case PriorPage: movePage(false); break;
        case Prior: ds->prior(); break;
        case Next: ds->next(); break;
        case NextPage: movePage(true); break;
        case Last: ds->last(); break;
        case Insert: ds->insert(); break;
        case Delete: ds->deleteRecord(); break;
        case Edit: ds->edit(); break;
        case Post: ds->post(); break;
        case Cancel: ds->cancel(); break;
        case Refresh: ds->refresh(); break;
        }
    });
}

// One jump rather than a step per record; at either end the dataset's own
// first() or last() sets BOF or EOF.
void DBNavigator::movePage(bool forward)
{
    Dataset& ds = *dataSet();
    // Comes before the count and the row are read, so that both describe the dataset as this call
    // leaves it.
    ds.checkBrowseMode();
    const std::size_t count = ds.recordCount();
    const std::optional<std::size_t> here = ds.rowOf(ds.bookmark());
    // An empty dataset must leave here, since count - 1 below would wrap around.
    if (count == 0 || !here) {
        forward ? ds.last() : ds.first();
        return;
    }
    const std::size_t page = static_cast<std::size_t>(pageSize_);
    // With 25 records and a page of 10, row 12 goes back to row 2, and rows 0 to 10 go to first(),
    // so the subtraction cannot wrap. Forward, row 13 goes to 23, while row 14 reaches 24 and so
    // takes last().
    if (!forward && *here <= page) {
        ds.first();
    } else if (forward && *here + page >= count - 1) {
        ds.last();
    } else {
        ds.gotoBookmark(ds.bookmarkAt(forward ? *here + page : *here - page));
    }
}

} // namespace gv

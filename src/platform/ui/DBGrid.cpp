/*
 * Shows a dataset's records in a table view and keeps the view's current row and the dataset's
 * cursor in step: followDataset() carries a cursor move to the grid, currentChanged() carries a
 * user's move to the model, and following_ stops the first from triggering the second. The
 * delegate opens cell editors and notes the open one in the grid, so that the grid can write it or
 * drop it itself. A change of columns passes through columnsChanged(), which binds delegates and
 * widths to fields again by name. The footer and the locked columns are child widgets laid over
 * space the grid reserves or covers, so each new layout places them again. While the grid is
 * hidden, column sizing and cursor following are put off with flags that showEvent() settles.
 */
#include "platform/ui/DBGrid.h"

#include "platform/ui/DBControls.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <cctype>

namespace gv {

namespace {

// Field names match without regard to case, as the dataset's do.
std::string lowerName(std::string_view fieldName)
{
    std::string name(fieldName);
    // Folds one byte at a time. The cast to unsigned char is needed because tolower() is undefined
    // for negative values, which a plain char may hold for bytes above 127.
    for (char& ch : name)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return name;
}

} // namespace

// ---------------------------------------------------------------- cell editors

// Line edits for text and numbers, a list of the lookup table's values for
// lookup fields (typing allowed when the owner can add values), nothing for
// booleans (their check box toggles). Every editor starts from the plain
// value and writes its text through the model, which checks it.
class DBGridDelegate : public QStyledItemDelegate {
public:
    explicit DBGridDelegate(DBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    static QString textOf(const QWidget* editor)
    {
        if (auto* c = qobject_cast<const QComboBox*>(editor))
            return listedText(*c, c->currentText());
        if (auto* e = qobject_cast<const QLineEdit*>(editor))
            return e->text();
        return {};
    }

    // Returning null for a boolean or a column without a field means that no editor opens. The
    // parent may belong to the grid or to the locked view, as both use this delegate.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const DataSetModel* m = grid_->model_;
        const Field* f = m->field(index.column());
        if (!f || f->dataType() == FieldType::Boolean)
            return nullptr;
        QWidget* w = nullptr;
        if (f->kind() == FieldKind::Lookup && f->lookupDataSet()) {
            auto* c = new QComboBox(parent);
            // Without a handler for unlisted values the list is closed to typing. NoInsert keeps
            // typed text out of the box's own items, so a new value goes through the model alone.
            c->setEditable(m->onNotInList.assigned());
            c->setInsertPolicy(QComboBox::NoInsert);
            c->addItems(lookupList(*f));
            c->setFrame(false);
            w = c;
        } else {
            auto* e = new QLineEdit(parent);
            e->setFrame(false);
            // A size of 0 or less sets no limit here and leaves the line edit's own default in
            // force.
            if ((f->dataType() == FieldType::String || f->dataType() == FieldType::Memo) && f->size() > 0)
                e->setMaxLength(f->size());
            if (f->dataType() == FieldType::Integer || f->dataType() == FieldType::Float)
                e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            w = e;
        }
        // writeOpenEditor() and closeOpenEditor() work from these two fields. The index is stored
        // as a persistent one, so it still names the same cell when rows are inserted or removed
        // above it.
        grid_->editor_ = w;
        grid_->editorIndex_ = index;
        return w;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        // Compared first, because closeOpenEditor() has already cleared the pointer by the time it
        // gets here, and an editor being destroyed must not erase the record of a newer one.
        if (grid_->editor_ == editor)
            grid_->editor_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = grid_->model_->editText(index);
        // In a list without typing, setCurrentText() selects the matching item and leaves the
        // choice as it is when nothing matches. In an editable one it sets the text itself.
        if (auto* c = qobject_cast<QComboBox*>(editor))
            c->setCurrentText(text);
        else if (auto* e = qobject_cast<QLineEdit*>(editor))
            e->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // A message box about a refused value takes the focus from the
        // editor, which would commit the same text a second time.
        static bool writing = false;
        // The flag is static and so shared by the delegates of all grids: a commit that arrives
        // while another is being written is dropped. The guard resets it on every way out,
        // exceptions included.
        if (writing)
            return;
        QScopedValueRollback<bool> guard(writing, true);
        model->setData(index, textOf(editor), Qt::EditRole);
    }

private:
    DBGrid* grid_;
};

// ---------------------------------------------------------------- locked columns

class DBGridLockedView : public QTableView {
public:
    using QTableView::QTableView;
    // closeEditor() is protected in the base view, and a view can close just the editors it opened
    // itself. This lets the grid close one that belongs to the locked view; the text in it is
    // discarded, not committed.
    void closeOpenEditor(QWidget* editor) { closeEditor(editor, QAbstractItemDelegate::RevertModelCache); }
};

// ---------------------------------------------------------------- footer

// Sits in a bottom margin of the viewport, above the horizontal scroll bar,
// and draws the owner's texts under the columns they belong to.
class DBGridFooter : public QWidget {
public:
    explicit DBGridFooter(DBGrid* grid) : QWidget(grid), grid_(grid) {}

    // Used both for the viewport's bottom margin and for the footer's own height, so the two
    // agree. A font 16 pixels high gives 22.
    int preferredHeight() const { return fontMetrics().height() + 6; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        const QHeaderView* h = grid_->horizontalHeader();
        // Header positions count from the viewport's left edge, while the footer starts further
        // left, under the row header. With the footer at x 1 and the viewport at x 31 the offset
        // is 30.
        const int offset = grid_->viewport()->x() - x();
        const int lockedRight = offset + grid_->lockedWidth();
        const bool locking = grid_->lockedView_ && grid_->lockedView_->isVisible();
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            const Field* f = grid_->model_->field(c);
            if (!f || h->isSectionHidden(c))
                continue;
            const bool locked = locking && c < grid_->locked_;
            // A locked column is drawn at its unscrolled position, the others at their scrolled
            // one. With the view scrolled by 50, an unlocked column at position 200 starts at
            // offset + 150.
            const QRect cell(offset + (locked ? h->sectionPosition(c) : h->sectionViewportPosition(c)), 1,
                             h->sectionSize(c), height() - 1);
            QRect clip = cell.intersected(QRect(offset, 0, width() - offset, height()));
            // Cuts a scrolled column off where the locked ones end, so its text cannot run into
            // theirs. A column wholly under them has an empty clip and is skipped.
            if (!locked)
                clip = clip.intersected(QRect(lockedRight, 0, width(), height()));
            if (clip.isEmpty())
                continue;
            p.save();
            p.setClipRect(clip);
            p.setPen(palette().mid().color());
            p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
            const auto it = grid_->footerTexts_.find(f->fieldName());
            if (it != grid_->footerTexts_.end()) {
                const bool number = f->dataType() == FieldType::Integer || f->dataType() == FieldType::Float;
                const QRect text = cell.adjusted(4, 0, -5, 0);
                p.setPen(palette().buttonText().color());
                p.drawText(text, Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft),
                           fontMetrics().elidedText(it->second, Qt::ElideRight, text.width()));
            }
            p.restore();
        }
    }

private:
    DBGrid* grid_;
};

// ---------------------------------------------------------------- the grid

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent), model_(new DataSetModel(this)), ownDelegate_(new DBGridDelegate(this)),
      pending_([this] { return writeOpenEditor(); })
{
    // Comes before the connections below: slots run in the order they were connected, so on a
    // model reset the view and its headers are up to date before columnsChanged() measures them.
    QTableView::setModel(model_);
    setItemDelegate(ownDelegate_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(QChar(0x270E)) + 10);

    connect(model_, &DataSetModel::currentRowChanged, this, &DBGrid::followDataset);
    connect(model_, &DataSetModel::recordsChanged, this, &DBGrid::requestFooterUpdate);
    connect(model_, &QAbstractItemModel::columnsInserted, this, &DBGrid::columnsChanged);
    connect(model_, &QAbstractItemModel::columnsRemoved, this, &DBGrid::columnsChanged);
    connect(model_, &QAbstractItemModel::modelReset, this, &DBGrid::columnsChanged);
    const auto repaintFooter = [this] {
        if (footer_)
            footer_->update();
    };
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this, repaintFooter](int column, int, int size) {
        // Remembers a new width in characters, unless applyDisplayWidths() is setting it, since a
        // width fitted to a title must not pass for one that was asked for. With digits 8 pixels
        // wide, 88 pixels are stored as 88 / 8 - 1 = 10; very narrow columns give 0, as -1 means
        // no width.
        if (const Field* f = model_->field(column); f && !applyingWidths_)
            displayWidths_[lowerName(f->fieldName())] = std::max(0, size / characterWidth() - 1);
        if (lockedView_ && column < locked_) {
            lockedView_->setColumnWidth(column, size);
            updateLockedView();
        }
        repaintFooter();
    });
    connect(horizontalHeader(), &QHeaderView::geometriesChanged, this, repaintFooter);
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this, repaintFooter);
}

DBGrid::~DBGrid()
{
    // The model goes with the grid; its editor must not write on the way out,
    // and closing the widget must not reach this part of it.
    editor_ = nullptr;
    pending_.setDataSet(nullptr);
    // The base destructors delete the child widgets and the model after this class's own members
    // are gone. A signal sent during that would run handlers that read destroyed members such as
    // displayWidths_.
    disconnect(horizontalHeader(), nullptr, this, nullptr);
    disconnect(horizontalScrollBar(), nullptr, this, nullptr);
    disconnect(model_, nullptr, this, nullptr);
    if (lockedView_)
        disconnect(lockedView_->horizontalHeader(), nullptr, this, nullptr);
}

void DBGrid::setDataSet(Dataset* dataSet)
{
    // Closed first, while the model still has the old dataset, because the editor's index belongs
    // to that one. Text not yet written is dropped.
    closeOpenEditor();
    model_->setDataSet(dataSet);
    pending_.setDataSet(dataSet);
    columnsChanged();
}

void DBGrid::setDataSource(DataSource* source)
{
    setDataSet(source ? source->dataSet() : nullptr);
}

// ---------------------------------------------------------------- cursor

void DBGrid::followDataset(int row)
{
    QScopedValueRollback<bool> guard(following_, true);
    closeOpenEditor(); // its text belonged to the record the cursor left
    // A hidden grid selects and scrolls once it is shown: a walk over the
    // records, or a project opened, would otherwise lay out every grid of
    // every page at each move.
    followPending_ = !isVisible();
    if (followPending_)
        return;
    QItemSelectionModel* sm = selectionModel();
    // An empty dataset or a row out of range leaves the grid with no selection and no current
    // cell.
    if (row < 0 || row >= model_->rowCount() || model_->columnCount() == 0) {
        sm->clear();
        return;
    }
    // Keeps the user's column across a move of the cursor. Without a usable one it takes the
    // column at the left edge of the view, or column 0 when there is none there.
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    if (column < 0 || isColumnHidden(column))
        column = horizontalHeader()->logicalIndexAt(0);
    if (column < 0)
        column = 0;
    const QModelIndex index = model_->index(row, column);
    sm->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous); // commits an open editor when the row changes
    if (following_ || model_->isSyncing() || !current.isValid())
        return;
    // A move within the row, or onto the row the dataset is already at, needs no cursor move.
    // Going from row 3 to row 5 passes this test and asks the model for row 5.
    if ((previous.isValid() && current.row() == previous.row()) || current.row() == model_->currentRow())
        return;
    // The base call commits editors of this view but does not know those of the locked view. The
    // text has to be written before closing, because closing discards it, and before the cursor
    // leaves the record.
    if (editor_) { // an editor in the locked columns
        writeOpenEditor();
        closeOpenEditor();
    }
    if (!model_->setCurrentRow(current.row()))
        // The record that kept its edit stays current; put the grid back
        // once the click or key that moved it has been handled.
        QTimer::singleShot(0, this, [this] { followDataset(model_->currentRow()); });
}

// Returns true when there is nothing to write, and otherwise whether the model took the text. The
// editor stays open either way; pending_ calls this too, through the function given to it in the
// constructor.
bool DBGrid::writeOpenEditor()
{
    if (!editor_ || !editorIndex_.isValid())
        return true;
    return model_->setData(editorIndex_, DBGridDelegate::textOf(editor_), Qt::EditRole);
}

void DBGrid::closeOpenEditor()
{
    QWidget* editor = editor_;
    if (!editor)
        return;
    // Cleared before the editor is closed, so that code reached while it closes finds no open
    // editor and cannot write or close it again.
    editor_ = nullptr;
    if (lockedView_ && lockedView_->isAncestorOf(editor))
        lockedView_->closeOpenEditor(editor);
    else
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    Dataset* ds = dataSet();
    // Esc is taken here just while the record is being edited or inserted; in other states, or
    // with a modifier, it goes on to the table view.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && ds &&
        (ds->state() == DatasetState::Edit || ds->state() == DatasetState::Insert)) {
        model_->cancel();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// ---------------------------------------------------------------- footer

bool DBGrid::isFooterVisible() const
{
    // Tests isHidden() and not isVisible(), so a footer switched on in a grid that is not yet
    // shown counts, and its margin is laid out in time.
    return footer_ && !footer_->isHidden();
}

void DBGrid::setFooterVisible(bool visible)
{
    if (visible == isFooterVisible())
        return;
    if (!footer_)
        footer_ = new DBGridFooter(this);
    footer_->setVisible(visible);
    // Adds or removes the bottom margin, and places the footer in it.
    updateGeometries();
    if (visible)
        requestFooterUpdate();
}

QWidget* DBGrid::footer() const
{
    return footer_;
}

QString DBGrid::footerText(std::string_view fieldName) const
{
    // Replaces the caller's spelling by the field's own, which is the key that painting looks up.
    // With no dataset or no such field, the name is used as given.
    if (Dataset* ds = dataSet())
        if (const Field* f = ds->findField(fieldName))
            fieldName = f->fieldName();
    const auto it = footerTexts_.find(fieldName);
    return it == footerTexts_.end() ? QString() : it->second;
}

void DBGrid::setFooterText(std::string_view fieldName, const QString& text)
{
    std::string name(fieldName);
    if (Dataset* ds = dataSet())
        if (const Field* f = ds->findField(fieldName))
            name = f->fieldName();
    footerTexts_[name] = text;
    if (footer_)
        footer_->update();
}

void DBGrid::clearFooterTexts()
{
    footerTexts_.clear();
    if (footer_)
        footer_->update();
}

void DBGrid::placeFooter()
{
    if (!isFooterVisible())
        return;
    const int fw = frameWidth();
    const QRect vp = viewport()->geometry();
    // Runs from the inner edge of the frame, under the row header, to the viewport's right edge.
    // With a frame of 1 and a viewport ending at x 300, it starts at 1 and is 300 wide.
    footer_->setGeometry(fw, vp.bottom() + 1, vp.right() + 1 - fw, footer_->preferredHeight());
    footer_->update();
}

void DBGrid::requestFooterUpdate()
{
    if (!isFooterVisible() || footerUpdatePending_)
        return;
    // Many changes before the event loop runs again lead to one updateFooter(). The flag is
    // cleared before the signal, so a change made by a handler can ask for another round.
    footerUpdatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        footerUpdatePending_ = false;
        emit updateFooter();
        if (footer_)
            footer_->update();
    });
}

void DBGrid::showEvent(QShowEvent* event)
{
    // Widths come first, since followDataset() below scrolls to a cell and needs the columns at
    // their final size.
    settleWidths();
    QTableView::showEvent(event);
    if (followPending_)
        followDataset(model_->currentRow());
}

void DBGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeFooter();
    updateLockedView();
}

// The table view lays its viewport out with no bottom margin; with a footer
// the viewport is made shorter afterwards, and the row header and the
// vertical scroll range are fitted to it, so that the last row can still be
// scrolled into view.
void DBGrid::updateGeometries()
{
    if (layingOut_)
        return; // the margins below resize the viewport, which lands here again
    QScopedValueRollback<bool> guard(layingOut_, true);
    QTableView::updateGeometries();
    const int bottom = isFooterVisible() ? footer_->preferredHeight() : 0;
    const QMargins m = viewportMargins();
    // Set just when it differs, as each change of margin resizes the viewport. The left and top
    // margins are those the base class made for the headers.
    if (m.bottom() != bottom)
        setViewportMargins(m.left(), m.top(), m.right(), bottom);
    if (bottom > 0) {
        const QRect vp = viewport()->geometry();
        QHeaderView* rows = verticalHeader();
        // The base call sized the row header for the viewport without the footer's margin, so it
        // would reach down over the footer.
        if (!rows->isHidden())
            rows->setGeometry(rows->x(), vp.y(), rows->width(), vp.height());
        fitVerticalScrollRange();
    }
    placeFooter();
    updateLockedView();
}

void DBGrid::fitVerticalScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    const QHeaderView* rows = verticalHeader();
    const int height = viewport()->height();
    if (verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
        bar->setPageStep(height);
        bar->setRange(0, std::max(0, rows->length() - height));
        return;
    }
    const int shown = rows->count() - rows->hiddenSectionCount();
    int fitting = 0;
    int left = height;
    // Counts from the last row upwards how many whole rows fit, which gives the first row to show
    // at the end of the scroll. With 50 rows of 20 pixels in a height of 190, nine fit, the tenth
    // would leave -10, and the range ends at 41.
    for (int visual = rows->count() - 1; visual >= 0; --visual) {
        const int logical = rows->logicalIndex(visual);
        if (rows->isSectionHidden(logical))
            continue;
        left -= rows->sectionSize(logical);
        if (left < 0)
            break;
        ++fitting;
    }
    bar->setRange(0, std::max(0, shown - fitting));
    // At least 1, so that paging still moves when not even one row fits.
    bar->setPageStep(std::max(1, fitting));
}

void DBGrid::columnsChanged()
{
    // Delegates and widths are held by column in the view but belong to fields, so both are
    // assigned anew whenever the columns may have moved.
    applyDelegates();
    // Measuring the titles of a page not shown at every reset of its table
    // costs a Calculate or an Open time for nothing.
    if (isVisible())
        applyDisplayWidths();
    else
        widthsPending_ = true;
    updateLockedView();
    if (footer_)
        footer_->update();
    requestFooterUpdate();
}

// ----------------------------------------------------------- column widths

// A column of n characters is n + 1 digits wide: the cell's margins take one.
int DBGrid::characterWidth() const { return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0'))); }

int DBGrid::displayWidth(std::string_view fieldName) const
{
    settleWidths();
    const int column = model_->columnOf(fieldName);
    // An existing column is measured as it stands, even if no width was given for it; the stored
    // width answers for a field without a column.
    if (column >= 0)
        return std::max(0, columnWidth(column) / characterWidth() - 1);
    const auto it = displayWidths_.find(lowerName(fieldName));
    return it == displayWidths_.end() ? -1 : it->second;
}

void DBGrid::setDisplayWidth(std::string_view fieldName, int characters)
{
    if (characters < 0)
        return;
    // Stored before it is applied, and kept even if the field has no column yet, so it takes
    // effect once one appears. A negative width is ignored.
    displayWidths_[lowerName(fieldName)] = characters;
    applyDisplayWidths();
}

void DBGrid::settleWidths() const
{
    if (!widthsPending_)
        return;
    // The const getters need the postponed sizing done, hence the cast. applyDisplayWidths()
    // clears widthsPending_ before it touches a column, so calls that come back here return at
    // once.
    auto* self = const_cast<DBGrid*>(this);
    self->applyDisplayWidths();
    self->updateLockedView();
}

// This and the two methods below hide base methods that are not virtual: a call through a
// QTableView pointer skips the settling. Code in this class that runs during layout calls the base
// versions on purpose.
int DBGrid::columnWidth(int column) const
{
    settleWidths();
    return QTableView::columnWidth(column);
}

void DBGrid::setColumnWidth(int column, int width)
{
    settleWidths();
    QTableView::setColumnWidth(column, width);
}

void DBGrid::resizeColumnsToContents()
{
    settleWidths();
    QTableView::resizeColumnsToContents();
}

void DBGrid::applyDisplayWidths()
{
    widthsPending_ = false;
    applyingWidths_ = true;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (const Field* f = model_->field(c)) {
            const auto it = displayWidths_.find(lowerName(f->fieldName()));
            // The reverse of the sum made when a column is resized: 10 characters at 8 pixels a
            // digit give (10 + 1) * 8 = 88. A column with no stored width can grow to fit its
            // title here but does not shrink.
            if (it != displayWidths_.end())
                QTableView::setColumnWidth(c, (it->second + 1) * characterWidth());
            else // no width given: wide enough for its title
                QTableView::setColumnWidth(c, std::max(QTableView::columnWidth(c), horizontalHeader()->sectionSizeHint(c)));
        }
    applyingWidths_ = false;
}

// ---------------------------------------------------------------- delegates

void DBGrid::setFieldDelegate(std::string_view fieldName, QAbstractItemDelegate* delegate)
{
    // Held by a guarded pointer, so a delegate deleted by its owner reads as null at the next
    // applyDelegates(), just like one set to null.
    fieldDelegates_[lowerName(fieldName)] = delegate;
    applyDelegates();
}

void DBGrid::applyDelegates()
{
    for (int c = 0; c < model_->columnCount(); ++c) {
        QAbstractItemDelegate* d = nullptr;
        if (const Field* f = model_->field(c)) {
            const auto it = fieldDelegates_.find(lowerName(f->fieldName()));
            if (it != fieldDelegates_.end())
                d = it->second.data();
        }
        // Null is set as well as a delegate, so a column that now shows another field loses the
        // old one and falls back to ownDelegate_. If a field moves from column 2 to column 4,
        // column 2 is cleared and 4 is set.
        if (itemDelegateForColumn(c) != d)
            setItemDelegateForColumn(c, d);
        if (lockedView_ && lockedView_->itemDelegateForColumn(c) != d)
            lockedView_->setItemDelegateForColumn(c, d);
    }
}

// ---------------------------------------------------------------- locked columns

void DBGrid::setLockedColumns(int count)
{
    locked_ = std::max(0, count);
    if (locked_ > 0 && !lockedView_) {
        lockedView_ = new DBGridLockedView(this);
        lockedView_->setModel(model_);
        // Must follow setModel(), which gives the view a selection model of its own. Sharing the
        // grid's makes a click on a locked cell arrive in currentChanged() like any other.
        lockedView_->setSelectionModel(selectionModel());
        // With the same delegate, an editor opened in the locked columns is noted in editor_ too.
        lockedView_->setItemDelegate(ownDelegate_);
        lockedView_->setSelectionBehavior(selectionBehavior());
        lockedView_->setSelectionMode(selectionMode());
        lockedView_->setEditTriggers(editTriggers());
        lockedView_->setWordWrap(false);
        lockedView_->setFocusPolicy(Qt::NoFocus);
        lockedView_->setFrameShape(QFrame::NoFrame);
        lockedView_->verticalHeader()->hide();
        lockedView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        lockedView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        lockedView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        lockedView_->setVerticalScrollMode(verticalScrollMode());
        // The locked columns are resized in their own header; the grid's lies under it.
        connect(lockedView_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
            if (column < locked_ && QTableView::columnWidth(column) != size)
                QTableView::setColumnWidth(column, size);
        });
        // Each bar drives the other. This does not loop, because setValue() emits nothing when the
        // value is unchanged.
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, lockedView_->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(lockedView_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        applyDelegates();
    }
    // The scrolled columns slide under the locked ones pixel by pixel.
    setHorizontalScrollMode(locked_ > 0 ? QAbstractItemView::ScrollPerPixel : QAbstractItemView::ScrollPerItem);
    updateLockedView();
    if (footer_)
        footer_->update();
}

// The width of the viewport's left part that the locked view covers. Hidden columns add nothing:
// of two locked columns of 60 and 40 pixels, with the first hidden, 40 remain.
int DBGrid::lockedWidth() const
{
    if (!lockedView_ || lockedView_->isHidden())
        return 0;
    int w = 0;
    for (int c = 0; c < std::min(locked_, model_->columnCount()); ++c)
        if (!isColumnHidden(c))
            w += QTableView::columnWidth(c);
    return w;
}

void DBGrid::updateLockedView()
{
    if (!lockedView_)
        return;
    const int columns = model_->columnCount();
    const bool show = locked_ > 0 && columns > 0;
    int w = 0;
    for (int c = 0; c < columns; ++c) {
        // The locked view has the whole model, so it hides what is not locked, along with locked
        // columns the grid itself hides.
        const bool hide = c >= locked_ || isColumnHidden(c);
        if (lockedView_->isColumnHidden(c) != hide)
            lockedView_->setColumnHidden(c, hide);
        if (!hide) {
            if (lockedView_->columnWidth(c) != QTableView::columnWidth(c))
                lockedView_->setColumnWidth(c, QTableView::columnWidth(c));
            w += QTableView::columnWidth(c);
        }
    }
    // True when the present state is the opposite of the wanted one. Setting the count back to 0
    // thus hides the view, which is kept for later use.
    if (lockedView_->isHidden() == show)
        lockedView_->setVisible(show);
    if (!show)
        return;
    const int hh = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
    lockedView_->horizontalHeader()->setFixedHeight(hh);
    lockedView_->horizontalHeader()->setVisible(hh > 0);
    // Both views need equal row heights, or the rows would drift apart as they scroll together.
    lockedView_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    const QRect vp = viewport()->geometry();
    // Reaches up by the header's height so that the view's own header covers the grid's: with the
    // viewport at y 25 and a header of 24, it starts at y 1 and is 24 higher than the viewport.
    // The width stops at the viewport's.
    const QRect geometry(vp.x(), vp.y() - hh, std::min(w, vp.width()), vp.height() + hh);
    if (lockedView_->geometry() != geometry)
        lockedView_->setGeometry(geometry);
}

void DBGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    if (!lockedView_ || lockedView_->isHidden() || !index.isValid() || index.column() < locked_)
        return;
    // The base class counts a cell under the locked columns as visible. With 100 pixels locked and
    // the cell's left edge at 70, 30 are covered, and scrolling back by 30 brings it clear; this
    // relies on the per-pixel scrolling set in setLockedColumns().
    const int covered = lockedWidth() - visualRect(index).left();
    if (covered > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - covered);
}

} // namespace gv

#pragma once

// A grid over a dataset (a DataSetModel it owns): the grid's current row and
// the dataset's cursor follow each other, a cell edit puts the record into
// Edit state and leaving the row posts it (a refused post keeps the grid on
// the row), Esc outside a cell editor cancels the record's edit.
//
// Options the windows use: read-only, a footer row under the columns whose
// texts the owner sets (updateFooter() asks for them when the records or
// columns changed), a number of leading columns locked against horizontal
// scrolling, and delegates bound to a field whatever its column.
//
// Binding: grid->setDataSource(&doc.dsSquare) or grid->setDataSet(&table).

#include "platform/core/Dataset.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/DataSetModel.h"

#include <QPointer>
#include <QTableView>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace gv {

class DBGridFooter;
class DBGridLockedView;

class DBGrid : public QTableView {
    Q_OBJECT

public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    void setDataSet(Dataset* dataSet);
    void setDataSource(DataSource* source);
    Dataset* dataSet() const { return model_->dataSet(); }
    DataSetModel* dataModel() const { return model_; }

    bool isReadOnly() const { return model_->isReadOnly(); }
    void setReadOnly(bool readOnly) { model_->setReadOnly(readOnly); }

    // The footer row: one text per field, right-aligned under numbers.
    bool isFooterVisible() const;
    void setFooterVisible(bool visible);
    QString footerText(std::string_view fieldName) const;
    void setFooterText(std::string_view fieldName, const QString& text);
    void clearFooterTexts();
    QWidget* footer() const;

    // Leading columns that stay in place while the others scroll sideways.
    int lockedColumns() const { return locked_; }
    void setLockedColumns(int count);

    // A delegate for a field's column (kept when columns come and go); null
    // puts the grid's own back. Not owned.
    void setFieldDelegate(std::string_view fieldName, QAbstractItemDelegate* delegate);

    // A field's column width in characters of the grid's font; -1 when the
    // field has no column and no width was given. A width given is kept for
    // the field when columns are rebuilt, as is one the user dragged.
    int displayWidth(std::string_view fieldName) const;
    void setDisplayWidth(std::string_view fieldName, int characters);

    // A hidden grid sizes its columns when it is shown; these bring the
    // sizing up to date first, so that what they read or write is as shown.
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    void resizeColumnsToContents();

    // Keeps a scrolling column clear of the locked ones.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    // The footer texts may need new values.
    void updateFooter();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void updateGeometries() override;

private:
    friend class DBGridFooter;
    friend class DBGridDelegate;

    void followDataset(int row);
    void closeOpenEditor();
    void placeFooter();
    void fitVerticalScrollRange();
    void requestFooterUpdate();
    void columnsChanged();
    void applyDelegates();
    void applyDisplayWidths();
    void settleWidths() const;
    int characterWidth() const;
    void updateLockedView();
    int lockedWidth() const;
    bool writeOpenEditor();

    DataSetModel* model_;
    QAbstractItemDelegate* ownDelegate_;
    std::map<std::string, QPointer<QAbstractItemDelegate>, std::less<>> fieldDelegates_;
    DBGridFooter* footer_ = nullptr;
    std::map<std::string, QString, std::less<>> footerTexts_;
    std::map<std::string, int, std::less<>> displayWidths_; // by lower-case field name
    bool applyingWidths_ = false;
    bool widthsPending_ = false; // columns changed while the grid was hidden
    bool footerUpdatePending_ = false;
    int locked_ = 0;
    DBGridLockedView* lockedView_ = nullptr;
    bool following_ = false;
    bool followPending_ = false; // the cursor moved while the grid was hidden
    bool layingOut_ = false;
    PendingEdit pending_;
    QPointer<QWidget> editor_; // the open cell editor, if any
    QPersistentModelIndex editorIndex_;
};

} // namespace gv

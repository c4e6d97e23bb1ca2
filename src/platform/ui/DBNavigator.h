#pragma once

// A row of buttons that move through a dataset and edit it: first, prior
// page, prior, next, next page, last, insert, delete, edit, post, cancel,
// refresh. Each button is enabled as the dataset's state allows. Before any
// action but Cancel, editors bound to the dataset write their typed text.
// Failures are shown through gv::userInterface(); a delete asks first
// unless confirmDelete is off.
//
// Binding: nav->setDataSource(&doc.dsBoringLogs) or nav->setDataSet(&table).

#include "platform/core/Dataset.h"
#include "platform/ui/DataLink.h"

#include <QList>
#include <QWidget>

#include <array>

class QToolButton;

namespace gv {

class DBNavigator : public QWidget {
    Q_OBJECT

public:
    enum Button { First, PriorPage, Prior, Next, NextPage, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    Q_ENUM(Button)
    static constexpr int ButtonCount = Refresh + 1;

    explicit DBNavigator(QWidget* parent = nullptr);
    ~DBNavigator() override;

    void setDataSet(Dataset* dataSet);
    void setDataSource(DataSource* source);
    Dataset* dataSet() const { return link_.dataSet(); }

    // All but the page buttons are shown at first.
    void setVisibleButtons(const QList<Button>& buttons);
    void setButtonVisible(Button button, bool visible);
    bool isButtonVisible(Button button) const;
    QToolButton* button(Button button) const { return buttons_[static_cast<std::size_t>(button)]; }

    // Records the page buttons move; 10 at first.
    int pageSize() const { return pageSize_; }
    void setPageSize(int rows) { pageSize_ = rows > 0 ? rows : 1; }

    bool confirmDelete() const { return confirmDelete_; }
    void setConfirmDelete(bool confirm) { confirmDelete_ = confirm; }

    // Does what the button does, as a click would (also when it is hidden).
    void click(Button button);

signals:
    // After a button's action ran (also when it failed).
    void clicked(gv::DBNavigator::Button button);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buttonsMayChange();
    void updateButtons();
    void run(Button button);
    void movePage(bool forward);

    DatasetLink link_;
    std::array<QToolButton*, ButtonCount> buttons_{};
    int pageSize_ = 10;
    bool confirmDelete_ = true;
    bool stale_ = false; // the dataset changed while the buttons were hidden
};

} // namespace gv

#pragma once

// Task page 0: the project header fields, scale, registration and units.

#include <QWidget>

#include <memory>

namespace Ui {
class TOverviewPage;
}
struct TMainMenus;

class TOverviewPage : public QWidget {
    Q_OBJECT
public:
    explicit TOverviewPage(QWidget* parent = nullptr);
    ~TOverviewPage() override;

    // Puts the project actions on the page's buttons.
    void bindActions(const TMainMenus& menus);

private:
    std::unique_ptr<Ui::TOverviewPage> ui;
};

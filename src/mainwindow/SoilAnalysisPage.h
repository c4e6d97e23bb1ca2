#pragma once

// Task page 6: soil sections through the borings, or "Soils not
// calculated" when there is nothing to show.

#include <QWidget>

#include <memory>

namespace Ui {
class TSoilAnalysisPage;
}
namespace gv {
class DBNavigator;
class PaintBox;
}

class TSoilAnalysisPage : public QWidget {
    Q_OBJECT
public:
    explicit TSoilAnalysisPage(QWidget* parent = nullptr);
    ~TSoilAnalysisPage() override;

    // Sections shown, or the "Soils not calculated" panel instead.
    void showSections(bool calculated);
    bool sectionsShown() const;
    void repaintSections();
    gv::PaintBox* pbSoilsHoriz() const;
    gv::PaintBox* pbSoilsVert() const;
    gv::DBNavigator* navSoilsTabBoring() const;

private:
    std::unique_ptr<Ui::TSoilAnalysisPage> ui;
};

#pragma once

// Task page 6: soil sections through the borings, or "Soils not
// calculated" when there is nothing to show; below them the boring's
// identification and notes, its strata and the soil materials.

#include <QWidget>

#include <memory>

namespace Ui {
class TSoilAnalysisPage;
}
class TPanelSplitter;
namespace gv {
class DBEdit;
class DBGrid;
class DBMemo;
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
    gv::DBEdit* edBoringId() const;
    gv::DBMemo* mmBoringNotes() const;
    gv::DBGrid* gridStrata() const;
    gv::DBGrid* gridMaterial() const;

    // The upper soil panel's height, the boring log panel's width and the
    // boring identification panel's height.
    TPanelSplitter* splSoilStrata() const;
    TPanelSplitter* splSoil() const;
    TPanelSplitter* splStrata() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<Ui::TSoilAnalysisPage> ui;
};

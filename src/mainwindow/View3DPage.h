#pragma once

// Task page 3: the calculated surface as a 3-D picture, its control strip
// and the colour scale under it.

#include <QWidget>

#include <memory>

namespace Ui {
class T3DViewPage;
}
class TQMVRadioGroup;

// Which surface the picture shows (rg3DData).
enum T3DData : int { d3Existing, d3Proposed, d3CutFill };

class T3DViewPage : public QWidget {
    Q_OBJECT
public:
    explicit T3DViewPage(QWidget* parent = nullptr);
    ~T3DViewPage() override;

    T3DData dataChoice() const;
    void setDataChoice(T3DData data);
    TQMVRadioGroup* rg3DData() const;
    TQMVRadioGroup* rg3DView() const;
    // The plot fills this panel.
    QWidget* plotPanel() const;
    void setPlot(QWidget* plot);
    QWidget* plot() const { return fPlot; }
    // The two halves of the colour bar: low to middle, middle to high.
    QWidget* gradFill1() const;
    QWidget* gradFill2() const;

signals:
    void dataChoiceChanged();
    void viewChoiceChanged();

private:
    std::unique_ptr<Ui::T3DViewPage> ui;
    QWidget* fPlot = nullptr;
};

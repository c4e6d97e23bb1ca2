#pragma once

// Task page 3: the calculated surface as a 3-D picture, its control strip
// and the colour scale under it.

#include "dialogframework/ZMagSpinBox.h"
#include "drawing/qmv_plot3d_options.h"

#include <QWidget>

#include <memory>

namespace Ui {
class T3DViewPage;
}
class QComboBox;
class QToolButton;
class TQMVRadioGroup;

class T3DViewPage : public QWidget {
    Q_OBJECT
public:
    explicit T3DViewPage(QWidget* parent = nullptr);
    ~T3DViewPage() override;

    T3DData dataChoice() const;
    void setDataChoice(T3DData data);
    TQMVRadioGroup* rg3DData() const;
    TQMVRadioGroup* rg3DView() const;
    TQMVPlot3D* Plot3DView() const;
    // The two halves of the colour bar: low to middle, middle to high.
    TQMVGradFill* GradFill1() const;
    TQMVGradFill* GradFill2() const;
    QToolButton* sb3DReset() const;
    QToolButton* sb3DDisplayOB() const;
    QToolButton* sb3DMesh() const;
    QComboBox* cbManipulate() const;
    TZMagSpinBox* neZMag() const;
    // The colour bar's low, centre and high texts.
    void setScaleLabels(const QString& low, const QString& centre, const QString& high);
    QString minLabel() const;
    QString centerLabel() const;
    QString maxLabel() const;

signals:
    void dataChoiceChanged();
    void viewChoiceChanged();

private:
    std::unique_ptr<Ui::T3DViewPage> ui;
};

#pragma once

// The colours of the 3-D view: a sample of the background holding the two
// colour bars (minimum to middle, middle to maximum), a button per colour
// that opens the colour chooser, OK and Cancel. The caller copies the plot's
// background, low, middle and high colours in and, on OK, back out.

#include "dialogframework/dlg_Base.h"

#include <QColor>

#include <functional>
#include <memory>
#include <optional>

class TQMVGradFill;
class QPushButton;
namespace Ui {
class Tdlg_3dColorPanel;
}

class Tdlg_3dColor : public TdlgBase {
    Q_OBJECT
public:
    explicit Tdlg_3dColor(QWidget* parent = nullptr);
    ~Tdlg_3dColor() override;

    QColor BackColor() const { return fBack; }
    void setBackColor(const QColor& c);
    QColor MinColor() const { return fMin; }
    void setMinColor(const QColor& c);
    // Also the end of the lower bar.
    QColor MidColor() const { return fMid; }
    void setMidColor(const QColor& c);
    QColor MaxColor() const { return fMax; }
    void setMaxColor(const QColor& c);

    // Asks the user for a colour, starting at the current one; nullopt when
    // cancelled. The platform's colour dialog unless a test puts another.
    using ColorChooser = std::function<std::optional<QColor>(const QColor& current, QWidget* parent)>;
    void setColorChooser(ColorChooser chooser) { fChooser = std::move(chooser); }

    QPushButton* btnMax() const;
    QPushButton* btnMid() const;
    QPushButton* btnMin() const;
    QPushButton* btnBack() const;
    TQMVGradFill* lowerBar() const;
    TQMVGradFill* upperBar() const;
    QWidget* samplePanel() const;

private:
    void choose(QColor current, void (Tdlg_3dColor::*store)(const QColor&));

    std::unique_ptr<Ui::Tdlg_3dColorPanel> ui;
    QColor fBack{Qt::white};
    QColor fMin{Qt::blue};
    QColor fMid{Qt::white};
    QColor fMax{Qt::red};
    ColorChooser fChooser;
};

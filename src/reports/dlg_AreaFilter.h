#pragma once

// "Gravelon - Area Report ": which areas an area report covers, existing,
// proposed (the default) or both. Its position is kept in the settings
// file's section "Area Filter".

#include "dialogframework/dlg_Base.h"

#include <QFont>

#include <memory>
#include <optional>

namespace Ui {
class dlg_AreaFilter;
}

class Tdlg_AreaFilter : public TdlgBase {
    Q_OBJECT
public:
    explicit Tdlg_AreaFilter(QWidget* parent = nullptr);
    ~Tdlg_AreaFilter() override;

    // 0 existing, 1 proposed, 2 both.
    int FilterIndex() const;
    void setFilterIndex(int index);

private:
    std::unique_ptr<Ui::dlg_AreaFilter> ui;
};

// Shows the dialog modally with the window's font; the choice, or nothing
// when the user cancels.
std::optional<int> AskAreaFilter(QWidget* parent, const QFont& font, const QString& iniFile);

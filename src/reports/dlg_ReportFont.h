#pragma once

// The Reports menu's "Font..." dialog: the report font with its style,
// size and effects, and the colour its text prints in.
//
//   QFont font = ...; TColor color = 0;
//   if (TdlgReportFont::Execute(this, font, color)) ...

#include "platform/core/BaseTypes.h"

#include <QDialog>
#include <QFont>

class QComboBox;
class QDialogButtonBox;
class QFontDialog;

class TdlgReportFont : public QDialog {
    Q_OBJECT
public:
    explicit TdlgReportFont(QWidget* parent = nullptr);

    QFont SelectedFont() const;
    void setSelectedFont(const QFont& font);
    // 0x00BBGGRR; a system colour is shown as the colour it stands for.
    TColor Color() const;
    void setColor(TColor color);

    QFontDialog* FontPanel() const { return fFont; }
    QComboBox* cmbColor() const { return fColor; }
    QDialogButtonBox* Buttons() const { return fButtons; }

    // Shows the dialog; on OK the font and colour are set and it is true.
    static bool Execute(QWidget* parent, QFont& font, TColor& color);

private:
    void ShowColorInSample();

    QFontDialog* fFont = nullptr;
    QComboBox* fColor = nullptr;
    QDialogButtonBox* fButtons = nullptr;
};

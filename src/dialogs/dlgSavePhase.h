#pragma once

// "Save Phase": which part of the project a phase save writes. A mode
// (proposed objects as existing ones, existing as proposed, or both as they
// are) and the object kinds of each section, plus the regions, trenches and
// boring logs that may go along.

#include "dialogframework/PosSaver.h"
#include "dialogframework/dlg_Base.h"
#include "platform/core/IUserInterface.h"

#include <optional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace gv {
class QtUserInterface;
}

class Tdlg_SavePhase : public TdlgBase {
    Q_OBJECT
public:
    explicit Tdlg_SavePhase(QWidget* parent = nullptr);

    // "Save": 0 "Proposed as Existing", 1 "Existing as Proposed", 2 "Normal".
    QGroupBox* rgSave;
    QGroupBox* gbExisting;
    QCheckBox* CheckBox1; // Contour Lines
    QCheckBox* CheckBox2; // Point Elevations
    QCheckBox* CheckBox3; // Area Elevations
    QCheckBox* CheckBox4; // Design Lines
    QGroupBox* gbProposed;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox6;
    QCheckBox* CheckBox7;
    QCheckBox* CheckBox8;
    QGroupBox* GroupBox3; // "Other"
    QCheckBox* CheckBox9;  // Topsoil Strip
    QCheckBox* CheckBox10; // Topsoil Respread
    QCheckBox* CheckBox11; // Trenches
    QCheckBox* CheckBox12; // Boring Logs

    // The chosen item of "Save"; setting it acts as a click on the item.
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const;

    // A mode was chosen: enables and ticks the groups it writes.
    void rgSaveClick();

    bool SaveExistingAsProposed() const { return ItemIndex() == 1; }
    bool SaveProposedAsExisting() const { return ItemIndex() == 0; }
    bool SaveNormal() const { return ItemIndex() == 2; }
    bool SaveExistingContourLines() const;
    bool SaveExistingPoints() const;
    bool SaveExistingAreas() const;
    bool SaveExistingDesignLines() const;
    bool SaveProposedContourLines() const;
    bool SaveProposedPoints() const;
    bool SaveProposedAreas() const;
    bool SaveProposedDesignLines() const;
    bool SaveTopsoilStrip() const;
    bool SaveTopsoilRespread() const;
    bool SaveTrenches() const;
    bool SaveBoringLogs() const;
    // The fifteen values at once.
    gv::SavePhaseChoice Choice() const;

    TPosSaverHKEY RegRootKey() const { return PosSaver->RegRootKey(); }
    void SetRegRootKey(TPosSaverHKEY v) { PosSaver->setRegRootKey(v); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The designed minimum, or more where the font needs it.
    void KeepCaptionsWhole();

    QButtonGroup* fItems;
};

class TSavePhaseDialog : public TQMVBaseDlg {
    Q_OBJECT
public:
    explicit TSavePhaseDialog(QObject* owner = nullptr);

    // Shows the form; true only for OK, and only then are the choices
    // below taken from it.
    bool Execute() override;
    void InitDialog() override;

    bool SaveExistingAsProposed() const { return fChoice.SaveExistingAsProposed; }
    bool SaveProposedAsExisting() const { return fChoice.SaveProposedAsExisting; }
    bool SaveNormal() const { return fChoice.SaveNormal; }
    bool SaveExistingContourLines() const { return fChoice.SaveExistingContourLines; }
    bool SaveExistingPoints() const { return fChoice.SaveExistingPoints; }
    bool SaveExistingAreas() const { return fChoice.SaveExistingAreas; }
    bool SaveExistingDesignLines() const { return fChoice.SaveExistingDesignLines; }
    bool SaveProposedContourLines() const { return fChoice.SaveProposedContourLines; }
    bool SaveProposedPoints() const { return fChoice.SaveProposedPoints; }
    bool SaveProposedAreas() const { return fChoice.SaveProposedAreas; }
    bool SaveProposedDesignLines() const { return fChoice.SaveProposedDesignLines; }
    bool SaveTopsoilStrip() const { return fChoice.SaveTopsoilStrip; }
    bool SaveTopsoilRespread() const { return fChoice.SaveTopsoilRespread; }
    bool SaveTrenches() const { return fChoice.SaveTrenches; }
    bool SaveBoringLogs() const { return fChoice.SaveBoringLogs; }
    const gv::SavePhaseChoice& Choice() const { return fChoice; }

private:
    gv::SavePhaseChoice fChoice;
};

// The document's Save Phase dialog (help context 1700, settings section
// "Save Phase Dialog") over the settings file and font given; nullopt when
// the user cancelled.
std::optional<gv::SavePhaseChoice> RunSavePhaseDialog(const std::string& iniFileName, const gv::FontInfo& font);

// Makes it the Save Phase dialog of the Qt user interface.
void InstallSavePhaseDialog(gv::QtUserInterface& ui);

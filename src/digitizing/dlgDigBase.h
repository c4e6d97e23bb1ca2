#pragma once

// The puck dialogs: small modal dialogs that take their points from the
// puck. The base borrows the main window's tablet component while it is
// shown (its digitizer-button handler detached, the tablet context open)
// and gives everything back when it closes. A point counts only when the
// point button is pressed after the puck moved.

#include "dialogframework/dlg_Base.h"
#include "digitizing/tablet_if.h"
#include "geometry/QMV_Base_Const.h"

#include <QPointer>

class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QWidget;
class TQMVButtonHandler;

class Tdlg_Digitizer_Base : public TdlgBase {
    Q_OBJECT
public:
    explicit Tdlg_Digitizer_Base(QWidget* parent = nullptr);

    TQMVTabletInterface* TabletInterface() const { return fTabletInterface; }
    void SetTabletInterface(TQMVTabletInterface* tablet) { fTabletInterface = tablet; }
    TQMVButtonHandler* ButtonHandler() const;
    void SetButtonHandler(TQMVButtonHandler* handler);
    int Resolution() const;
    void SetResolution(int value);

    int State() const { return fState; }
    QString Instruction() const;

    void done(int r) override;

    QWidget* pnlButtons;
    QWidget* pnlInstructions;
    QLabel* lblInstruction;

protected:
    void showEvent(QShowEvent* event) override;
    // The base form has no instruction of its own; each dialog sets its first one here.
    virtual void FormShow() {}
    // A digitizer-button event while the dialog is shown.
    virtual void TabletInterfaceDigitizerButton(const TMyPacket& MyPacket, bool bMoved, std::int32_t Action,
                                                std::int32_t LastAction, std::int32_t ButtonNo) = 0;
    static bool IsPointPress(bool bMoved, std::int32_t Action) { return bMoved && Action == 1; }
    TQMVRealPoint TakePoint(const TMyPacket& packet);
    void SetInstruction(const QString& text);
    // Lays out the caller's extra controls between instructions and buttons.
    QWidget* body() const { return fBody; }

    int fState = 0;

private:
    QPointer<TQMVTabletInterface> fTabletInterface;
    TQMVTabletInterface::TOnDigitizerButton fOldDigitizerButton;
    bool fBorrowed = false;
    QWidget* fBody;
};

class TdlgRegister_1 : public Tdlg_Digitizer_Base {
    Q_OBJECT
public:
    explicit TdlgRegister_1(QWidget* parent = nullptr);
    TQMVRealPoint fRegisterPoint0, fRegisterPoint1, fRegisterPoint2; // upper left, lower left, lower right

protected:
    void FormShow() override;
    void TabletInterfaceDigitizerButton(const TMyPacket& MyPacket, bool bMoved, std::int32_t Action,
                                        std::int32_t LastAction, std::int32_t ButtonNo) override;
};

class TdlgRegister_2 : public Tdlg_Digitizer_Base {
    Q_OBJECT
public:
    explicit TdlgRegister_2(QWidget* parent = nullptr);
    TQMVRealPoint fRegisterPoint0, fRegisterPoint1;

protected:
    void FormShow() override;
    void TabletInterfaceDigitizerButton(const TMyPacket& MyPacket, bool bMoved, std::int32_t Action,
                                        std::int32_t LastAction, std::int32_t ButtonNo) override;
};

class TdlgScale_2 : public Tdlg_Digitizer_Base {
    Q_OBJECT
public:
    explicit TdlgScale_2(QWidget* parent = nullptr);

    // 1 English architectural, 2 metric, 3 English engineering.
    int GetUnits() const;
    void SetUnits(int units);

    TQMVRealPoint fScalePoint0, fScalePoint1;
    QString fScale;
    double fFactor = 0.0;

    QWidget* pnlCalc;
    QWidget* pnlFraction;
    QWidget* pnlDistance;
    QDoubleSpinBox* numDistance;
    QSpinBox* numNumerator;
    QSpinBox* numDenominator;

protected:
    void FormShow() override;
    void TabletInterfaceDigitizerButton(const TMyPacket& MyPacket, bool bMoved, std::int32_t Action,
                                        std::int32_t LastAction, std::int32_t ButtonNo) override;

private:
    void numNumeratorChange();
    void btnOKClick();
    void UpdateOK();
    int fUnits = 3;
};

class TdlgLocateTemplate : public Tdlg_Digitizer_Base {
    Q_OBJECT
public:
    explicit TdlgLocateTemplate(QWidget* parent = nullptr);
    TQMVRealPoint fLocatePoint0, fLocatePoint1;
    bool fVerticalTemplate = false;
    QString fRegisterMsg1Horiz, fRegisterMsg2Horiz, fRegisterMsg1Vert, fRegisterMsg2Vert;

    void done(int r) override;

protected:
    void FormShow() override;
    void TabletInterfaceDigitizerButton(const TMyPacket& MyPacket, bool bMoved, std::int32_t Action,
                                        std::int32_t LastAction, std::int32_t ButtonNo) override;

private:
    TQMVTabletInterface::TOnDigitizerCommand fOldOnTestCommand;
    bool fTookTestCommand = false;
};

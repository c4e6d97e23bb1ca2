#pragma once

// "Digitizer Information": what the tablet driver reports about the tablet.

#include "dialogframework/dlg_Base.h"
#include "digitizing/tablet_if.h"

#include <QPointer>

class QLabel;

namespace gv::tablet {

// The device name up to its first ";".
QString DeviceDescription(const QString& name);
// "1000 per inch", "394 per cm" or "... per ??? (error)" for other units.
QString ResolutionText(double resolution, int axisUnits);
// The tablet's size in axis units, "12 X 18", or "Unknown." without a resolution.
QString TabletSizeText(int xMax, double xRes, int yMax, double yRes);

} // namespace gv::tablet

class TfrmDigInfo : public TdlgBase {
    Q_OBJECT
public:
    explicit TfrmDigInfo(QWidget* parent = nullptr);
    void SetTabletInterface(TQMVTabletInterface* tablet) { fTabletInterface = tablet; }

    // The value beside a caption such as "X Res:", for tests.
    QString Value(const QString& caption) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowValues();
    QPointer<TQMVTabletInterface> fTabletInterface;
    QList<QPair<QString, QLabel*>> fValues;
};

class TDigInfoDlg : public TQMVBaseDlg {
    Q_OBJECT
public:
    explicit TDigInfoDlg(QObject* owner = nullptr);
    TQMVTabletInterface* TabletInterface() const { return fTabletInterface; }
    void SetTabletInterface(TQMVTabletInterface* tablet) { fTabletInterface = tablet; }
    bool Execute() override;
    void InitDialog() override;

private:
    QPointer<TQMVTabletInterface> fTabletInterface;
};

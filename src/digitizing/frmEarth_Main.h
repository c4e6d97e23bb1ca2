#pragma once

#include "mainwindow/frmEarth_Base.h"

// The program's main window: the frame driven by tablet input.
class TfrmEarthMain : public TfrmEarthBase {
    Q_OBJECT
public:
    explicit TfrmEarthMain(QWidget* parent = nullptr);
};

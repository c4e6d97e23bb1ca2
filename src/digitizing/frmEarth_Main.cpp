#include "frmEarth_Main.h"

TfrmEarthMain::TfrmEarthMain(QWidget* parent) : TfrmEarthBase(parent) {}

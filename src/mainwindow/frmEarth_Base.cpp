#include "frmEarth_Base.h"

#include <QApplication>

TfrmEarthBase::TfrmEarthBase(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QApplication::applicationName());
    resize(1024, 720);
}

TfrmEarthBase::~TfrmEarthBase() = default;

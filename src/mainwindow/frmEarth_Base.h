#pragma once

#include <QMainWindow>

// The application frame, independent of the input device.
class TfrmEarthBase : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmEarthBase(QWidget* parent = nullptr);
    ~TfrmEarthBase() override;
};

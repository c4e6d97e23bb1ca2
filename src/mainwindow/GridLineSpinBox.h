#pragma once

// A spin edit over grid lines that shows each line by its name (column
// letters, or a row number) rather than by its index from 0, and takes a
// name typed in.
//
//   box->setNames([](int col) { return TQMVSectionDrawEngine::ColumnLetters(col); });

#include <QSpinBox>

#include <functional>

class TGridLineSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using Names = std::function<QString(int)>;

    explicit TGridLineSpinBox(QWidget* parent = nullptr);

    // The name of each value; without names the value itself shows.
    void setNames(Names names);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;

private:
    // The value named by the text, or -1.
    int valueNamed(const QString& text) const;

    Names fNames;
};

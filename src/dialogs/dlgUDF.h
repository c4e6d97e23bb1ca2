#pragma once

// "User Defined Field Setup": which of the eight user-defined project
// fields are used, their captions, and whether the first one titles the
// reports.

#include "dialogframework/dlg_Base.h"

#include <QString>

#include <memory>

class QCheckBox;
class QLineEdit;
class TdmDirt_Base;

namespace Ui {
class dlgUDF;
}

class TdlgUDF : public TdlgBase {
    Q_OBJECT
public:
    explicit TdlgUDF(QWidget* parent = nullptr);
    ~TdlgUDF() override;

    // Fields 1 to 8; another index reads as empty or false and writes nothing.
    QString getFieldCaption(int i) const;
    void setFieldCaption(int i, const QString& text);
    bool getFieldVisible(int i) const;
    void setFieldVisible(int i, bool used);
    bool UseCaptionInTitle() const;
    void SetUseCaptionInTitle(bool v);

    // The project's captions, use and title choice into the form.
    void ReadFrom(TdmDirt_Base& doc);
    // The form's answers into the project; the field texts stay. True when
    // anything changed, and only then is the header marked changed.
    bool ApplyTo(TdmDirt_Base& doc) const;

    QLineEdit* CaptionEdit(int i) const;
    QCheckBox* UseBox(int i) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::dlgUDF> ui;
};

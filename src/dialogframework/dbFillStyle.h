#pragma once

// A fill-style field shown as a swatch in the colour of a second, colour
// field of the same record. The ellipsis button raises OnCustomDlg; the
// form opens the picker and writes the choice through SetFillPattern. The
// button is disabled while the record cannot be written.
//
//   auto* d = new TQMVwwDBFillStyleDisplay(this);
//   d->setDataSet(&doc.tblRegion);
//   d->setDataField("FillStyle");
//   d->SetDataSetColor(&doc.tblRegion);
//   d->SetDataFieldColor("Color");

#include "geometry/QMV_Base_Const.h"
#include "platform/ui/DBControls.h"

#include <QFrame>

#include <cstdint>
#include <string>
#include <string_view>

class QToolButton;

class TQMVwwDBFillStyleDisplay : public QFrame, public gv::DBFieldControl {
    Q_OBJECT

public:
    explicit TQMVwwDBFillStyleDisplay(QWidget* parent = nullptr);
    ~TQMVwwDBFillStyleDisplay() override;

    // The colour binding.
    void SetDataSetColor(gv::Dataset* dataSet);
    void SetDataSourceColor(gv::DataSource* source);
    gv::Dataset* DataSetColor() const { return fDataLinkColor.dataSet(); }
    void SetDataFieldColor(std::string_view fieldName);
    const std::string& DataFieldColor() const { return fColorFieldName; }
    // The bound colour field; null when unbound, closed or missing.
    gv::Field* ColorField() const;

    // 0 while unbound, closed or null; else the field's value.
    std::int32_t FillPattern() const;
    // Writes into the current record (Edit state as needed, never posted);
    // ignored while unbound or closed, and when the value is already there.
    // A record that cannot be written is left alone with a message.
    void SetFillPattern(std::int32_t value);
    // 255 (red) when the colour field is unbound or null.
    TColor LineColor() const;

    bool ShowButton() const { return fShowButton; }
    void SetShowButton(bool value);
    QToolButton* Button() const { return fButton; }
    // The "Select Fill Pattern" picker on the swatch's colour and pattern;
    // OK stores the chosen pattern.
    void RunPicker(const QString& iniFile, const QString& helpFile);
    // Where the swatch is painted, in widget pixels.
    QRect SwatchRect() const;

signals:
    void OnCustomDlg(QObject* sender);

protected:
    void showField() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LayoutButton();
    void AskForPicker();
    void RefuseChange();

    gv::DatasetLink fDataLinkColor;
    std::string fColorFieldName;
    QToolButton* fButton = nullptr;
    bool fShowButton = true;
};

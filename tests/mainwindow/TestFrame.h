#pragma once

// The main window frame over a device that does nothing, for the frame's tests.

#include "mainwindow/frmEarth_Base.h"

#include "dialogframework/QMV_RadioGroup.h"

#include "document/ProjectFile.h"

#include <QComboBox>
#include <QtTest>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

// A window for a device that does nothing; it records what the frame asks.
class TestFrame : public TfrmEarthBase {
public:
    int firstPointCalls = 0;
    bool lastFirstPoint = false;

    void AllocatePlanBitmap() override { fBitMapAllocated = true; }
    bool GetCopyAreaActive() override { return false; }
    bool GetTabletOpen() override { return false; }
    void CloseTabletHook() override {}
    TQMVRealPoint TabletToDrawing(const TQMVRealPoint& p) override { return p; }
    void SetDefaultPen() override {}
    std::int32_t GetProjectResolution() override { return 1000; }
    TColor GetPlanGridColor() override { return 0; }
    void StorePenInRecord() override {}
    void UpdateWindowCaption() override {}
    void ClipOutsidePoint(const TQMVRealPoint&) override {}
    int invalidateCalls = 0;
    void InvalidatePlan() override { ++invalidateCalls; }
    void OpenTabletHook() override {}
    void RedrawPlan() override {}
    void ReopenTabletHook() override {}
    void ResumeDigitizing() override {}
    void BindDrawEvents() override {}
    void SetFirstPointHook(bool first) override
    {
        ++firstPointCalls;
        lastFirstPoint = first;
    }
    void SetPenFromRecord() override {}
    void EndSetElevation() override {}
    void ResetZoomMode() override {}
    int defineTrenchCalls = 0;
    bool DefineTrenchHook(bool) override
    {
        ++defineTrenchCalls;
        return true;
    }

    void setGridCalculated(bool v) { fGridCalculated = v; }
    // Offers every task page, as a drawn and calculated project would.
    void offerEveryPage()
    {
        for (int page = tpTakeoff; page < tpCount; ++page)
            rgTask()->setButtonEnabled(page, true);
    }
    std::int32_t view2Index() const { return fView2Index; }
    void setView2Index(std::int32_t v) { fView2Index = v; }
    bool busy() const { return fBtnBusy; }
    template <class F>
    bool runGuarded(F&& f)
    {
        return RunGuarded(std::forward<F>(f));
    }
};

// The current record's fields as text, in field order.
inline std::vector<std::string> recordText(const gv::Dataset& table)
{
    std::vector<std::string> values;
    for (int i = 0; i < table.fieldCount(); ++i)
        values.push_back(table.field(i).asString());
    return values;
}

// A project of tests/data/calc.
inline QString fixture(const char* name)
{
    return QFINDTESTDATA(QStringLiteral("data/calc/") + QLatin1String(name));
}

// Reads a project into the window's document as Open does.
inline void openProject(TfrmEarthBase& w, const QString& path)
{
    w.dmDirt->Initialize();
    w.dmDirt->SetFileName(path.toStdString());
    TProjectFile file(*w.dmDirt);
    QVERIFY(file.OpenFile(false));
}

// Item k of a style picker shows picture offset + k of the frame's list,
// for each of its count items.
inline bool ShowsStylePictures(const QComboBox* combo, const TQMVImageList& images, int offset, int count)
{
    if (!combo || combo->count() != count)
        return false;
    for (int k = 0; k < count; ++k) {
        const QPixmap want = images.value(offset + k);
        if (want.isNull() || combo->itemIcon(k).pixmap(want.size()).toImage() != want.toImage())
            return false;
    }
    return true;
}

// With GRAVELON_SCREENSHOT_DIR set (scripts/takeoff-screenshots.sh, scripts/pages-screenshots.sh), the
// window as the test leaves it, for looking at by eye.
inline void shot(TfrmEarthBase& w, TTaskPage page, const QString& name)
{
    const QString dir = qEnvironmentVariable("GRAVELON_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    w.rgTask()->SetItemIndex(page);
    w.resize(1100, 700);
    w.show();
    QTest::qWait(50);
    w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Writes a project built in code (a fixture with a public doc) to path,
// for a test that opens it as the user does.
template <class Fixture>
inline void saveFixture(const QString& path)
{
    Fixture p;
    p.doc.SetFileName(path.toStdString());
    TProjectFile file(p.doc);
    QVERIFY(file.SaveFile());
}

// Every record of a table, whichever side the take-off shows.
inline std::size_t allRecords(gv::Dataset& t)
{
    const bool filtered = t.filtered();
    t.setFiltered(false);
    const std::size_t n = t.recordCount();
    t.setFiltered(filtered);
    return n;
}

// A contour across the project, existing or proposed, in a colour.
inline void addContour(TdmDirt_Base& doc, bool proposed, TColor color = 0, double elevation = 99.0)
{
    TQMVMemTableContour& t = doc.tblContour;
    const bool filtered = t.filtered();
    t.setFiltered(false);
    TdmDirt_Base::NumberingSuspension numbering(doc);
    const std::int32_t no = ++doc.Counter(TdmDirt_Base::ctContour);
    t.append();
    t.IndexField->setAsInteger(no);
    t.ProposedField->setAsBoolean(proposed);
    t.ElevationField->setAsFloat(elevation);
    t.ColorField->setAsInteger(color);
    t.fieldByName("LastPoint").setAsInteger(2);
    t.post();
    QVERIFY(t.GoToObject(no));
    TQMVwwMemTableXY& xy = *t.TableXY();
    for (const auto& [n, x, y] : {std::tuple{1, 10.0, 100.0}, {2, 190.0, 120.0}}) {
        xy.append();
        xy.PointNoField->setAsInteger(n);
        xy.FldX->setAsFloat(x);
        xy.FldY->setAsFloat(y);
        xy.post();
    }
    t.setFiltered(filtered);
}

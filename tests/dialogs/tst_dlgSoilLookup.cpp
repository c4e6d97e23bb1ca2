/*
 * Checks the soil type lookup against a project with real material records. The dialog borrows the
 * project's data source and asks its owner, through OnSetupMaterialDisplay, to set up the columns,
 * so both are assigned before Execute. A lambda given to whenShown then acts as the user while
 * Execute blocks.
 */
#include "dialogs/dlgSoilLookup.h"

#include "dialogs/DialogProject.h"
#include "dialogs/DialogTest.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/UiServices.h"

#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

class TestDlgSoilLookup : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void okGivesTheChosenTypeAndCancelNothing_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void okGivesTheChosenTypeAndCancelNothing()
    {
        QFETCH(bool, ok);
        DialogProject p;
        gv::setUserInterface(&p.ui);
        p.AddMaterial("Clay");
        const std::int32_t sand = p.AddMaterial("Sand");
        p.AddMaterial("Gravel");
        // Adding materials changes the document, so the flag is cleared here to let the last check
        // speak for the lookup alone.
        p.doc.ResetChanged();
        TSoilLookupDlg d;
        UseTestSettings(d, dir_, QStringLiteral("Soil Type Lookup"));
        d.SoilTypeDatasource = &p.doc.dsMaterial;
        // A marker that is no result of the lookup: Cancel has to leave it in place, while OK
        // replaces it with the key of Sand.
        d.SoilType_ID = -7;
        bool lookupView = false;
        d.OnSetupMaterialDisplay = [&](bool isLookup) {
            lookupView = isLookup;
            p.doc.SetupMaterialDisplay(isLookup);
        };
        whenShown<Tdlg_SoilLookup>([ok](Tdlg_SoilLookup* f) {
            gv::DBGrid* grid = f->Grid();
            QVERIFY(grid->isReadOnly());
            QVERIFY(grid->dataModel()->columnOf("Description") >= 0);
            QVERIFY(grid->dataModel()->columnOf("Material_Id") < 0); // the key is not shown
            // Moves the data set's current record, which is what OK reads the key from. Sand is
            // neither the first added nor the first by name, so an unmoved cursor would give
            // another key.
            QVERIFY(grid->dataSet()->locate("Description", {gv::Value("Sand")}));
            DialogShot(f, QStringLiteral("soillookup"));
            QTest::mouseClick(ok ? f->btnOK : f->btnCancel, Qt::LeftButton);
        });
        QCOMPARE(d.Execute(), ok);
        QVERIFY(lookupView);
        QCOMPARE(d.SoilType_ID, ok ? sand : -7);
        QVERIFY(!p.doc.Changed());
        gv::setUserInterface(nullptr);
    }

    // Until the user sets the grid's width, every column shows whole.
    void columnsShowWholeAtFirst()
    {
        DialogProject p;
        p.AddMaterial("Weathered sandstone");
        // A directory of its own, since dir_ may hold a grid layout stored by the other test.
        QTemporaryDir fresh;
        TSoilLookupDlg d;
        UseTestSettings(d, fresh, QStringLiteral("Soil Type Lookup"));
        d.SoilTypeDatasource = &p.doc.dsMaterial;
        d.OnSetupMaterialDisplay = [&](bool isLookup) { p.doc.SetupMaterialDisplay(isLookup); };
        bool whole = false;
        whenShown<Tdlg_SoilLookup>([&](Tdlg_SoilLookup* f) {
            // Runs the event loop briefly so that the grid is laid out before its scroll bar is
            // looked at.
            QTest::qWait(50);
            whole = !f->Grid()->horizontalScrollBar()->isVisible();
            f->reject();
        });
        d.Execute();
        QVERIFY(whole);
    }
};

QTEST_MAIN(TestDlgSoilLookup)
#include "tst_dlgSoilLookup.moc"

/*
 * Drives the boring log form both directly and through TBoringSetupDlg, in its two modes: setup,
 * which edits defaults and soil types, and entry, which edits one boring and its log. In setup the
 * values go from the document's header into the component, through the form, and back by
 * ApplyHeader, so cancelling leaves them alone. In entry the controls work on the document's
 * tables, and saved rows stay whatever button closes the form. A test that calls Execute queues
 * its actions with whenShown beforehand, since Execute waits for the form.
 */
#include "dialogs/dlgBoringSetup.h"

#include "dialogs/DialogProject.h"
#include "dialogs/DialogTest.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/WhenModal.h"

#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

class TestDlgBoringSetup : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Connects the component to p's tables, which p must therefore outlive. ReadHeader takes the
    // header as it is now, so a test that wants other starting values sets them before calling
    // this.
    void setUp(TBoringSetupDlg& d, DialogProject& p)
    {
        UseTestSettings(d, dir_, QStringLiteral("Boring Log Setup"));
        d.BoringDatasource = &p.doc.dsBorings;
        d.BoringLogDatasource = &p.doc.dsBoringLogs;
        d.SoilTypeDatasource = &p.doc.dsMaterial;
        d.OnSetupMaterialDisplay = [&p](bool isLookup) { p.doc.SetupMaterialDisplay(isLookup); };
        d.ReadHeader(*p.doc.HeaderInfo());
    }
    static void type(QLineEdit* e, const QString& text)
    {
        // Without the selection the keys would be added to the old text instead of replacing it.
        e->selectAll();
        QTest::keyClicks(e, text);
    }

private slots:
    void factorTextsFallBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("result");
        QTest::newRow("expansion abc") << "abc" << "1.31" << "1.31";
        QTest::newRow("topsoil empty") << "" << "1.00" << "1.00";
        // The blanks around a valid number are dropped and the fallback is not used.
        QTest::newRow("a number stays") << " 1.25 " << "1.00" << "1.25";
    }
    void factorTextsFallBack()
    {
        QFETCH(QString, text);
        QFETCH(QString, fallback);
        // Compares with this row's "result" column.
        QTEST(Tdlg_BoringSetup::FactorText(text, fallback), "result");
    }

    // The soil types' colour shows as a patch of it, not as a number, and
    // is chosen in the colour picker.
    void soilColourShowsAsItsColourAndIsPicked()
    {
        DialogProject p;
        // Colours hold red in the lowest byte, so 0x0000FF is the pure red checked below.
        p.AddMaterial("Red clay", false, 0x0000FF);
        Tdlg_BoringSetup f;
        f.SetSoilTypeDataSource(&p.doc.dsMaterial);
        f.SetPage(1);
        f.resize(900, 400);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        gv::DBGrid* grid = f.SoilGrid();
        gv::DataSetModel* model = grid->dataModel();
        // The column is found by its field's name, since its place in the grid is not fixed here;
        // -1 means not found.
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->field(c) && model->field(c)->fieldName() == "Color")
                column = c;
        QVERIFY(column >= 0);
        const QModelIndex cell = model->index(0, column);
        // Scrolling comes before visualRect, whose result depends on the scroll position. The
        // rectangle is in viewport coordinates, so the picture and the clicks use the viewport
        // too.
        grid->scrollTo(cell);
        const QRect r = grid->visualRect(cell);
        const QImage shown = grid->viewport()->grab().toImage();
        QCOMPARE(shown.pixelColor(r.center()), QColor(Qt::red));

        // A double click on it opens the colour picker; the colour chosen
        // is the soil type's.
        bool picked = false;
        whenModal<QColorDialog>([&](QColorDialog* c) {
            picked = true;
            // Red 0, green 128 and blue 255 are stored as 0xFF, 0x80, 0x00 from the top byte down,
            // which gives 0xFF8000.
            c->setCurrentColor(QColor(0, 128, 255));
            c->accept();
        });
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        // Keeps the event loop running until the picker has been seen or the wait times out.
        QTRY_VERIFY(picked);
        QCOMPARE(p.doc.tblMaterial.fieldByName("Color").asInteger(), 0xFF8000); // blue, green, red
        // Browse state shows that the new colour is already posted, not waiting in an open edit.
        QCOMPARE(p.doc.tblMaterial.state(), gv::DatasetState::Browse);
        // No number editor left open in the cell writes the old colour back.
        f.btnOK->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(p.doc.tblMaterial.fieldByName("Color").asInteger(), 0xFF8000);
    }

    void setupOffersTwoPages()
    {
        Tdlg_BoringSetup f;
        f.SetLogEntry(false);
        QCOMPARE(f.PageCount(), 2);
        QVERIFY(f.PageButton(2)->isHidden());
        // Pages count from 0, so page 2 is the log entry page. Asking for it in setup mode changes
        // nothing and the form stays on page 0.
        f.SetPage(2);
        QCOMPARE(f.Page(), 0);
    }

    void okAppliesExactlyWhatWasEdited()
    {
        DialogProject p;
        // The pointer refers to a member of p, so it is set back to null before p goes out of
        // scope.
        gv::setUserInterface(&p.ui);
        THeaderInfo& h = *p.doc.HeaderInfo();
        h.BoringDefaultSwell = 1.305; // shown as 1.31: an untouched text keeps it
        h.BoringTopsoilSwell = 1.0;
        h.TopsoilStrip = false;
        h.DefaultUseAsFill = true;
        // Left alone by the form's actions, to show that OK does not disturb it.
        h.BoringSurfaceElevationType = 0;
        TBoringSetupDlg d;
        setUp(d, p);
        int defaultChanges = 0;
        d.OnDefaultChange = [&] { ++defaultChanges; };
        whenShown<Tdlg_BoringSetup>([](Tdlg_BoringSetup* f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Boring Log Setup"));
            DialogShot(f, QStringLiteral("boringsetup"));
            type(f->TopsoilSwellEdit(), QStringLiteral("1.25"));
            // One click turns the box from false to true; the radio button below turns the use as
            // fill from true to false.
            f->findChild<QCheckBox*>(QStringLiteral("cbTopsoilStrip"))->click();
            f->findChild<QRadioButton*>(QStringLiteral("rbUseNo"))->click();
            f->PageButton(1)->click();
            // columnOf gives a negative number for a column the grid does not have.
            QVERIFY(f->SoilGrid()->dataModel()->columnOf("Material_Id") < 0);
            DialogShot(f, QStringLiteral("boringsetup-soil"));
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        QVERIFY(d.Execute());
        QVERIFY(defaultChanges >= 2); // the page change and OK
        QVERIFY(d.ApplyHeader(h));
        QCOMPARE(h.BoringTopsoilSwell, 1.25);
        QVERIFY(h.TopsoilStrip);
        QVERIFY(!h.DefaultUseAsFill);
        // Writing the shown text back would have made this 1.31.
        QCOMPARE(h.BoringDefaultSwell, 1.305);
        QCOMPARE(h.BoringSurfaceElevationType, 0);
        // The return value tells whether the header changed: true for the first call, false once
        // both sides agree.
        QVERIFY(!d.ApplyHeader(h)); // nothing more to change
        gv::setUserInterface(nullptr);
    }

    void badFactorIsRefusedAndCancelCopiesNothing()
    {
        DialogProject p;
        gv::setUserInterface(&p.ui);
        TBoringSetupDlg d;
        setUp(d, p);
        // A copy taken before the form runs, to compare with after the cancel.
        const TBoringDefaults before = d.Values;
        whenShown<Tdlg_BoringSetup>([&p](Tdlg_BoringSetup* f) {
            type(f->DefaultSwellEdit(), QStringLiteral("abc"));
            f->PageButton(1)->click();
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
            QVERIFY(f->isVisible());
            QCOMPARE(f->Page(), 0); // back where the value is to mend
            // One message in all, over the page change and the OK click together.
            QCOMPARE(p.ui.boxes.size(), std::size_t{1});
            // The refused text has given way to the fallback, so "abc" is no longer among the
            // form's values.
            QCOMPARE(f->Defaults().DefaultSwell, QStringLiteral("1.31"));
            // A valid edit made just before Cancel, which must be dropped as well.
            type(f->TopsoilWasteEdit(), QStringLiteral("5"));
            QTest::mouseClick(f->btnCancel, Qt::LeftButton);
        });
        QVERIFY(!d.Execute());
        QCOMPARE(d.Values.DefaultSwell, before.DefaultSwell);
        QCOMPARE(d.Values.TopsoilWaste, before.TopsoilWaste);
        gv::setUserInterface(nullptr);
    }

    void entryEditsTheCurrentBoring()
    {
        DialogProject p;
        gv::setUserInterface(&p.ui);
        p.BuildSampleProject();
        // Building the sample marks changes of its own; clearing them makes DataChanged() below
        // speak for the dialog alone.
        p.doc.ResetChanged();
        TBoringSetupDlg d;
        setUp(d, p);
        d.LogEntry = true;
        p.doc.OnStateChange = [&d](void*) { d.StateChange(); };
        // Stays -1 unless the callback runs, so the later check for 0 or more proves that a
        // material was added.
        std::int32_t added = -1;
        d.OnAddMaterial = [&](const std::string& description, std::int32_t& id) {
            id = added = p.doc.AddMaterial(description);
        };
        whenShown<Tdlg_BoringSetup>([](Tdlg_BoringSetup* f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Boring Log Entry"));
            QCOMPARE(f->Page(), 2);
            QVERIFY(!f->SaveChangesButton()->isEnabled());
            auto* id = f->findChild<gv::DBEdit*>(QStringLiteral("edtBoringId"));
            QCOMPARE(id->text(), QStringLiteral("B-1"));
            // A control receives keyboard focus only in the active window.
            QApplication::setActiveWindow(f);
            id->setFocus();
            type(id, QStringLiteral("B-7"));
            f->findChild<gv::DBEdit*>(QStringLiteral("edtElevation"))->setFocus(); // leaving the edit writes it
            f->StateChange();
            QVERIFY(f->SaveChangesButton()->isEnabled());
            DialogShot(f, QStringLiteral("boringentry"));
            QTest::mouseClick(f->SaveChangesButton(), Qt::LeftButton);
            QVERIFY(!f->SaveChangesButton()->isEnabled());
            // The keys that tie strata to borings and soil types are not offered for editing.
            gv::DataSetModel* log = f->LogGrid()->dataModel();
            for (const char* key : {"Point_No", "Strata_No", "Material_id"})
                QVERIFY2(log->columnOf(key) < 0, key);
            // A soil type the list lacks, typed into the log, is added.
            QVERIFY(log->setData(log->index(log->currentRow(), log->columnOf("Material")), QStringLiteral("Silt"),
                                 Qt::EditRole));
            QVERIFY(log->post());
            QTest::mouseClick(f->btnCancel, Qt::LeftButton);
        });
        // Closed with Cancel, hence false, yet "B-7" and the new soil type remain because both
        // were saved before that.
        QVERIFY(!d.Execute());
        QCOMPARE(p.doc.tblBorings.fieldByName("Boring_id").asString(), std::string("B-7"));
        QVERIFY(p.doc.DataChanged());
        QVERIFY(added >= 0);
        QCOMPARE(p.doc.tblBoringLogs.fieldByName("Material_id").asInteger(), added);
        QCOMPARE(p.doc.tblBoringLogs.fieldByName("Material").asString(), std::string("Silt"));
        gv::setUserInterface(nullptr);
    }

    // A click into the log grid saves the boring's pending edits first.
    void enteringTheLogSavesTheBoring()
    {
        DialogProject p;
        gv::setUserInterface(&p.ui);
        p.BuildSampleProject();
        TBoringSetupDlg d;
        setUp(d, p);
        d.LogEntry = true;
        p.doc.OnStateChange = [&d](void*) { d.StateChange(); };
        whenShown<Tdlg_BoringSetup>([](Tdlg_BoringSetup* f) {
            auto* id = f->findChild<gv::DBEdit*>(QStringLiteral("edtBoringId"));
            QApplication::setActiveWindow(f);
            id->setFocus();
            type(id, QStringLiteral("B-9"));
            f->findChild<gv::DBEdit*>(QStringLiteral("edtElevation"))->setFocus();
            f->StateChange();
            QVERIFY(f->SaveChangesButton()->isEnabled());
            // The click is followed by an explicit focus change, so that the grid gains focus even
            // if the simulated click does not give it.
            QTest::mouseClick(f->LogGrid()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
            f->LogGrid()->setFocus(Qt::MouseFocusReason);
            // Disabled again without a click on the save button: entering the grid did the saving.
            QVERIFY(!f->SaveChangesButton()->isEnabled());
            QTest::mouseClick(f->btnCancel, Qt::LeftButton);
        });
        QVERIFY(!d.Execute());
        QCOMPARE(p.doc.tblBorings.fieldByName("Boring_id").asString(), std::string("B-9"));
        // Browse state means that no edit of the boring is left pending after the cancel.
        QCOMPARE(p.doc.tblBorings.state(), gv::DatasetState::Browse);
        gv::setUserInterface(nullptr);
    }

};

QTEST_MAIN(TestDlgBoringSetup)
#include "tst_dlgBoringSetup.moc"

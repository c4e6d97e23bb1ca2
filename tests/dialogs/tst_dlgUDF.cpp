/*
 * Tests the form that edits the captions and use flags of a project's eight user fields. Data goes
 * from the document into the form by ReadFrom, is edited there, and returns by ApplyTo after OK.
 * The tests look at both the result of that round trip and the document's changed flags.
 */
#include "dialogs/dlgUDF.h"

#include "dialogs/DialogProject.h"
#include "dialogs/DialogTest.h"
#include "platform/ui/UiServices.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestDlgUDF : public QObject {
    Q_OBJECT

    static const QTemporaryDir& dir()
    {
        static QTemporaryDir d;
        return d;
    }

    // Runs the form on the project as the main window does: read, edit, answer, apply.
    static bool run(DialogProject& p, const std::function<void(TdlgUDF*)>& edit, bool ok)
    {
        TdlgUDF form;
        UseTestSettings(form, dir());
        form.ReadFrom(p.doc);
        whenShown<TdlgUDF>([&](TdlgUDF* f) {
            edit(f);
            DialogShot(f, QStringLiteral("udf"));
            QTest::mouseClick(ok ? f->btnOK : f->btnCancel, Qt::LeftButton);
        });
        // The order matters: after Cancel the left side is false and ApplyTo is not called. After
        // OK, the result is whether ApplyTo found something to change.
        return form.exec() == mrOk && form.ApplyTo(p.doc);
    }
    // getFieldInfo fills three variables by reference, and this keeps just the caption.
    static std::string caption(DialogProject& p, int i)
    {
        std::string c, t;
        bool v = false;
        p.doc.getFieldInfo(c, t, v, i);
        return c;
    }
    static bool used(DialogProject& p, int i)
    {
        std::string c, t;
        bool v = false;
        p.doc.getFieldInfo(c, t, v, i);
        return v;
    }

private slots:
    void otherIndexesReadEmptyAndWriteNothing()
    {
        TdlgUDF f;
        // Valid fields are 1 to 8, so these are the neighbours on both sides and a negative index.
        for (int i : {0, 9, -1}) {
            f.setFieldCaption(i, QStringLiteral("x"));
            f.setFieldVisible(i, true);
            QCOMPARE(f.getFieldCaption(i), QString());
            QVERIFY(!f.getFieldVisible(i));
        }
        // Shows that none of the writes above landed in a real field. The captions are empty
        // because ReadFrom was not called.
        for (int i = 1; i <= 8; ++i)
            QCOMPARE(f.getFieldCaption(i), QString());
    }

    void acceptChangesExactlyWhatWasEdited()
    {
        DialogProject p;
        p.doc.setFieldInfo("Client", "Acme", true, 1);
        p.doc.setFieldInfo("Job", "42", false, 4);
        // Clears the marks left by the setup, so HeaderChanged below can come only from the
        // dialog.
        p.doc.ResetChanged();
        // Field 1 is left alone, field 2 gets a caption and a tick, and field 4 changes from
        // unused to used with its caption kept.
        const bool applied = run(p, [](TdlgUDF* f) {
            QCOMPARE(f->getFieldCaption(1), QStringLiteral("Client"));
            QTest::keyClicks(f->CaptionEdit(2), QStringLiteral("Engineer"));
            QTest::mouseClick(f->UseBox(2), Qt::LeftButton);
            QTest::mouseClick(f->UseBox(4), Qt::LeftButton);
        }, true);
        QVERIFY(applied);
        QVERIFY(p.doc.HeaderChanged());
        QCOMPARE(caption(p, 1), std::string("Client"));
        QVERIFY(used(p, 1));
        QCOMPARE(caption(p, 2), std::string("Engineer"));
        QVERIFY(used(p, 2));
        QCOMPARE(caption(p, 4), std::string("Job"));
        QVERIFY(used(p, 4));
        std::string c, text;
        bool v = false;
        p.doc.getFieldInfo(c, text, v, 1);
        QCOMPARE(text, std::string("Acme")); // the field's text is not the dialog's
        QVERIFY(!p.doc.HeaderInfo()->UseCaptionInTitle);
    }

    void cancelAndUneditedOkChangeNothing()
    {
        // Two ways to end without a change: with ok false, " Name" is typed and then cancelled;
        // with ok true, nothing is typed and OK is pressed. The caption stays "Client" in both.
        for (bool ok : {false, true}) {
            DialogProject p;
            p.doc.setFieldInfo("Client", "", true, 1);
            p.doc.ResetChanged();
            const bool applied = run(p, [ok](TdlgUDF* f) {
                if (!ok)
                    QTest::keyClicks(f->CaptionEdit(1), QStringLiteral(" Name"));
            }, ok);
            QVERIFY(!applied);
            QVERIFY(!p.doc.Changed());
            QCOMPARE(caption(p, 1), std::string("Client"));
        }
    }
};

QTEST_MAIN(TestDlgUDF)
#include "tst_dlgUDF.moc"

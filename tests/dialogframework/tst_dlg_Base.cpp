/*
 * Drives a modal dialog wrapper and its form through real clicks and key presses. Execute() blocks
 * while the form is up, so a test first queues a lambda with whenModal; the lambda acts on the
 * form and must close it, and the checks run once Execute() has returned. TTestDlg carries one
 * string into TTestForm and back out, as a real dialog does with its data. The fakes are
 * registered globally during a test and taken out again in cleanup().
 */
#include "dialogframework/dlg_Base.h"

#include "platform/core/Fakes.h"
#include "platform/core/IniFile.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "platform/ui/WhenModal.h"

#include <functional>

namespace {

class TTestForm : public TdlgBase {
public:
    explicit TTestForm(QWidget* parent) : TdlgBase(parent)
    {
        // This name doubles as the INI section when the dialog has none of its own; the "empty:
        // form name" row expects exactly this text.
        setObjectName(QStringLiteral("dlgTest"));
        edit = new QLineEdit(this);
        edit->setGeometry(8, 8, 160, 24);
        // Starting position for a form with nothing stored yet. The position test reads the width
        // 300 back from the file, so a change here must be made there too.
        PosSaver->DefaultLeft = 40;
        PosSaver->DefaultTop = 30;
        PosSaver->DefaultWidth = 300;
        PosSaver->DefaultHeight = 200;
    }
    QLineEdit* edit;
};

class TTestDlg : public TQMVBaseDlg {
public:
    using TQMVBaseDlg::TQMVBaseDlg;
    QString Text;
    // Turns null by itself when the form is destroyed, so a test can ask after Execute() whether
    // the form is gone without touching freed memory.
    QPointer<TTestForm> lastForm;
    bool failInCopyBack = false;

    void InitDialog() override
    {
        TQMVBaseDlg::InitDialog();
        // The cast is unchecked; it holds because Execute() below names TTestForm as the form
        // type.
        auto* f = static_cast<TTestForm*>(dialog());
        f->edit->setText(Text);
        lastForm = f;
    }
    bool Execute() override
    {
        // The lambda is the copy-back step, run after OK only. When it throws, Text has not been
        // assigned yet and keeps its old value.
        return ExecuteForm<TTestForm>([this](TTestForm& f) {
            if (failInCopyBack)
                throw std::runtime_error("copy failed");
            Text = f.edit->text();
        });
    }
};

} // namespace

class TestDlgBase : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        // The directory belongs to the test object, so the same INI path serves every test of the
        // run and is not emptied between them.
        ini = dir.filePath(QStringLiteral("Gravelon.ini"));
    }
    void cleanup()
    {
        // The fakes are locals of the test functions and are already destroyed here. The global
        // pointers must be cleared, also after a failed test, or the next one would reach a dead
        // object.
        gv::setUserInterface(nullptr);
        gv::setHelp(nullptr);
    }

    void executeCopiesResultsOnlyForOk_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("result");
        QTest::newRow("OK button") << "ok" << true;
        QTest::newRow("Cancel button") << "cancel" << false;
        QTest::newRow("Esc") << "esc" << false;
        QTest::newRow("Enter in an edit presses Cancel") << "enter" << false;
        QTest::newRow("close box") << "close" << false;
    }
    void executeCopiesResultsOnlyForOk()
    {
        QFETCH(QString, how);
        QFETCH(bool, result);
        gv::FakeUserInterface ui;
        gv::setUserInterface(&ui);
        // Busy before, Default while shown and Busy after: only a dialog that saves, resets and
        // restores the cursor passes all three.
        ui.setCursor(gv::Cursor::Busy);

        TTestDlg dlg;
        dlg.SetINIFile(ini);
        dlg.Text = QStringLiteral("before");
        gv::Cursor cursorWhileShown = gv::Cursor::Busy;
        QString shownText;
        whenModal<TTestForm>([&](TTestForm* f) {
            cursorWhileShown = ui.cursor();
            shownText = f->edit->text();
            f->edit->setText(QStringLiteral("after"));
            if (how == "ok")
                f->btnOK->click();
            else if (how == "cancel")
                f->btnCancel->click();
            else if (how == "esc")
                QTest::keyClick(f, Qt::Key_Escape);
            else if (how == "enter") {
                f->edit->setFocus();
                QTest::keyClick(f->edit, Qt::Key_Return);
            } else
                f->close();
        });
        QCOMPARE(dlg.Execute(), result);
        QCOMPARE(shownText, QStringLiteral("before"));
        QCOMPARE(dlg.Text, result ? QStringLiteral("after") : QStringLiteral("before"));
        QVERIFY(dlg.lastForm.isNull()); // freed
        QVERIFY(dlg.dialog() == nullptr);
        QCOMPARE(cursorWhileShown, gv::Cursor::Default);
        QCOMPARE(ui.cursor(), gv::Cursor::Busy); // the hourglass is back
    }

    void failureAfterOkStillFreesTheFormAndRestoresTheCursor()
    {
        gv::FakeUserInterface ui;
        gv::setUserInterface(&ui);
        ui.setCursor(gv::Cursor::Busy);
        TTestDlg dlg;
        dlg.SetINIFile(ini);
        dlg.failInCopyBack = true;
        whenModal<TTestForm>([](TTestForm* f) { f->btnOK->click(); });
        // The exception must travel out of Execute() to the caller, with the form and the cursor
        // cleaned up on its way.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, dlg.Execute());
        QVERIFY(dlg.lastForm.isNull());
        QCOMPARE(ui.cursor(), gv::Cursor::Busy);
    }

    void noFormAnswersCancel()
    {
        TQMVBaseDlg plain;
        // A plain TQMVBaseDlg creates no form, so there is nothing to show and the answer is
        // Cancel at once, without a modal loop.
        QCOMPARE(plain.Execute_Int(), int(mrCancel));
        QVERIFY(!plain.Execute());
    }

    void positionGoesToTheNamedSectionOrTheFormName_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("expected");
        QTest::newRow("named") << "Properties Dialog" << "Properties Dialog";
        QTest::newRow("empty: form name") << "" << "dlgTest";
    }
    void positionGoesToTheNamedSectionOrTheFormName()
    {
        QFETCH(QString, section);
        QFETCH(QString, expected);
        TTestDlg dlg; // UseRegistry is true after construction: still the file
        QVERIFY(dlg.GetUseRegistry());
        dlg.SetINIFile(ini);
        dlg.SetINISection(section);
        // A registry key is set as well, to show that the position still lands in the file.
        dlg.SetRegKey(QStringLiteral("Software\\Hollenbrak\\Gravelon"));
        whenModal<TTestForm>([](TTestForm* f) { f->btnCancel->click(); });
        dlg.Execute();
        auto file = gv::IniFile::open(ini.toStdString());
        QVERIFY(file->SectionExists(expected.toStdString()));
        QCOMPARE(file->ReadSection(expected.toStdString()),
                 (std::vector<std::string>{"Top", "Left", "Width", "Height", "WindowState"}));
        QCOMPARE(file->ReadInteger(expected.toStdString(), "Width"), 300);
    }

    void f1OpensTheHelpContext_data()
    {
        QTest::addColumn<QString>("helpFile");
        QTest::addColumn<int>("context");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("context") << "Gravelon.chm" << 1700 << QList<int>{1700};
        // Context 0 still opens the help, with 0 passed on; only the empty help file name in the
        // next row keeps it shut.
        QTest::newRow("contents") << "Gravelon.chm" << 0 << QList<int>{0};
        QTest::newRow("no help file") << "" << 1700 << QList<int>{};
    }
    void f1OpensTheHelpContext()
    {
        QFETCH(QString, helpFile);
        QFETCH(int, context);
        QFETCH(QList<int>, shown);
        gv::FakeHelp help;
        gv::setHelp(&help);
        TTestDlg dlg;
        dlg.SetINIFile(ini);
        dlg.setHelpFile(helpFile);
        dlg.setHelpContext(context);
        whenModal<TTestForm>([](TTestForm* f) {
            f->edit->setFocus();
            // The key goes to the edit, not to the form, so F1 has to work from a focused child
            // widget.
            QTest::keyClick(f->edit, Qt::Key_F1);
            f->btnCancel->click();
        });
        dlg.Execute();
        QCOMPARE(QList<int>(help.shown.begin(), help.shown.end()), shown);
    }

    void fontAndSettingsAreCopiedIn()
    {
        TTestDlg dlg;
        dlg.SetINIFile(ini);
        dlg.SetINISection(QStringLiteral("Scale Dialog"));
        QFont font = QApplication::font();
        font.setPointSize(17);
        dlg.setFont(font);
        // The form is freed before Execute() returns, so its settings are copied into locals while
        // it is still shown.
        int pointSize = 0;
        QString section, file;
        bool useIni = false;
        whenModal<TTestForm>([&](TTestForm* f) {
            pointSize = f->font().pointSize();
            section = f->INISection();
            file = f->INIFile();
            useIni = f->UseINI();
            f->btnCancel->click();
        });
        dlg.Execute();
        QCOMPARE(pointSize, 17);
        QCOMPARE(section, QStringLiteral("Scale Dialog"));
        QCOMPARE(file, ini);
        QVERIFY(!useIni); // the registry flag is copied; it selects nothing
    }

private:
    QTemporaryDir dir;
    QString ini;
};

QTEST_MAIN(TestDlgBase)
#include "tst_dlg_Base.moc"

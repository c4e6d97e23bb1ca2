/*
 * Runs the Qt user interface for real: message boxes, file dialogs, cursors, event pumping and
 * font lookup. A modal call blocks until its dialog closes, so these tests arm whenModal() first;
 * its callback reads the open dialog, then clicks, presses Escape or rejects. The blocked call
 * then returns, and the test checks its answer along with what the callback stored.
 */
#include "platform/ui/QtUserInterface.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QScopeGuard>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTreeView>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "platform/ui/FileDialogColumns.h"
#include "platform/ui/WhenModal.h"

#include <algorithm>
#include <functional>

namespace {

// Counts paint events apart from custom ones, so a test can tell which kind a pump let through.
class Counting : public QWidget {
public:
    int paints = 0;
    int posted = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
    void customEvent(QEvent*) override { ++posted; }
};

} // namespace

class TestQtUserInterface : public QObject {
    Q_OBJECT
private slots:
    void fileFilters_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<QString>("qt");
        // The design's filter alternates names and patterns, split by bars; Qt's puts the patterns
        // in brackets and joins the entries with two semicolons. "*.*" turns into "*", which also
        // matches names without a dot.
        QTest::newRow("project") << "Hollenbrak Earth Data|*.ewd|All Files|*.*"
                                 << "Hollenbrak Earth Data (*.ewd);;All Files (*)";
        QTest::newRow("several patterns") << "Pictures|*.bmp;*.png" << "Pictures (*.bmp *.png)";
        QTest::newRow("empty") << "" << "";
    }
    void fileFilters()
    {
        QFETCH(QString, design);
        QFETCH(QString, qt);
        QCOMPARE(gv::qtFileFilter(design.toStdString()), qt);
    }

    // The Open and Save dialogs show Size, Type and Date whole, beside the name.
    void fileDialogsShowEveryColumn_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }
    void fileDialogsShowEveryColumn()
    {
        QFETCH(bool, save);
        QTemporaryDir dir;
        // A type with a long name: "plain text document".
        QFile f(dir.filePath(QStringLiteral("survey notes.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(771, 'x'));
        f.close();
        // A large font, as on a desktop that asks for one.
        const QFont before = QApplication::font();
        QFont large = before;
        large.setPointSize(14);
        QApplication::setFont(large);
        // A failing check returns early, so a scope guard puts the font back for the tests that
        // follow.
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        gv::QtUserInterface ui;
        // Starts non-empty, so the test fails if the callback does not run.
        QStringList cut{QStringLiteral("not shown")};
        whenModal<QFileDialog>([&](QFileDialog* dlg) {
            cut = cutFileColumns(dlg);
            dlg->reject();
        });
        gv::FileDialogRequest r;
        r.title = "Open";
        r.initialDir = dir.path().toStdString();
        r.filter = "Text|*.txt";
        // The callback rejected the dialog, so either call must come back without a file.
        QVERIFY(!(save ? ui.chooseSaveFile(r) : ui.chooseOpenFile(r)));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(", "))));
    }

    void messageBoxShowsTheRequestAndReturnsTheButton()
    {
        gv::QtUserInterface ui;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButton def = QMessageBox::NoButton;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            def = box->standardButton(box->defaultButton());
            // Clicks Yes although No is the default, which shows that the answer comes from the
            // click.
            box->button(QMessageBox::Yes)->click();
        });
        const auto answer = gv::showMessage(ui, gv::MsgIcon::Question, "Save Changes", "Save changes to current project?",
                                            gv::MsgButton::Yes | gv::MsgButton::No | gv::MsgButton::Cancel,
                                            gv::MsgButton::No);
        QCOMPARE(answer, gv::MsgButton::Yes);
        QCOMPARE(title, QStringLiteral("Save Changes"));
        QCOMPARE(text, QStringLiteral("Save changes to current project?"));
        QCOMPARE(icon, QMessageBox::Question);
        QCOMPARE(def, QMessageBox::No);
    }

    // A box whose choices are no plain yes or no names them by what they
    // do; the button clicked still answers as the standard one it stands for.
    void captionsNameTheChoices()
    {
        gv::QtUserInterface ui;
        QStringList shown;
        QString def;
        // Reads the captions and the default before clicking, as the click ends the box.
        whenModal<QMessageBox>([&](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                shown << b->text();
            def = box->defaultButton()->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("Save &As..."))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        gv::MessageBoxRequest r;
        r.title = "Project Changed";
        r.text = "changed";
        r.buttons = gv::MsgButton::Yes | gv::MsgButton::No | gv::MsgButton::Cancel;
        r.defaultButton = gv::MsgButton::Cancel;
        // Cancel gets no caption here and must keep its usual text.
        r.captions = {{gv::MsgButton::Yes, "&Overwrite"}, {gv::MsgButton::No, "Save &As..."}};
        QCOMPARE(ui.messageBox(r), gv::MsgButton::No);
        // Button order depends on the platform's style, so the texts are sorted before comparing.
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("&Overwrite"), QStringLiteral("Cancel"),
                                     QStringLiteral("Save &As...")}));
        QCOMPARE(def, QStringLiteral("Cancel"));
    }

    void escapeAnswersCancelOrNo_data()
    {
        QTest::addColumn<unsigned>("buttons");
        QTest::addColumn<unsigned>("expected");
        // The flags travel through the table as plain bits and are rebuilt with fromBits().
        QTest::newRow("yes/no/cancel") << (gv::MsgButton::Yes | gv::MsgButton::No | gv::MsgButton::Cancel).bits()
                                       << unsigned(gv::MsgButton::Cancel);
        QTest::newRow("yes/no") << (gv::MsgButton::Yes | gv::MsgButton::No).bits() << unsigned(gv::MsgButton::No);
        QTest::newRow("ok") << gv::MsgButtons(gv::MsgButton::Ok).bits() << unsigned(gv::MsgButton::Ok);
    }
    // Escape answers Cancel where it is offered, No for a plain yes or no, and Ok when that is the
    // sole button.
    void escapeAnswersCancelOrNo()
    {
        QFETCH(unsigned, buttons);
        QFETCH(unsigned, expected);
        gv::QtUserInterface ui;
        whenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        const auto answer =
            gv::showMessage(ui, gv::MsgIcon::Warning, "", "text", gv::MsgButtons::fromBits(buttons));
        QCOMPARE(unsigned(answer), expected);
    }

    void busyCursorComesAndGoes()
    {
        gv::QtUserInterface ui;
        QCOMPARE(ui.cursor(), gv::Cursor::Default);
        {
            gv::CursorGuard busy(ui, gv::Cursor::Busy);
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                // The inner guard asks for the default cursor, which means no override at all, not
                // an arrow laid over the busy one. When it ends, Busy is back; when the outer one
                // ends, the override is gone.
                gv::CursorGuard arrow(ui, gv::Cursor::Default);
                QVERIFY(QApplication::overrideCursor() == nullptr);
            }
            QCOMPARE(ui.cursor(), gv::Cursor::Busy);
        }
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void repaintOnlyPaintsButRunsNothingElse()
    {
        gv::QtUserInterface ui;
        Counting w;
        w.resize(100, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Showing the window leaves events behind; they are handled before the counter is reset,
        // or their paints would be counted too.
        QCoreApplication::processEvents();
        w.paints = 0;
        w.update();
        // Now a repaint and a custom event are both waiting. RepaintOnly must deliver the first
        // and leave the second queued until the pump with All. The queue takes ownership of the
        // event, hence the new.
        QCoreApplication::postEvent(&w, new QEvent(QEvent::User));
        ui.pumpEvents(gv::PumpMode::RepaintOnly);
        QCOMPARE(w.paints, 1);
        QCOMPARE(w.posted, 0);
        ui.pumpEvents(gv::PumpMode::All);
        QCOMPARE(w.posted, 1);
    }

    void missingFontFamilyFallsBackToTheSystemFont()
    {
        // Just the family is replaced: the size of 9 points and the bold flag must survive the
        // fallback.
        gv::FontInfo wanted{"No Such Family Anywhere", 9.0, true};
        const QFont f = gv::toQFont(wanted);
        QCOMPARE(f.family(), QApplication::font().family());
        QCOMPARE(f.pointSizeF(), 9.0);
        QVERIFY(f.bold());
    }
};

QTEST_MAIN(TestQtUserInterface)
#include "tst_QtUserInterface.moc"

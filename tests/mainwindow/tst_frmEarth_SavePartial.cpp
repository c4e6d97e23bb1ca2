// File > Save Partial Project through its real dialogs: the phase file is
// offered a name of its own, and the open project's file is refused.

#include "TestFrame.h"

#include "dialogs/dlgSavePhase.h"
#include "platform/ui/QtUserInterface.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/WhenModal.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray digestOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Types a name into the file dialog's name box and presses Enter there.
void enterName(QFileDialog* d, const QString& name)
{
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

void press(QMessageBox* box, QMessageBox::StandardButton which)
{
    QAbstractButton* b = box->button(which);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class TestFrmEarthSavePartial : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        InstallSavePhaseDialog(ui);
        gv::setUserInterface(&ui);
    }
    void cleanup() { gv::setUserInterface(nullptr); }

    void theProjectsOwnFileIsRefusedAndAnotherNameOffered()
    {
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("work.ewd"));
        QVERIFY(QFile::copy(fixture("topsoil_trench.ewd"), project));
        const QByteArray before = digestOf(project);
        TestFrame w;
        openProject(w, project);

        QString offered, refusal;
        int asked = 0;
        whenModal<Tdlg_SavePhase>([&](Tdlg_SavePhase* f) {
            // The file dialog follows: first the project's own name, with
            // Yes to the question whether to replace it.
            whenModal<QFileDialog>([&](QFileDialog* d) {
                ++asked;
                offered = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
                whenModal<QMessageBox>([&](QMessageBox* replace) {
                    // Then the program's word, and the file dialog again.
                    whenModal<QMessageBox>([&](QMessageBox* box) {
                        refusal = box->text();
                        whenModal<QFileDialog>([&](QFileDialog* again) {
                            ++asked;
                            enterName(again, QStringLiteral("phase2.ewd"));
                        });
                        press(box, QMessageBox::Ok);
                    });
                    press(replace, QMessageBox::Yes);
                });
                enterName(d, QStringLiteral("work.ewd"));
            });
            f->btnOK->click();
        });
        w.Menus().actProjSavePartial->trigger();

        QCOMPARE(offered, QStringLiteral("work-phase.ewd"));
        QCOMPARE(asked, 2);
        QVERIFY2(refusal.contains(QStringLiteral("cannot replace the open project, work.ewd")), qPrintable(refusal));
        QCOMPARE(digestOf(project), before);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("work.~ews"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("phase2.ewd"))));
        QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), project);
    }

private:
    gv::QtUserInterface ui;
};

QTEST_MAIN(TestFrmEarthSavePartial)
#include "tst_frmEarth_SavePartial.moc"

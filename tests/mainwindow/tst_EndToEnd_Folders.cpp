// Where the program's file dialogs start and what they offer: the folder of
// the last project, opened or saved, this run and the next; a report's name
// beside its project.

#include "EndToEndFixture.h"

#include "platform/ui/QtUserInterface.h"

#include <QFileDialog>

using namespace endtoend;

namespace {

// What a file dialog showed as it opened.
struct Shown {
    QString folder;
    QString name;
    bool seen = false;
};

Shown shownBy(QFileDialog* d)
{
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return {QFileInfo(d->directory().absolutePath()).canonicalFilePath(), edit ? edit->text() : QString(), true};
}

// The next file dialog is noted, then handled by `then`.
std::shared_ptr<Shown> noteNext(std::function<void(QFileDialog*)> then)
{
    auto shown = std::make_shared<Shown>();
    whenModal<QFileDialog>([shown, then](QFileDialog* d) {
        *shown = shownBy(d);
        then(d);
    });
    return shown;
}

// Enter in the name box: the name shown is taken.
void enter(QFileDialog* d) { QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return); }

// The next file dialog answered with `name` (an empty name cancels it).
std::shared_ptr<Shown> answerNext(const QString& name)
{
    return noteNext([name](QFileDialog* d) {
        if (name.isEmpty()) {
            d->reject();
            return;
        }
        // Set whole: typed, the folder's completions would take the Enter.
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
        enter(d);
    });
}

QString canonical(const QString& folder) { return QFileInfo(folder).canonicalFilePath(); }

} // namespace

class tst_EndToEnd_Folders : public EndToEndFixture {
    Q_OBJECT

    gv::QtUserInterface real;

    // The File menu's command through the real file dialog: what it showed.
    Shown fileCommand(TfrmEarthBase& w, QAction* command, const QString& answer = {})
    {
        const std::shared_ptr<Shown> shown = answerNext(answer);
        run(w, command);
        [&] { QVERIFY2(shown->seen, qPrintable(command->text())); }();
        return *shown;
    }

private slots:
    void init() { answerByFake(); }
    void cleanup() { gv::setUserInterface(nullptr); }

    // Open, Save As and a fresh project's Save As start in the folder of the
    // project last opened or saved, and so does the next run's Open.
    void projectDialogsStartWhereTheLastProjectIs()
    {
        OwnHome home; // closing writes where the next run starts
        QVERIFY(gv::prepareSettingsFile().ok);
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("first")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("second")));
        const QString first = dir.filePath(QStringLiteral("first"));
        const QString second = dir.filePath(QStringLiteral("second"));
        const QString site = first + QStringLiteral("/site.ewd");
        QVERIFY(QFile::copy(copyOf(QStringLiteral("level_fill.ewd")), site));
        QFile::setPermissions(site, QFile::ReadOwner | QFile::WriteOwner);
        // The document asks through the interface of the window's start.
        gv::setUserInterface(&real);
        {
            TfrmEarthMain w;
            started(w);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            fileCommand(w, w.Menus().actProjOpen, site);
            QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), site);

            const Shown open = fileCommand(w, w.Menus().actProjOpen);
            QCOMPARE(open.folder, canonical(first));
            const Shown saveAs =
                fileCommand(w, w.Menus().actProjSaveAs, second + QStringLiteral("/moved.ewd"));
            QCOMPARE(saveAs.folder, canonical(first));
            QCOMPARE(saveAs.name, QStringLiteral("site.ewd"));
            QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), second + QStringLiteral("/moved.ewd"));

            QCOMPARE(fileCommand(w, w.Menus().actProjOpen).folder, canonical(second));
            run(w, w.Menus().actProjNew);
            QVERIFY(w.dmDirt->FileName().empty());
            const Shown fresh = fileCommand(w, w.Menus().actProjSaveAs);
            QCOMPARE(fresh.folder, canonical(second));
            QCOMPARE(fresh.name, QString());
            QVERIFY(w.close());
        }
        TfrmEarthMain next;
        started(next);
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        QCOMPARE(fileCommand(next, next.Menus().actProjOpen).folder, canonical(second));
    }

    // A report's Save offers the project's name and the report's, in the
    // project's folder; the chosen type gives the suffix.
    void reportSaveOffersANameBesideTheProject()
    {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("jobs")));
        const QString site = dir.filePath(QStringLiteral("jobs/Riverside.ewd"));
        QVERIFY(QFile::copy(copyOf(QStringLiteral("topsoil_trench.ewd")), site));
        QFile::setPermissions(site, QFile::ReadOwner | QFile::WriteOwner);
        TfrmEarthMain w;
        shownOn(w, site);
        run(w, w.Menus().actProjCalculate);
        QVERIFY(w.GetCalculated());
        std::shared_ptr<Shown> offered;
        QString title;
        WhenShown<gv::report::ReportPreview> save([&](gv::report::ReportPreview* p) {
            title = p->windowTitle();
            for (QAction* a : p->findChildren<QAction*>())
                if (a->text() == QLatin1String("Save...")) {
                    offered = noteNext(enter);
                    a->trigger();
                }
        });
        emit w.Menus().mnuReports->aboutToShow();
        QVERIFY(w.Menus().commands->execute(w.Menus().mnuRptCutFill));
        QVERIFY(save.acted);
        QVERIFY(offered && offered->seen);
        const Shown& shown = *offered;
        QCOMPARE(shown.folder, canonical(dir.filePath(QStringLiteral("jobs"))));
        QCOMPARE(shown.name, QStringLiteral("Riverside ") + title);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("jobs/Riverside ") + title + QStringLiteral(".pdf"))));
        QVERIFY(ui.exceptions.empty());
    }
};

QTEST_MAIN(tst_EndToEnd_Folders)
#include "tst_EndToEnd_Folders.moc"

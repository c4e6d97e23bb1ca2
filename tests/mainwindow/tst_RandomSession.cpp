// The random session's check of the projects it leaves behind.

#include "RandomSession.h"

#include "document/CalcRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class tst_RandomSession : public QObject {
    Q_OBJECT

private slots:
    void damagedProjectsAreThoseNeitherReadableNorOriginal()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.ewd"));
        QVERIFY(QFile::copy(QStringLiteral(GRAVELON_CALC_DATA "/level_fill.ewd"), good));
        QFile src(good);
        QVERIFY(src.open(QIODevice::ReadOnly));
        const QByteArray whole = src.readAll();
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                qFatal("cannot write %s", qPrintable(f.fileName()));
            return f.fileName();
        };
        const QString kept = write(QStringLiteral("kept.ewd"), whole.left(whole.size() / 3));
        const QString cut = write(QStringLiteral("cut.EWD"), whole.left(whole.size() / 2));
        write(QStringLiteral("report.pdf"), "not a project");
        QDir().mkpath(dir.filePath(QStringLiteral("sub")));
        const QString empty = write(QStringLiteral("sub/empty.ewd"), QByteArray());

        // The damaged file that was there from the start passes; the one
        // made damaged does not, nor does one changed from its original.
        QHash<QString, QByteArray> originals{{kept, whole.left(whole.size() / 3)}, {empty, "x"}};
        QStringList damaged = damagedProjects(dir.path(), originals);
        damaged.sort();
        QCOMPARE(damaged.size(), 2);
        QVERIFY(damaged[0].startsWith(cut + QStringLiteral(": ")));
        QVERIFY(damaged[1].startsWith(empty + QStringLiteral(": ")));
    }

    // The damaged projects the session hands the program are refused by the
    // reader, at once and with a message; none of them is kept as a project.
    void hostileProjectsAreRefusedByTheReader()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.ewd"));
        QVERIFY(QFile::copy(QStringLiteral(GRAVELON_CALC_DATA "/placed_fill.ewd"), good));
        const QStringList hostile = writeHostileProjects(dir.path(), good);
        QCOMPARE(hostile.size(), 8);
        for (const QString& path : hostile) {
            QVERIFY(isHostileProject(path));
            const QString name = QFileInfo(path).fileName();
            if (name.contains(QLatin1String("limit")) || name.contains(QLatin1String("bom")))
                continue; // readable as files; what they hold is the calculation's to refuse
            bool refused = false;
            try {
                headless::Calculator reader;
                reader.Open(path.toStdString());
            } catch (const std::exception& e) {
                refused = std::string(e.what()).size() > 0;
            }
            QVERIFY2(refused, qPrintable(name));
        }
    }

    // After a kill, each project the session started with is at its name,
    // its original or whole; one missing or torn is named.
    void theCheckAfterAKillNamesMissingAndTornProjects()
    {
        QTemporaryDir root;
        const QString projects = root.filePath(QStringLiteral("projects"));
        QVERIFY(QDir().mkpath(projects));
        QHash<QString, QByteArray> originals;
        for (const char* name : {"level_fill.ewd", "placed_fill.ewd", "placed_trench.ewd"}) {
            const QString to = projects + QLatin1Char('/') + QLatin1String(name);
            QVERIFY(QFile::copy(QStringLiteral(GRAVELON_CALC_DATA "/") + QLatin1String(name), to));
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
            QFile f(to);
            QVERIFY(f.open(QIODevice::ReadOnly));
            originals.insert(to, f.readAll());
        }
        writeOriginalsList(root.path(), originals);
        QVERIFY(checkAfterKill(root.path()).isEmpty());

        QVERIFY(QFile::remove(projects + QStringLiteral("/level_fill.ewd")));
        {
            QFile torn(projects + QStringLiteral("/placed_fill.ewd"));
            QVERIFY(torn.open(QIODevice::WriteOnly | QIODevice::Truncate));
            torn.write(originals.value(torn.fileName()).left(300));
        }
        QStringList wrong = checkAfterKill(root.path());
        wrong.sort();
        QCOMPARE(wrong.size(), 2);
        QVERIFY(wrong[0].startsWith(projects + QStringLiteral("/level_fill.ewd: no file")));
        QVERIFY(wrong[1].startsWith(projects + QStringLiteral("/placed_fill.ewd: ")));
    }
};

QTEST_MAIN(tst_RandomSession)
#include "tst_RandomSession.moc"

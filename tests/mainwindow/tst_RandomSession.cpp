// The random session's check of the projects it leaves behind.

#include "RandomSession.h"

#include <QDir>
#include <QFile>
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
};

QTEST_MAIN(tst_RandomSession)
#include "tst_RandomSession.moc"

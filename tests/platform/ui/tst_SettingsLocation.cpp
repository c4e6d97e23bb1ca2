/*
 * Checks where the settings file is placed and how it is first created. Two temporary folders,
 * renewed before each test, stand for the user's home and the program folder; a seed file in the
 * latter is what a new settings file starts from. Message boxes go to a fake user interface, so
 * the tests can count them.
 */
#include "platform/ui/SettingsLocation.h"

#include "platform/core/Fakes.h"
#include "platform/core/IniFile.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A failed QVERIFY leaves just this helper: the test is marked failed, but its caller runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing file and an empty one both give an empty array, so a test for emptiness has to check
// existence too.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSettingsLocation : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        program = std::make_unique<QTemporaryDir>();
        // Qt on Unix finds the documents folder through these variables, so both must point into
        // the temporary home.
        qputenv("HOME", home->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home->path() + "/.config").toUtf8());
        gv::setUserInterface(&ui);
        gv::resetSettingsProblemReport();
        ui.boxes.clear();
    }
    void cleanup() { gv::setUserInterface(nullptr); }

    void pathIsUnderTheDocumentsFolder()
    {
        QCOMPARE(gv::settingsFilePath(), home->path() + "/Documents/Hollenbrak/Gravelon/Gravelon.ini");
    }

    void seededFromTheProgramFolder()
    {
        // The CRLF ends and the comment line would show a seed that was parsed and rewritten
        // instead of copied.
        const QByteArray seed("[Main Form]\r\nTheme=Windows\r\n; shipped defaults\r\n");
        writeFile(program->filePath("Gravelon.ini"), seed);
        const auto s = gv::prepareSettingsFile(program->path());
        QVERIFY(s.ok);
        QCOMPARE(readAll(s.path), seed); // byte for byte
        QVERIFY(ui.boxes.empty());

        // An existing file is never replaced by the seed.
        writeFile(s.path, "[Main Form]\r\nTheme=Fusion\r\n");
        QVERIFY(gv::prepareSettingsFile(program->path()).ok);
        QCOMPARE(readAll(s.path), QByteArray("[Main Form]\r\nTheme=Fusion\r\n"));
    }

    void emptyFileWithoutASeed()
    {
        const auto s = gv::prepareSettingsFile(program->path());
        QVERIFY(s.ok);
        QVERIFY(QFile::exists(s.path));
        QCOMPARE(readAll(s.path), QByteArray());
    }

    void unwritableDocumentsFolderIsReportedOnce()
    {
        // A plain file in the folder's place stops any folder from being made below it.
        writeFile(home->path() + "/Documents", "not a folder");
        const auto s = gv::prepareSettingsFile(program->path());
        QVERIFY(!s.ok);
        QVERIFY(!s.problem.isEmpty());
        QCOMPARE(s.path, gv::settingsFilePath());
        QCOMPARE(ui.boxes.size(), size_t(1));
        QCOMPARE(ui.boxes[0].icon, gv::MsgIcon::Warning);
        gv::prepareSettingsFile(program->path());
        QCOMPARE(ui.boxes.size(), size_t(1)); // once only
    }

private:
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QTemporaryDir> program;
    gv::FakeUserInterface ui;
};

QTEST_MAIN(TestSettingsLocation)
#include "tst_SettingsLocation.moc"

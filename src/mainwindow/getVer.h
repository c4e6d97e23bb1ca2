#pragma once

// Version information of a program file. Linux executables carry no version
// resource: the program knows its own version from the build, and any other
// file has none (its texts stay as they were).

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

class eGetVerException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TQMVGetVersionInfo : public QObject {
    Q_OBJECT
public:
    explicit TQMVGetVersionInfo(QObject* owner = nullptr);

    QString FileName;
    // Asked for the revision text of a file when set.
    std::function<void(const QString& fileName, QString& revision, TQMVGetVersionInfo* sender)> OnGetRevisionNumber;

    QString FileVerNum() const { return fFileVerNum; }
    QString ProdVerNum() const { return fProdVerNum; }
    QString RevisionNumber() const;
    void SetRevisionNumber(const QString& v) { fRevisionNumber = v; }

    // Fills FileVerNum and ProdVerNum from FileName; eGetVerException when
    // no file is there.
    void Execute();

    // The build's version: product "major.minor.patch", file "major.minor.patch.0".
    static QString BuildProductVersion();
    static QString BuildFileVersion();

private:
    QString fFileVerNum;
    QString fProdVerNum;
    QString fRevisionNumber;
};

// Up to four fields of a version text ("1.2.3.4" or "2,0,1,7") packed into
// one number, eight bits a field, the first most significant; a field that
// is empty or not a number counts 0. std::overflow_error when the result
// does not fit 32 bits.
std::uint32_t StringToVersion(const QString& text);

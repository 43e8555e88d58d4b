#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary program folder made the working directory for the fixture's lifetime:
// data/data.mdb created from data/schema.sql and an empty DownLoad/.
class ProgramFolder {
public:
    struct Options {
        bool withDatabase = true;
        bool withDownLoad = true;
    };
    ProgramFolder();
    explicit ProgramFolder(Options options);
    ~ProgramFolder();

    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }
    QString databasePath() const { return file(QStringLiteral("data/data.mdb")); }
    // Writes a file into DownLoad/ (the folder must exist); returns its path.
    QString putPaper(const QString &localName, const QByteArray &bytes = "paper") const;

    // Runs SQL on the database file through its own connection (fixtures, checks).
    void exec(const QString &sql) const;
    // First column of the first row of a query, as text ("" for none or null).
    QString scalar(const QString &sql) const;
    // All rows of a query, columns joined by '|'.
    QStringList rows(const QString &sql) const;

    static void createDatabase(const QString &path);

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
};

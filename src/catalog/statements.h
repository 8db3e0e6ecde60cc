#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <array>
#include <memory>
#include <optional>

class Catalog;
class EngineStatement;
class QSqlDatabase;
class QSqlError;

// What the statements of every table share: preparing and running them, the engine's failures, and
// text as the catalog holds it. The statements themselves live with their table (disks, files,
// archiveentries).
namespace CatalogStatements {

QString engineText(const QSqlError &error);
// The engine's text for the query's failure; for a server's connection lost meanwhile, what that
// means for the command comes first.
QString failureText(const QSqlQuery &query);
// The engine's primary result codes the program tells apart.
enum class EngineCode { Busy = 5, Locked = 6, ReadOnly = 8, Corrupt = 11, NotADatabase = 26 };
bool hasCode(const QSqlError &error, EngineCode code);
// Whether the engine found the file damaged (corrupt, or no database where one should be).
bool isDamage(const QSqlError &error);
// A forward-only query, prepared; values are bound to it afterwards. Throws CatalogError.
QSqlQuery prepare(const QSqlDatabase &db, const QString &text);
QSqlQuery prepare(const Catalog &catalog, const QString &text);
// Runs a prepared statement; throws CatalogError with the engine's text when it fails.
void execute(QSqlQuery &query);
// Prepares and runs a statement that returns no rows, with its values bound in order.
void run(const Catalog &catalog, const QString &statement, const QVariantList &values = {});
// Prepares and runs a statement that returns one number, and returns it.
qint64 number(const Catalog &catalog, const QString &statement);

// A null QString would be bound as NULL; the catalog's text fields hold empty text instead.
QString text(const QString &value);

// A statement run once for each of a long run of rows (a walk's new files, an archive's entries).
// On a catalog file its values are bound straight on the engine's own statement, as UTF-8 text and
// plain numbers, without a variant or a UTF-16 copy per value; on a server through a prepared
// query. Values are bound by position from 0, as on a QSqlQuery, and stay bound until bound again.
class RowStatement final
{
    Q_DISABLE_COPY_MOVE(RowStatement)

public:
    // Throws CatalogError.
    RowStatement(const Catalog &catalog, const QString &statement);
    ~RowStatement();

    void bind(int position, qint64 value);
    // Text as the catalog holds it: a null QString is bound as empty text.
    void bind(int position, const QString &value);
    // Text of ASCII characters only (a time stamp's digits), however long the buffer behind it lives.
    void bindAscii(int position, QByteArrayView value);
    // A number, or NULL for nothing.
    void bind(int position, std::optional<qint64> value);
    // Runs the statement with the values bound; throws CatalogError with the engine's text.
    void execute();
    // A query: runs it with the values bound, then next() steps to each of its rows in turn, read
    // with number() and string(), and is false after the last, which ends the query. Throws
    // CatalogError.
    void select();
    bool next();
    qint64 number(int column) const;
    QString string(int column) const;
    // The identity of the row the last execute() inserted.
    qint64 lastInsertId() const;

private:
    std::unique_ptr<EngineStatement> m_file; // on a catalog file
    QList<QByteArray> m_texts;               // the UTF-8 text bound at each position, kept until it is bound again
    QSqlQuery m_query;                       // on a server
};

// Many rows of one table added by one statement: on a catalog file it costs the engine about what
// one row's statement costs once (its start, its end, the table's counter); on a server it is one
// round trip for them all, so a server takes more rows at once. The statements, of a power of two
// of rows up to rowsAtOnce(), are prepared when first used.
class RowsInsert final
{
    Q_DISABLE_COPY_MOVE(RowsInsert)

public:
    // into names the table and columns ("INSERT INTO Files (ID, ...) VALUES"), row the values of one
    // row ("(?, ?, 1)"), of which columns are bound, and identity the column the engine counts.
    RowsInsert(const Catalog &catalog, const QString &into, const QString &row, int columns, const QString &identity);
    ~RowsInsert();

    // The rows one statement takes at most, on each engine.
    static constexpr qsizetype fileRowsAtOnce = 64;
    static constexpr qsizetype serverRowsAtOnce = 1024;
    qsizetype rowsAtOnce() const { return m_rowsAtOnce; }
    // The statement for as many of the rows still to add, remaining, as one statement takes: its
    // rows(), whose values are bound by position, a row's columns after another's.
    RowStatement &next(qsizetype remaining);
    qsizetype rows() const { return m_rows; }
    // Runs the statement next() gave and appends the identities of its rows, in their order.
    void run(QList<qint64> &identities);

private:
    const Catalog &m_catalog;
    QString m_into;
    QString m_row;
    QString m_identity;
    qsizetype m_rowsAtOnce;
    // By the power of two of their rows.
    std::array<std::unique_ptr<RowStatement>, 11> m_statements;
    RowStatement *m_current = nullptr;
    qsizetype m_rows = 0;
};

} // namespace CatalogStatements

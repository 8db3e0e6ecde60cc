/*
 * Runs the catalog's SQL, through QSqlQuery or, for long runs of rows on a catalog file, straight
 * on SQLite's C interface. The functions that take a catalog first pass the statement through its
 * engine, which may reword it, and failures throw CatalogError. RowStatement picks its path once,
 * in the constructor: a null m_statement sends its later calls to m_query. A caller binds values,
 * then calls execute() for each row, or select() and then next() until it is false.
 */
#include "catalog/statements.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/enginehandle.h"
#include "catalog/serverengine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace CatalogStatements {

QString engineText(const QSqlError &error)
{
    const QString text = error.databaseText();
    return text.isEmpty() ? error.text() : text;
}

QString failureText(const QSqlQuery &query)
{
    const QString text = engineText(query.lastError());
    return connectionLost(query.driver()) ? lostConnectionText(text) : text;
}

// Extended code 267 is 0x10B; masked with 0xff it gives 0x0B, which is 11 and so Corrupt. A code
// that is no number converts to 0, which matches no EngineCode.
bool hasCode(const QSqlError &error, EngineCode code)
{
    // The driver reports extended codes; their low byte is the primary one.
    return (error.nativeErrorCode().toInt() & 0xff) == int(code);
}

bool isDamage(const QSqlError &error)
{
    return hasCode(error, EngineCode::Corrupt) || hasCode(error, EngineCode::NotADatabase);
}

namespace {

QSqlQuery prepared(const QSqlDatabase &db, const QString &text, bool forwardOnly)
{
    QSqlQuery query(db);
    query.setForwardOnly(forwardOnly);
    if (!query.prepare(text)) {
        throw CatalogError(failureText(query));
    }
    return query;
}

} // namespace

QSqlQuery prepare(const QSqlDatabase &db, const QString &text)
{
    return prepared(db, text, true);
}

QSqlQuery prepare(const Catalog &catalog, const QString &text)
{
    return prepared(catalog.database(), catalog.engine().statement(text), catalog.engine().stepsRows());
}

void execute(QSqlQuery &query)
{
    if (!query.exec()) {
        throw CatalogError(failureText(query));
    }
}

void run(const Catalog &catalog, const QString &statement, const QVariantList &values)
{
    if (values.isEmpty()) {
        // Run as it is: the server prepares queries and changes of rows only, not the making of
        // tables or the bounds of a transaction.
        QSqlQuery query(catalog.database());
        if (!query.exec(catalog.engine().statement(statement))) {
            throw CatalogError(failureText(query));
        }
        return;
    }
    QSqlQuery query = prepare(catalog, statement);
    for (const QVariant &value : values) {
        query.addBindValue(value);
    }
    execute(query);
}

// Reads the first column of the first row. A NULL there, as from max() over an empty table, comes
// back as 0.
qint64 number(const Catalog &catalog, const QString &statement)
{
    QSqlQuery query = prepare(catalog, statement);
    execute(query);
    query.next();
    return query.value(0).toLongLong();
}

QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

RowStatement::RowStatement(const Catalog &catalog, const QString &statement)
{
    if (catalog.engine().isServer()) {
        // m_statement stays null on this path, which is what the other members test.
        m_query = prepare(catalog, statement);
        return;
    }
    m_engine = engineOf(catalog);
    if (sqlite3_prepare_v2(m_engine, statement.toUtf8().constData(), -1, &m_statement, nullptr) != SQLITE_OK) {
        throw CatalogError(QString::fromUtf8(sqlite3_errmsg(m_engine)));
    }
    // One slot for each parameter, so bind() can index it by position without growing it.
    m_texts.resize(sqlite3_bind_parameter_count(m_statement));
}

RowStatement::~RowStatement()
{
    // Finalizing a null statement does nothing, so the server path needs no test here.
    sqlite3_finalize(m_statement);
}

void RowStatement::bind(int position, qint64 value)
{
    if (!m_statement) {
        m_query.bindValue(position, value);
        return;
    }
    // SQLite counts parameters from 1: position 0 is its parameter 1.
    sqlite3_bind_int64(m_statement, position + 1, value);
}

void RowStatement::bind(int position, const QString &value)
{
    if (!m_statement) {
        m_query.bindValue(position, text(value));
        return;
    }
    // The engine reads the text where it lies, until it is bound again.
    QByteArray &utf8 = m_texts[position];
    // A null QString becomes an empty QByteArray, whose constData() is still a valid pointer, so
    // SQLite stores empty text and not NULL.
    utf8 = value.toUtf8();
    sqlite3_bind_text(m_statement, position + 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
}

void RowStatement::bindAscii(int position, QByteArrayView value)
{
    if (!m_statement) {
        m_query.bindValue(position, QString::fromLatin1(value));
        return;
    }
    // SQLITE_TRANSIENT has SQLite copy the bytes during the call, as this object keeps no copy of
    // them.
    sqlite3_bind_text(m_statement, position + 1, value.data(), int(value.size()), SQLITE_TRANSIENT);
}

void RowStatement::bind(int position, std::optional<qint64> value)
{
    if (!m_statement) {
        m_query.bindValue(position, value ? QVariant(*value) : QVariant(QMetaType::fromType<qint64>()));
        return;
    }
    if (value) {
        sqlite3_bind_int64(m_statement, position + 1, *value);
    } else {
        sqlite3_bind_null(m_statement, position + 1);
    }
}

void RowStatement::execute()
{
    if (!m_statement) {
        CatalogStatements::execute(m_query);
        return;
    }
    const int result = sqlite3_step(m_statement);
    if (result != SQLITE_DONE && result != SQLITE_ROW) {
        // The message is copied before the reset, since later calls on the connection may replace
        // it.
        const QString failure = QString::fromUtf8(sqlite3_errmsg(m_engine));
        sqlite3_reset(m_statement);
        throw CatalogError(failure);
    }
    // The reset makes the statement ready to run again and leaves its bound values in place.
    sqlite3_reset(m_statement);
}

// On a catalog file nothing runs yet: the first next() starts the query, so its failure is thrown
// there.
void RowStatement::select()
{
    if (!m_statement) {
        CatalogStatements::execute(m_query);
    }
}

bool RowStatement::next()
{
    if (!m_statement) {
        if (m_query.next()) {
            return true;
        }
        m_query.finish();
        return false;
    }
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    // A null QString stands for the normal end; the reset below happens either way, so the
    // statement can be run again.
    const QString failure = result == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(m_engine));
    sqlite3_reset(m_statement);
    if (!failure.isNull()) {
        throw CatalogError(failure);
    }
    return false;
}

qint64 RowStatement::number(int column) const
{
    return m_statement ? sqlite3_column_int64(m_statement, column) : m_query.value(column).toLongLong();
}

QString RowStatement::string(int column) const
{
    if (!m_statement) {
        return m_query.value(column).toString();
    }
    // The text is fetched before its length, so that the byte count is that of the UTF-8 form. A
    // NULL column gives a null pointer and length 0.
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(utf8, sqlite3_column_bytes(m_statement, column));
}

qint64 RowStatement::lastInsertId() const
{
    // SQLite keeps this value per connection, so it has to be read before another insert runs on
    // the same one.
    return m_statement ? sqlite3_last_insert_rowid(m_engine) : m_query.lastInsertId().toLongLong();
}

} // namespace CatalogStatements

#include "catalog/statements.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/enginehandle.h"
#include "catalog/enginestatement.h"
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
        m_query = prepare(catalog, statement);
        return;
    }
    m_file = std::make_unique<EngineStatement>(engineOf(catalog), statement.toUtf8());
    m_texts.resize(m_file->parameterCount());
}

RowStatement::~RowStatement() = default;

void RowStatement::bind(int position, qint64 value)
{
    if (!m_file) {
        m_query.bindValue(position, value);
        return;
    }
    m_file->bind(position + 1, value);
}

void RowStatement::bind(int position, const QString &value)
{
    if (!m_file) {
        m_query.bindValue(position, text(value));
        return;
    }
    // The engine reads the text where it lies, until it is bound again.
    QByteArray &utf8 = m_texts[position];
    utf8 = value.toUtf8();
    m_file->bindKept(position + 1, utf8);
}

void RowStatement::bindAscii(int position, QByteArrayView value)
{
    if (!m_file) {
        m_query.bindValue(position, QString::fromLatin1(value));
        return;
    }
    m_file->bind(position + 1, value);
}

void RowStatement::bind(int position, std::optional<qint64> value)
{
    if (!m_file) {
        m_query.bindValue(position, value ? QVariant(*value) : QVariant(QMetaType::fromType<qint64>()));
        return;
    }
    if (value) {
        m_file->bind(position + 1, *value);
    } else {
        m_file->bindNull(position + 1);
    }
}

namespace {

// A step of the statement, which is reset when it fails, so that it can run again.
bool stepped(EngineStatement &statement)
{
    try {
        return statement.step();
    } catch (const CatalogError &) {
        statement.reset();
        throw;
    }
}

} // namespace

void RowStatement::execute()
{
    if (!m_file) {
        CatalogStatements::execute(m_query);
        return;
    }
    stepped(*m_file);
    m_file->reset();
}

void RowStatement::select()
{
    if (!m_file) {
        CatalogStatements::execute(m_query);
    }
}

bool RowStatement::next()
{
    if (!m_file) {
        if (m_query.next()) {
            return true;
        }
        m_query.finish();
        return false;
    }
    if (stepped(*m_file)) {
        return true;
    }
    m_file->reset();
    return false;
}

qint64 RowStatement::number(int column) const
{
    return m_file ? m_file->integer(column) : m_query.value(column).toLongLong();
}

QString RowStatement::string(int column) const
{
    return m_file ? m_file->string(column) : m_query.value(column).toString();
}

qint64 RowStatement::lastInsertId() const
{
    return m_file ? m_file->lastInsertId() : m_query.lastInsertId().toLongLong();
}

} // namespace CatalogStatements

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

#include <algorithm>
#include <bit>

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

RowsInsert::RowsInsert(const Catalog &catalog, const QString &into, const QString &row, int columns,
                       const QString &identity)
    : m_catalog(catalog)
    , m_into(into)
    , m_row(row)
    , m_identity(identity)
    , m_rowsAtOnce(catalog.engine().isServer() ? serverRowsAtOnce : fileRowsAtOnce)
{
    static_assert(qsizetype(1) << (std::tuple_size_v<decltype(m_statements)> - 1) == serverRowsAtOnce);
    // Both engines take 32,766 values in one statement.
    Q_ASSERT(serverRowsAtOnce * columns < 32766);
}

RowsInsert::~RowsInsert() = default;

RowStatement &RowsInsert::next(qsizetype remaining)
{
    m_rows = qsizetype(std::bit_floor(quint64(std::clamp<qsizetype>(remaining, 1, m_rowsAtOnce))));
    std::unique_ptr<RowStatement> &statement = m_statements.at(std::countr_zero(quint64(m_rows)));
    if (!statement) {
        // A statement of several rows that the file's engine could have to undo halfway keeps a
        // journal of every page it changes, spilled to a file past a few pages; one that fails
        // where it fails needs none. The rows before a failing one stay only until the caller's
        // unit of work undoes them with the rest. A server undoes a failed statement whole, and
        // says which identities its sequence gave.
        const bool server = m_catalog.engine().isServer();
        QString text = m_into;
        text.replace(QLatin1String("INSERT"), server ? QStringLiteral("INSERT") : QStringLiteral("INSERT OR FAIL"));
        text += QLatin1Char(' ') + QStringList(m_rows, m_row).join(QLatin1Char(','));
        if (server) {
            text += QStringLiteral(" RETURNING ") + m_identity;
        }
        statement = std::make_unique<RowStatement>(m_catalog, text);
    }
    m_current = statement.get();
    return *statement;
}

void RowsInsert::run(QList<qint64> &identities)
{
    if (m_catalog.engine().isServer()) {
        // The server's sequence hands out rising identities, the rows' in their order, though
        // another program's rows may come between them.
        const qsizetype from = identities.size();
        m_current->select();
        while (m_current->next()) {
            identities.append(m_current->number(0));
        }
        std::sort(identities.begin() + from, identities.end());
        return;
    }
    m_current->execute();
    // The file's engine numbers the rows of one statement one after another, the last one last.
    const qint64 last = m_current->lastInsertId();
    for (qint64 identity = last - m_rows + 1; identity <= last; ++identity) {
        identities.append(identity);
    }
}

} // namespace CatalogStatements

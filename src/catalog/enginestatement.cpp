/*
 * Prepares engine statements, reads their text columns and brackets reads in a transaction.
 * Failures become CatalogError with the connection's latest message, so it must be read before
 * another call replaces it. The ReadTransaction destructor throws nothing.
 */
#include "catalog/enginestatement.h"

namespace {

[[noreturn]] void throwFailure(sqlite3 *engine)
{
    throw CatalogError(QString::fromUtf8(sqlite3_errmsg(engine)));
}

} // namespace

void EngineStatement::prepare(sqlite3 *engine, QByteArrayView text)
{
    // Frees an earlier statement; the null keeps it from being finalized twice.
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    if (sqlite3_prepare_v2(engine, text.data(), int(text.size()), &m_statement, nullptr) != SQLITE_OK) {
        throwFailure(engine);
    }
}

void EngineStatement::fail() const
{
    throwFailure(sqlite3_db_handle(m_statement));
}

QString EngineStatement::string(int column) const
{
    const char *value = text(column);
    return QString::fromUtf8(value, bytes(column));
}

QStringView EngineStatement::string(int column, QString &buffer) const
{
    const auto *value = sqlite3_column_text(m_statement, column);
    const int size = bytes(column);
    if (!value) {
        return {};
    }
    buffer.resize(size);
    char16_t *out = reinterpret_cast<char16_t *>(buffer.data());
    for (int i = 0; i < size; ++i) {
        // A byte from 0x80 up belongs to a longer UTF-8 sequence, so the whole text is decoded
        // instead. Below that, one byte is one UTF-16 unit: 0x41 becomes 0x0041.
        if (value[i] >= 0x80) {
            buffer = QString::fromUtf8(reinterpret_cast<const char *>(value), size);
            return buffer;
        }
        out[i] = value[i];
    }
    return buffer;
}

void runOnEngine(sqlite3 *engine, const char *statements)
{
    if (sqlite3_exec(engine, statements, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throwFailure(engine);
    }
}

ReadTransaction::ReadTransaction(sqlite3 *engine)
    : m_engine(engine)
    , m_own(!insideTransaction(engine))
{
    // Inside a transaction already begun, nothing starts here and the destructor ends nothing.
    if (m_own) {
        runOnEngine(engine, "BEGIN");
    }
}

ReadTransaction::~ReadTransaction()
{
    // A read that cannot be committed (a statement of it failed midway) is rolled back: the
    // connection is left outside any transaction either way.
    if (m_own && sqlite3_exec(m_engine, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(m_engine, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

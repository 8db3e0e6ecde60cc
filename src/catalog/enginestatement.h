#pragma once

#include "catalog/catalogerror.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <sqlite3.h>

// One statement of the engine's own on a catalog file's connection (the catalog's or a side
// connection), for the reads that go straight to it, a million rows at a time, and the writes
// that bind a long run of rows: prepared, bound, stepped and finalized with its owner. Parameters
// are numbered from 1, columns from 0, as the engine counts them. Every failure throws
// CatalogError with the engine's text.
class EngineStatement final
{
    Q_DISABLE_COPY_MOVE(EngineStatement)

public:
    // None yet: prepare() makes it, where it is first needed.
    EngineStatement() = default;
    EngineStatement(sqlite3 *engine, QByteArrayView text) { prepare(engine, text); }
    ~EngineStatement() { sqlite3_finalize(m_statement); }

    void prepare(sqlite3 *engine, QByteArrayView text);
    bool isPrepared() const { return m_statement != nullptr; }
    int parameterCount() const { return sqlite3_bind_parameter_count(m_statement); }

    // The next step runs the statement again from its first row, with the values bound still.
    void reset() { sqlite3_reset(m_statement); }

    void bind(int parameter, qint64 value) { check(sqlite3_bind_int64(m_statement, parameter, value)); }
    void bindNull(int parameter) { check(sqlite3_bind_null(m_statement, parameter)); }
    // UTF-8 text, copied by the engine; text without bytes is empty text, never NULL.
    void bind(int parameter, QByteArrayView utf8) { bindText(parameter, utf8, SQLITE_TRANSIENT); }
    // UTF-8 text that the engine reads where it lies, which must stay until it is bound again.
    void bindKept(int parameter, QByteArrayView utf8) { bindText(parameter, utf8, SQLITE_STATIC); }
    // Text as the program holds it, in UTF-16, copied by the engine.
    void bind(int parameter, const QString &text)
    {
        check(sqlite3_bind_text16(m_statement, parameter, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT));
    }

    // Steps to the next row: true at a row, false after the last (the statement is then done until
    // it is reset).
    bool step()
    {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW) {
            return true;
        }
        if (result != SQLITE_DONE) {
            fail();
        }
        return false;
    }

    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    // The column's text in UTF-8 as the engine holds it, null for NULL; valid until the next step.
    const char *text(int column) const
    {
        return reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    }
    // A text column's length in bytes, asked for after its text, as the engine wants.
    int bytes(int column) const { return sqlite3_column_bytes(m_statement, column); }
    QByteArrayView utf8(int column) const
    {
        const char *value = text(column);
        return QByteArrayView(value, value ? bytes(column) : 0);
    }
    QString string(int column) const;
    // The column's text read into buffer: a text of ASCII, as almost every name is, is widened in
    // place, and nothing is converted or allocated for it.
    QStringView string(int column, QString &buffer) const;

    // The identity of the row the connection inserted last.
    qint64 lastInsertId() const { return sqlite3_last_insert_rowid(sqlite3_db_handle(m_statement)); }

private:
    void bindText(int parameter, QByteArrayView utf8, sqlite3_destructor_type keeping)
    {
        // The engine binds NULL for text at no address, as a null QByteArray's view is.
        check(sqlite3_bind_text(m_statement, parameter, utf8.data() ? utf8.data() : "", int(utf8.size()), keeping));
    }
    void check(int result) const
    {
        if (result != SQLITE_OK) {
            fail();
        }
    }
    [[noreturn]] void fail() const;

    sqlite3_stmt *m_statement = nullptr;
};

// Runs statements without values or rows (PRAGMA, BEGIN) on the connection.
void runOnEngine(sqlite3 *engine, const char *statements);

// Whether the connection is inside a transaction: one it began, or a read of ours.
inline bool insideTransaction(sqlite3 *engine)
{
    return sqlite3_get_autocommit(engine) == 0;
}

// One read transaction on a connection for a whole read of many statements, unless the
// connection is inside one already: without it each statement would take the file's lock again
// and check that the pages it keeps still hold, a look at the file each time. Ended however the
// read ended: nothing was written.
class ReadTransaction final
{
    Q_DISABLE_COPY_MOVE(ReadTransaction)

public:
    // Throws CatalogError when the read cannot begin.
    explicit ReadTransaction(sqlite3 *engine);
    ~ReadTransaction();

    // Whether the read is this one's own: the connection was inside no transaction before.
    bool own() const { return m_own; }

private:
    sqlite3 *m_engine;
    bool m_own;
};

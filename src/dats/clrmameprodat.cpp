/*
 * Reads a ClrMamePro text listing into a header and a flat list of roms. A tokenizer cuts the
 * decoded text into words and parentheses, and small block readers pull tokens from it through one
 * shared position. Each block reader starts just after its opening parenthesis and must consume up
 * to the matching closing one, or its caller would carry on in the wrong place. The first error
 * throws, with the file's name and a line, and no partial result is returned.
 */
#include "dats/datfile.h"

#include <QStringDecoder>

// ClrMamePro's text form: blocks of "key value" pairs in parentheses, values bare words or quoted.
//
//   clrmamepro (
//       name "Set"
//       description "..."
//       version 20240101
//   )
//   game (
//       name "Doom (1993)"
//       rom ( name DOOM.EXE size 123 crc 1a2b3c4d md5 ... sha1 ... flags baddump )
//   )
//
// A "machine" or "resource" block is read as a game; other blocks are read past.

namespace {

// The line is where the token starts, counted from 1, and is kept for error messages.
struct Token
{
    enum Kind { Word, Open, Close, End } kind = End;
    QString text;
    qint64 line = 1;
};

class ClrMameProReader
{
public:
    ClrMameProReader(const QByteArray &bytes, const QString &fileName)
        : m_text(QStringDecoder(QStringDecoder::Utf8).decode(bytes))
        , m_fileName(fileName)
    {}

    // Moves the result out, so a reader is good for one call.
    DatFile read()
    {
        for (Token token = next(); token.kind != Token::End; token = next()) {
            if (token.kind != Token::Word) {
                fail(token.line, QStringLiteral("a block's name was expected"));
            }
            expect(Token::Open);
            // Block names are compared in lower case, so "Game" and "GAME" are read alike.
            const QString block = token.text.toLower();
            if (block == QLatin1String("clrmamepro")) {
                readHeader();
            } else if (block == QLatin1String("game") || block == QLatin1String("machine") ||
                       block == QLatin1String("resource")) {
                readGame();
            } else {
                skipBlock();
            }
        }
        return std::move(m_dat);
    }

private:
    [[noreturn]] void fail(qint64 line, const QString &reason) const
    {
        throw DatFields::errorAt(m_fileName, line, reason);
    }

    // Gives the next token and moves past it; nothing is ever put back. At the end of the text it
    // returns End however often it is called.
    Token next()
    {
        while (m_at < m_text.size() && m_text.at(m_at).isSpace()) {
            m_line += m_text.at(m_at) == QLatin1Char('\n') ? 1 : 0;
            ++m_at;
        }
        // Taken after the blanks are skipped, so the line is the token's own and not that of the
        // token before it.
        Token token{Token::End, {}, m_line};
        if (m_at == m_text.size()) {
            return token;
        }
        const QChar c = m_text.at(m_at);
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            ++m_at;
            token.kind = c == QLatin1Char('(') ? Token::Open : Token::Close;
            return token;
        }
        token.kind = Token::Word;
        if (c == QLatin1Char('"')) {
            // There is no escape: the next quote ends the text. Parentheses inside are plain
            // characters, so "Doom (1993)" is one Word, and "" is a Word with empty text.
            const qsizetype end = m_text.indexOf(QLatin1Char('"'), m_at + 1);
            if (end < 0) {
                fail(m_line, QStringLiteral("a quoted text is not closed"));
            }
            token.text = m_text.mid(m_at + 1, end - m_at - 1);
            // Lines are counted only while blanks are skipped, so a line break let through here
            // would put later line numbers off.
            if (token.text.contains(QLatin1Char('\n'))) {
                fail(m_line, QStringLiteral("a quoted text runs over the end of its line"));
            }
            m_at = end + 1;
            return token;
        }
        const qsizetype start = m_at;
        // A parenthesis ends a bare word without being consumed: "123)" gives the Word 123, then
        // Close. A quote inside a bare word is kept as part of it.
        while (m_at < m_text.size() && !m_text.at(m_at).isSpace() && m_text.at(m_at) != QLatin1Char('(') &&
               m_text.at(m_at) != QLatin1Char(')')) {
            ++m_at;
        }
        token.text = m_text.mid(start, m_at - start);
        return token;
    }

    Token expect(Token::Kind kind)
    {
        const Token token = next();
        if (token.kind != kind) {
            fail(token.line,
                 kind == Token::Open ? QStringLiteral("\"(\" was expected") : QStringLiteral("a value was expected"));
        }
        return token;
    }

    // Calls take(key, value, line) for each pair of the block, to its ")"; a nested block's key
    // comes with an empty value and the block left for take to read.
    template <typename Take>
    void readPairs(const Take &take)
    {
        // Tokens are taken in twos. In "rom ( size 123 )" the key rom meets Open, so take reads on
        // to the block's ")", and this loop resumes with the token after it.
        for (Token key = next();; key = next()) {
            if (key.kind == Token::Close) {
                return;
            }
            if (key.kind != Token::Word) {
                fail(key.line, QStringLiteral("a key was expected before %1")
                                   .arg(key.kind == Token::End ? QStringLiteral("the end of the file")
                                                               : QStringLiteral("\"(\"")));
            }
            const Token value = next();
            if (value.kind == Token::Open) {
                take(key.text.toLower(), Token{Token::Open, {}, value.line});
                continue;
            }
            if (value.kind != Token::Word) {
                // The key's line is reported, as the token found instead may stand lines below.
                // The key is cut to 40 characters to keep the message short.
                fail(key.line, QStringLiteral("\"%1\" has no value").arg(key.text.left(40)));
            }
            take(key.text.toLower(), value);
        }
    }

    // Called with the opening parenthesis already read, hence a depth of 1. For the rest "a ( b )
    // )" the depth goes 2, 1, 0, and the last ")" is consumed.
    void skipBlock()
    {
        // Bounded by the file: each token is read once.
        int depth = 1;
        while (depth > 0) {
            const Token token = next();
            if (token.kind == Token::End) {
                fail(token.line, QStringLiteral("a block is not closed"));
            }
            depth += token.kind == Token::Open ? 1 : token.kind == Token::Close ? -1 : 0;
        }
    }

    void readHeader()
    {
        readPairs([this](const QString &key, const Token &value) {
            // Nested blocks are tested for first, whatever their key, because their tokens must be
            // consumed before the next pair is read.
            if (value.kind == Token::Open) {
                skipBlock();
            } else if (key == QLatin1String("name")) {
                m_dat.header.name = value.text;
            } else if (key == QLatin1String("description")) {
                m_dat.header.description = value.text;
            } else if (key == QLatin1String("version")) {
                m_dat.header.version = value.text;
            } else if (key == QLatin1String("author")) {
                m_dat.header.author = value.text;
            }
        });
    }

    void readGame()
    {
        QString game;
        // The name may come after its roms.
        const qsizetype first = m_dat.roms.size();
        readPairs([&](const QString &key, const Token &value) {
            if (value.kind != Token::Open) {
                if (key == QLatin1String("name")) {
                    game = value.text;
                }
            } else if (key == QLatin1String("rom")) {
                readRom();
            } else {
                skipBlock();
            }
        });
        // Only the roms this block added are named: with 5 in the list before and 2 read here,
        // those at 5 and 6. A game without a name leaves theirs empty.
        for (qsizetype at = first; at < m_dat.roms.size(); ++at) {
            m_dat.roms[at].game = game;
        }
    }

    // Reads one rom block and appends it only when the whole block was read. Unknown keys are
    // ignored, and fields not given keep their defaults.
    void readRom()
    {
        DatRom rom;
        readPairs([&](const QString &key, const Token &value) {
            if (value.kind == Token::Open) {
                skipBlock();
                return;
            }
            // Filled by the field parsers when they refuse a value; fresh for each pair, so one
            // value's reason cannot be blamed on another.
            QString reason;
            if (key == QLatin1String("name")) {
                rom.name = value.text;
            } else if (key == QLatin1String("size")) {
                reason = DatFields::size(value.text, rom.size);
            } else if (key == QLatin1String("crc")) {
                // The number is the sum's length in hex digits: 8 for CRC32, 32 for MD5 and 40 for
                // SHA1.
                reason = DatFields::sum(value.text, 8, rom.crc32);
            } else if (key == QLatin1String("md5")) {
                reason = DatFields::sum(value.text, 32, rom.md5);
            } else if (key == QLatin1String("sha1")) {
                reason = DatFields::sum(value.text, 40, rom.sha1);
            } else if (key == QLatin1String("flags") || key == QLatin1String("status")) {
                rom.status = value.text.toLower();
            }
            if (!reason.isEmpty()) {
                fail(value.line, reason);
            }
        });
        m_dat.roms.append(std::move(rom));
    }

    QString m_text;
    QString m_fileName;
    // The index of the next character to read, moved only by next().
    qsizetype m_at = 0;
    qint64 m_line = 1;
    DatFile m_dat;
};

} // namespace

DatFile readClrMameProDat(const QByteArray &bytes, const QString &fileName)
{
    return ClrMameProReader(bytes, fileName).read();
}

/*
 * Checks one wildcard rule through a table of cases: each row gives a pattern, a text and whether
 * LikePattern has to match them. matches_data() fills the table, and the test framework then calls
 * matches() once for each row. Every row is run through both entry points, one taking a QString
 * and one taking the same text as UTF-8 bytes, so the two can't drift apart. The rows go from
 * plain equality over the two wildcards to characters that mean something elsewhere, and end with
 * letters and symbols outside ASCII.
 */
#include "search/likepattern.h"

#include <QTest>

class TestLikePattern final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matches_data()
    {
        // The column names and types here must be the ones QFETCH asks for in matches(); a
        // differing type ends the test at run time.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("match");
        // The whole text is matched, letter case ignored.
        QTest::newRow("equal in any case") << "readme"
                                           << "README" << true;
        QTest::newRow("longer text") << "readme"
                                     << "readme.txt" << false;
        QTest::newRow("text before") << "readme"
                                     << "xreadme" << false;
        QTest::newRow("star after a dot") << "readme.*"
                                          << "ReadMe.Txt" << true;
        // The dot is an ordinary character that has to be there, unlike file masks that let
        // "readme.*" cover a name without an extension.
        QTest::newRow("no dot for the star") << "readme.*"
                                             << "readme" << false;
        QTest::newRow("star takes nothing") << "read*"
                                            << "READ" << true;
        QTest::newRow("star takes the rest") << "read*"
                                             << "readme.doc" << true;
        QTest::newRow("text anywhere") << "*game*"
                                       << "My GAME notes" << true;
        QTest::newRow("text nowhere") << "*game*"
                                      << "gam e" << false;
        QTest::newRow("star alone, empty text") << "*"
                                                << "" << true;
        QTest::newRow("empty pattern") << ""
                                       << "a" << false;
        QTest::newRow("question mark, one") << "?.txt"
                                            << "a.txt" << true;
        QTest::newRow("question mark, two") << "?.txt"
                                            << "ab.txt" << false;
        QTest::newRow("question mark, none") << "?.txt"
                                             << ".txt" << false;
        // A later star must be able to take back what an earlier guess took.
        QTest::newRow("stars backtrack") << "a*bc"
                                         << "abcbc" << true;
        QTest::newRow("stars in order") << "a*b*c"
                                        << "axxbyyc" << true;
        QTest::newRow("stars, last missing") << "a*b*c"
                                             << "axxbyy" << false;
        // Every other character is itself: the engine's own wildcards and escapes included.
        QTest::newRow("percent") << "100%"
                                 << "100%" << true;
        // Were the percent sign a wildcard, "100%" would take "1000", with the sign standing for
        // the last zero.
        QTest::newRow("percent is no wildcard") << "100%"
                                                << "1000" << false;
        QTest::newRow("underscore") << "a_b"
                                    << "A_B" << true;
        QTest::newRow("underscore is no wildcard") << "a_b"
                                                   << "axb" << false;
        QTest::newRow("brackets") << "[ab]"
                                  << "[AB]" << true;
        QTest::newRow("brackets are no set") << "[ab]"
                                             << "a" << false;
        QTest::newRow("double quote") << "say \"hi\""
                                      << "SAY \"HI\"" << true;
        QTest::newRow("single quote") << "o'brien*"
                                      << "O'Brien.txt" << true;
        // After C++ unescaping the pattern is a, one backslash and a star: the backslash matches
        // itself and the star takes the B.
        QTest::newRow("backslash") << "a\\*"
                                   << "A\\B" << true;
        // If the backslash escaped the star, the pattern would mean a literal "a*" and match this
        // text.
        QTest::newRow("backslash escapes nothing") << "a\\*"
                                                   << "a*" << false;
        // Letter case is ignored beyond A to Z.
        QTest::newRow("umlaut") << "Ä"
                                << "ä" << true;
        QTest::newRow("umlaut in a word") << "ärger*"
                                          << "ÄRGERLICH.TXT" << true;
        QTest::newRow("greek") << "σοφία"
                               << "ΣΟΦΊΑ" << true;
        QTest::newRow("other letter") << "Ä"
                                      << "a" << false;
        // "?" is one character, also one written as two UTF-16 units.
        QTest::newRow("question mark, emoji") << "?.txt"
                                              << "\U0001F600.txt" << true;
        // The emoji is one code point in two UTF-16 units, so counting units would let two
        // question marks take it.
        QTest::newRow("two question marks, emoji") << "??.txt"
                                                   << "\U0001F600.txt" << false;
    }

    void matches()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, match);
        const LikePattern like(pattern);
        QCOMPARE(like.matches(text), match);
        QCOMPARE(like.matchesUtf8(text.toUtf8()), match); // as the engine hands its text over
    }
};

QTEST_APPLESS_MAIN(TestLikePattern)
#include "tst_likepattern.moc"

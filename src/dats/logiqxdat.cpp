/*
 * Turns the XML into a DatFile in one forward pass over the token stream. read() walks the top
 * level and hands each header or game to a method that consumes it up to its end tag, so the calls
 * nest as the elements do and share the one position in m_xml. Malformed input surfaces in next()
 * or elementText() as a DatError with the current line. Results gather in m_dat, which read()
 * moves out at the end, so a reader serves for one call.
 */
#include "dats/datfile.h"

#include <QXmlStreamReader>

// Logiqx XML, as TOSEC, No-Intro and Redump publish it:
//
//   <datafile>
//     <header><name>Set</name><description>...</description><version>20240101</version>
//       <author>...</author></header>
//     <game name="Doom (1993)"><description>...</description>
//       <rom name="DOOM.EXE" size="123" crc="1a2b3c4d" md5="..." sha1="..." status="baddump"/>
//     </game>
//   </datafile>
//
// A DOCTYPE naming the DTD is read past; one that declares entities is refused, so that a
// billion laughs is never expanded. MAME's <machine> is read as a <game>.

namespace {

class LogiqxReader
{
public:
    LogiqxReader(const QByteArray &bytes, const QString &fileName)
        : m_xml(bytes)
        , m_fileName(fileName)
    {}

    DatFile read()
    {
        while (next()) {
            // The DTD token comes before the root element, so a DAT with entities is refused
            // before any of its content is read.
            if (m_xml.isDTD() && !m_xml.entityDeclarations().isEmpty()) {
                fail(QStringLiteral("the DAT declares XML entities, which are refused"));
            }
            if (!m_xml.isStartElement()) {
                continue;
            }
            const QStringView name = m_xml.name();
            if (name == QLatin1String("header")) {
                readHeader();
            } else if (name == QLatin1String("game") || name == QLatin1String("machine")) {
                readGame();
            } else if (name != QLatin1String("datafile")) {
                // This skips the element with all its children, so a game nested in an unknown
                // element is not read. The datafile element alone is stepped into, and its
                // children come round this same loop.
                m_xml.skipCurrentElement();
            }
        }
        return std::move(m_dat);
    }

private:
    // The next token; false at the end of the document. Throws at malformed XML.
    bool next()
    {
        m_xml.readNext();
        if (m_xml.hasError()) {
            fail(m_xml.errorString());
        }
        return !m_xml.atEnd();
    }

    [[noreturn]] void fail(const QString &reason) const
    {
        throw DatFields::errorAt(m_fileName, m_xml.lineNumber(), reason);
    }

    QString elementText()
    {
        const QString text = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
        if (m_xml.hasError()) {
            fail(m_xml.errorString());
        }
        return text.trimmed();
    }

    void readHeader()
    {
        // A child's start tag is followed to its end inside the loop, by elementText or
        // skipCurrentElement, so an end tag met here is the header's own.
        while (next() && !m_xml.isEndElement()) {
            if (!m_xml.isStartElement()) {
                continue;
            }
            const QStringView name = m_xml.name();
            QString *field = name == QLatin1String("name")          ? &m_dat.header.name
                             : name == QLatin1String("description") ? &m_dat.header.description
                             : name == QLatin1String("version")     ? &m_dat.header.version
                             : name == QLatin1String("author")      ? &m_dat.header.author
                                                                    : nullptr;
            if (field) {
                *field = elementText();
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    void readGame()
    {
        const QString game = m_xml.attributes().value(QLatin1String("name")).toString();
        while (next() && !m_xml.isEndElement()) {
            if (!m_xml.isStartElement()) {
                continue;
            }
            if (m_xml.name() == QLatin1String("rom")) {
                readRom(game);
            }
            // readRom takes just the attributes and leaves the stream on the start tag, so this
            // moves past the end of a rom as of any other child. Without it the rom's end tag
            // would end the loop and the game's later roms would be lost.
            m_xml.skipCurrentElement();
        }
    }

    void readRom(const QString &game)
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        DatRom rom{game, attributes.value(QLatin1String("name")).toString(), {}, {}, {}, {}, {}};
        rom.status = attributes.value(QLatin1String("status")).toString().toLower();
        QString reason;
        // A size left out stays unset, whereas one present but empty is refused.
        if (attributes.hasAttribute(QLatin1String("size"))) {
            reason = DatFields::size(attributes.value(QLatin1String("size")).toString(), rom.size);
        }
        const std::pair<const char *, std::pair<int, QString *>> sums[] = {
            {"crc", {8, &rom.crc32}}, {"md5", {32, &rom.md5}}, {"sha1", {40, &rom.sha1}}};
        for (const auto &[attribute, sum] : sums) {
            // The first bad field gives the reason, and later ones are not looked at.
            if (reason.isEmpty() && attributes.hasAttribute(QLatin1String(attribute))) {
                reason = DatFields::sum(attributes.value(QLatin1String(attribute)).toString(), sum.first, *sum.second);
            }
        }
        if (!reason.isEmpty()) {
            fail(reason);
        }
        m_dat.roms.append(std::move(rom));
    }

    QXmlStreamReader m_xml;
    QString m_fileName;
    DatFile m_dat;
};

} // namespace

DatFile readLogiqxDat(const QByteArray &bytes, const QString &fileName)
{
    return LogiqxReader(bytes, fileName).read();
}

#pragma once

#include "platform/medium.h"

#include <QByteArrayView>
#include <QString>
#include <QtEndian>

// Reads a container's bytes in order, every read checked against the end: a container cut short
// throws MediumError naming the image, never reads past its bytes.
class ByteReader final
{
public:
    ByteReader(QByteArrayView bytes, const QString &name)
        : m_bytes(bytes)
        , m_name(name)
    {}

    bool atEnd() const { return m_at >= m_bytes.size(); }
    qsizetype position() const { return m_at; }
    qsizetype remaining() const { return m_bytes.size() - m_at; }

    QByteArrayView take(qsizetype count)
    {
        if (count < 0 || count > remaining()) {
            fail(QStringLiteral("it is cut short"));
        }
        const QByteArrayView part = m_bytes.sliced(m_at, count);
        m_at += count;
        return part;
    }
    void skip(qsizetype count) { take(count); }
    quint8 u8() { return quint8(take(1)[0]); }
    quint16 le16() { return qFromLittleEndian<quint16>(take(2).data()); }
    quint16 be16() { return qFromBigEndian<quint16>(take(2).data()); }
    quint32 le32() { return qFromLittleEndian<quint32>(take(4).data()); }

    // Throws the refusal of the image: "disk.imd is damaged: its track 3 has 300 sectors."
    [[noreturn]] void fail(const QString &what) const { throw damagedContainer(m_name, what); }

    static MediumError damagedContainer(const QString &name, const QString &what)
    {
        return MediumError(QStringLiteral("%1 is damaged: %2.").arg(name, what));
    }

private:
    QByteArrayView m_bytes;
    QString m_name;
    qsizetype m_at = 0;
};

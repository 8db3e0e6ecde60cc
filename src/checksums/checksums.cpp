#include "checksums/checksums.h"

#include <QIODevice>

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <stdexcept>

namespace {

struct DigestDeleter
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using Digest = std::unique_ptr<EVP_MD_CTX, DigestDeleter>;

Digest newDigest(const EVP_MD *type)
{
    Digest digest(EVP_MD_CTX_new());
    if (!digest || EVP_DigestInit_ex(digest.get(), type, nullptr) != 1) {
        throw std::bad_alloc();
    }
    return digest;
}

QString hexOf(EVP_MD_CTX *digest)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> bytes{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(digest, bytes.data(), &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes.data()), length).toHex());
}

} // namespace

struct SumsOfData::Digests
{
    Digest md5 = newDigest(EVP_md5());
    Digest sha1 = newDigest(EVP_sha1());
};

SumsOfData::SumsOfData()
    : m_digests(std::make_unique<Digests>())
    , m_crc(crc32(0L, Z_NULL, 0))
{}

SumsOfData::~SumsOfData() = default;

void SumsOfData::add(QByteArrayView data)
{
    const auto *bytes = reinterpret_cast<const Bytef *>(data.data());
    // zlib's length is 32 bits wide: a larger view goes in parts.
    for (qsizetype done = 0; done < data.size();) {
        const uInt part = uInt(std::min<qsizetype>(data.size() - done, qsizetype(1) << 30));
        m_crc = crc32(m_crc, bytes + done, part);
        done += part;
    }
    EVP_DigestUpdate(m_digests->md5.get(), data.data(), size_t(data.size()));
    EVP_DigestUpdate(m_digests->sha1.get(), data.data(), size_t(data.size()));
}

FileSums SumsOfData::finish()
{
    return {QStringLiteral("%1").arg(quint32(m_crc), 8, 16, QLatin1Char('0')), hexOf(m_digests->md5.get()),
            hexOf(m_digests->sha1.get())};
}

std::optional<FileSums> sumsOf(QIODevice &device, QString *error)
{
    // Large enough that the three sums, not the reads, set the pace.
    constexpr qsizetype chunk = qsizetype(1) << 18;
    QByteArray buffer(chunk, Qt::Uninitialized);
    SumsOfData sums;
    for (;;) {
        const qint64 read = device.read(buffer.data(), chunk);
        if (read < 0) {
            if (error) {
                *error = device.errorString();
            }
            return std::nullopt;
        }
        if (read == 0) {
            break;
        }
        sums.add(QByteArrayView(buffer.constData(), read));
    }
    return sums.finish();
}

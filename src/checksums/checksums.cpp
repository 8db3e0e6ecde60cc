#include "checksums/checksums.h"

#include <QIODevice>

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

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

// MD5 has no instructions of its own on today's processors and costs more than SHA-1 and CRC-32
// together: a chunk large enough is digested on a thread of its own while the caller takes the
// other two, so that the three cost about what the slowest does.
class Md5Helper
{
public:
    static Md5Helper &instance()
    {
        static Md5Helper helper;
        return helper;
    }

    // Adds the data to the digest on the helper's thread while work runs on the caller's. False,
    // with nothing done, when another caller has the helper.
    bool alongside(EVP_MD_CTX *digest, QByteArrayView data, const std::function<void()> &work)
    {
        const std::unique_lock caller(m_callers, std::try_to_lock);
        if (!caller.owns_lock()) {
            return false;
        }
        {
            const std::lock_guard lock(m_lock);
            m_digest = digest;
            m_data = data;
            m_pending = true;
        }
        m_wake.notify_one();
        work();
        std::unique_lock lock(m_lock);
        m_done.wait(lock, [this] { return !m_pending; });
        return true;
    }

private:
    Md5Helper()
        : m_thread([this] { serve(); })
    {}
    ~Md5Helper()
    {
        {
            const std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void serve()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] { return m_pending || m_stop; });
            if (m_stop) {
                return;
            }
            EVP_DigestUpdate(m_digest, m_data.data(), size_t(m_data.size()));
            m_pending = false;
            m_done.notify_one();
        }
    }

    std::mutex m_callers;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    EVP_MD_CTX *m_digest = nullptr;
    QByteArrayView m_data;
    bool m_pending = false;
    bool m_stop = false;
    std::thread m_thread;
};

// Below this a chunk is digested where it is: handing it over would cost more than it saves.
constexpr qsizetype helpedChunk = qsizetype(1) << 16;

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
    const auto others = [this, data] {
        const auto *bytes = reinterpret_cast<const Bytef *>(data.data());
        // zlib's length is 32 bits wide: a larger view goes in parts.
        for (qsizetype done = 0; done < data.size();) {
            const uInt part = uInt(std::min<qsizetype>(data.size() - done, qsizetype(1) << 30));
            m_crc = crc32(m_crc, bytes + done, part);
            done += part;
        }
        EVP_DigestUpdate(m_digests->sha1.get(), data.data(), size_t(data.size()));
    };
    if (data.size() < helpedChunk || !Md5Helper::instance().alongside(m_digests->md5.get(), data, others)) {
        EVP_DigestUpdate(m_digests->md5.get(), data.data(), size_t(data.size()));
        others();
    }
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

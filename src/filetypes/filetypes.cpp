/*
 * Asks libmagic twice about the same leading bytes, once for the MIME type and once for the
 * description, through two cookies opened with different flags and kept for the object's life. A
 * cookie holds the state of its last call, so one FileTypes must not serve two threads at once.
 */
#include "filetypes/filetypes.h"

#include <magic.h>

#include <stdexcept>

struct FileTypes::Magic
{
    magic_t mime = nullptr;
    magic_t description = nullptr;

    ~Magic()
    {
        for (const magic_t cookie : {mime, description}) {
            if (cookie) {
                magic_close(cookie);
            }
        }
    }
};

namespace {

// MAGIC_ERROR: a failure is told as one rather than written as the type.
magic_t openMagic(int flags)
{
    const magic_t cookie = magic_open(flags | MAGIC_ERROR);
    if (!cookie) {
        throw std::runtime_error("libmagic cannot be opened");
    }
    if (magic_load(cookie, nullptr) != 0) {
        // The message belongs to the cookie, so it is copied before the close.
        const std::string error = magic_error(cookie) ? magic_error(cookie) : "no database";
        magic_close(cookie);
        throw std::runtime_error("libmagic's database cannot be loaded: " + error);
    }
    return cookie;
}

QString typeText(magic_t cookie, QByteArrayView start)
{
    const char *text = magic_buffer(cookie, start.data(), size_t(start.size()));
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

FileTypes::FileTypes()
    : m_magic(std::make_unique<Magic>())
{
    m_magic->mime = openMagic(MAGIC_MIME_TYPE);
    // If this throws, m_magic is already built and its destructor closes the first cookie.
    m_magic->description = openMagic(MAGIC_NONE);
}

FileTypes::~FileTypes() = default;

FileType FileTypes::of(QByteArrayView start)
{
    const QByteArrayView looked = start.first(std::min(start.size(), bytesLookedAt));
    return {typeText(m_magic->mime, looked), typeText(m_magic->description, looked)};
}

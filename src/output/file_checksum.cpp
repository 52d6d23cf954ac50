/*
 * Streams a file through OpenSSL's SHA-256 in 64 KiB pieces, so memory use does not grow with the
 * file, and returns the digest as hex. The unique_ptrs release the file and the context on every
 * early return.
 */
#include "output/file_checksum.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <openssl/evp.h>
#include <system_error>

namespace {

// unique_ptr skips its deleter for null, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string Hex(const unsigned char* bytes, unsigned int count)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * count);
    for (unsigned int k = 0; k < count; ++k) {
        // High half first: byte 0x3f gives "3f".
        text += Digits[bytes[k] >> 4];
        text += Digits[bytes[k] & 0xf];
    }
    return text;
}

} // namespace

std::optional<std::string> FileSha256(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    const std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    if (!file || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    std::array<unsigned char, 1 << 16> buffer;
    for (;;) {
        const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (read > 0 && EVP_DigestUpdate(context.get(), buffer.data(), read) != 1)
            return std::nullopt;
        // A short read means the end or an error; ferror below tells them apart, or the digest of
        // a part would pass for the whole file's.
        if (read < buffer.size())
            break;
    }
    if (std::ferror(file.get()))
        return std::nullopt;
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1)
        return std::nullopt;
    return Hex(digest.data(), length);
}
